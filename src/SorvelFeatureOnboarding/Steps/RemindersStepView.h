#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QWidget>
#include <optional>

class QComboBox;

namespace sorvel {

class ThemedText;

// The last step, "Your day": every reminder Sorvel sends and when (the daily plan reminder at the
// learner's hour, a quiz they made being ready), the rules that limit them and what is never sent.
// With push reminders it shows a mock notification and the hour picker; without, the same day as
// e-mails. It sends nothing itself.
class RemindersStepView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Binding<int> reminderHour;
        bool showsHourPicker = false;
        std::optional<QString> subjectName{};
        // The demo session: the step says what of the learner's answers the demo does not keep.
        bool isDemo = false;
    };

    // The hours the picker offers, in order.
    static const QList<int>& reminderHourChoices();
    // "07:00"; not localised.
    static QString hourText(int hour);

    explicit RemindersStepView(Inputs inputs, QWidget* parent = nullptr);

    void refresh();
    QComboBox* hourPicker() const { return picker_; }

private:
    Inputs inputs_;
    ThemedText* time_;
    ThemedText* timing_;
    QComboBox* picker_ = nullptr;
};

} // namespace sorvel
