#pragma once

#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"
#include "SorvelDomain/Plan/PlanTask.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace sorvel {

class SorvelButton;
class ThemedText;

// "How long did this take?": the measured, planned and custom time cards, "Cancel" and "Mark done".
// Every opening starts from the measured card and an empty custom field; "Mark done" hands on the
// resolved choice (never "already knew"); "Cancel" sends nothing.
class ReadingCompletionSheet : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(ReadingCompletionChoice)> onConfirm{};
        std::function<void()> onCancel{};
    };

    ReadingCompletionSheet(SubjectPlanTask task, Actions actions, QWidget* parent = nullptr);

    // Back to the measured card with an empty custom field, showing these tracked minutes.
    void reset(qint64 trackedMinutes);
    void setCompleting(bool completing);

    void chooseMeasured();
    void choosePlanned();
    void chooseCustom();
    void setCustomText(const QString& text);

    const ReadingCompletionChoice& selectedChoice() const { return selected_; }
    bool isCustomCardActive() const { return customActive_; }
    QString customText() const;
    bool canConfirm() const;
    bool isCustomEntryInvalid() const;
    QLineEdit* customField() const { return customField_; }
    SorvelButton* confirmButton() const { return confirm_; }
    SorvelButton* cancelButton() const { return cancel_; }
    // The card buttons, measured, planned, custom.
    QList<SorvelButton*> cards() const { return cards_; }
    QString customHint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SorvelButton* card(const QString& symbol, const QString& title, QWidget* value, const QString& caption,
                       ThemedText** captionLabel, int index);
    void refresh();

    SubjectPlanTask task_;
    Actions actions_;
    ReadingCompletionChoice selected_ = ReadingCompletionChoice::automatic();
    bool customActive_ = false;
    bool completing_ = false;
    ThemedText* trackedValue_ = nullptr;
    QLineEdit* customField_ = nullptr;
    ThemedText* customHint_ = nullptr;
    QList<SorvelButton*> cards_;
    SorvelButton* cancel_ = nullptr;
    SorvelButton* confirm_ = nullptr;
};

} // namespace sorvel
