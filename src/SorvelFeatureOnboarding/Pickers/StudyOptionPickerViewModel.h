#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class OnboardingRepository;

// The catalogue of prepared study options behind the picker: loading, the search text, the
// categories the learner collapsed, and the matching options grouped into ordered categories. It
// knows nothing of the learner's selection. GUI thread; `changed()` follows every change.
class StudyOptionPickerViewModel : public QObject {
    Q_OBJECT
public:
    struct Category {
        QString name;
        QList<OnboardingStudyOption> options;

        QString symbolName() const;
        // The distinct providers in code-point order, joined with " · ".
        QString providerSummary() const;
        bool operator==(const Category&) const = default;
    };

    explicit StudyOptionPickerViewModel(std::shared_ptr<OnboardingRepository> repository, QObject* parent = nullptr);
    ~StudyOptionPickerViewModel() override;

    // Loading from the start, so a picker shows that before its first load.
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return error_; }
    const QList<OnboardingStudyOption>& options() const { return options_; }
    const QString& searchText() const { return search_; }
    void setSearchText(const QString& text);

    // Calls `finished(true)` after a load that brought the catalogue, `finished(false)` after a
    // failed one; a failure keeps the catalogue loaded before. Loads do not guard against each
    // other: the last to finish decides.
    void load(std::function<void(bool loaded)> finished = {});

    // Options whose title, code, category, provider, group or a document's name holds the trimmed
    // search text, ignoring case and diacritics in the user's locale; all without a search.
    QList<OnboardingStudyOption> filteredOptions() const;
    // Aviation, Law, Medicine, Tax and Technology first, then the rest in code-point order.
    QList<Category> categories() const;
    // Always while searching; otherwise unless collapsed.
    bool isExpanded(const QString& category) const;
    void toggleCategory(const QString& category);

signals:
    void changed();

private:
    std::shared_ptr<OnboardingRepository> repository_;
    QString search_;
    QList<OnboardingStudyOption> options_;
    QSet<QString> collapsed_;
    bool loading_ = true;
    std::optional<QString> error_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
