#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

class QCalendarWidget;

namespace sorvel {

class SorvelButton;
class ThemedText;

// The exam or goal date under a question. A draft whose primary exam lies ahead shows it in an
// inline calendar that edits it at once; otherwise "Choose a date" opens a sheet whose calendar
// writes the day only on "Done". Both calendars start tomorrow. Setting the day makes it the
// primary goal; without materials the readings-finish day follows as the suggestion.
class OnboardingGoalDateView : public QWidget {
    Q_OBJECT
public:
    OnboardingGoalDateView(OnboardingStepContext context, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Reads the draft again.
    void refresh();
    // The day as the draft's primary goal, then the no-materials suggestion.
    static void setGoalDate(const OnboardingStepContext& context, QDate day);

    QCalendarWidget* calendar() const { return calendar_; }
    QWidget* sheet() const;

private:
    void openSheet();
    QDate tomorrow() const;

    OnboardingStepContext context_;
    QString title_;
    ThemedText* heading_;
    QWidget* inline_;
    QCalendarWidget* calendar_;
    SorvelButton* choose_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
