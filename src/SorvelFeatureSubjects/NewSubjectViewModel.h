#pragma once

#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// What the new-subject sheet edits, and the creation of a subject on the server. One per session:
// the entries outlive a closed sheet, and are emptied after a subject was handed over.
class NewSubjectViewModel : public QObject {
    Q_OBJECT
public:
    // A subject the server created (or handed back: `reused`), and a sentence about a later step
    // that did not complete.
    struct Outcome {
        FlashcardSet subject;
        bool reused = false;
        std::optional<QString> basisNotice;

        bool operator==(const Outcome&) const = default;
    };

    NewSubjectViewModel(SubjectsFeatureDependencies dependencies, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~NewSubjectViewModel() override;

    const QString& name() const { return name_; }
    void setName(const QString& name);
    bool isCreating() const { return isCreating_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The name without white space and line breaks at either end.
    QString trimmedName() const { return name_.trimmed(); }

    // Creates the subject; `completion` gets the outcome, or nothing when nothing was created (the
    // error is then in errorMessage). A creation already running makes this call do nothing.
    void create(std::function<void(const std::optional<Outcome>&)> completion);
    // The sheet went away; after a hand-over the entries start empty next time.
    void sheetDidDisappear(bool handedOver);

signals:
    void changed();

private:
    SubjectsFeatureDependencies dependencies_;
    std::shared_ptr<Clock> clock_;
    QString name_;
    bool isCreating_ = false;
    std::optional<QString> errorMessage_;
    TaskHandle createTask_;
};

} // namespace sorvel
