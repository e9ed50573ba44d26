#pragma once

#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QDateEdit;
class QVBoxLayout;

namespace sorvel {

class DailyTimeSection;
class OnboardingGoalDateView;
class ThemedText;

// The dates that apply to every chosen study option: the exam or target date, the day all
// readings are finished by (suggested to keep a fifth of the runway for review) and, when the plan
// carries a study budget, the daily time and study days.
class StudyOptionDatesView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OnboardingStepContext context;
        std::function<void()> onChangeOptions;
    };

    explicit StudyOptionDatesView(Inputs inputs, QWidget* parent = nullptr);

    void refresh();
    // From tomorrow to the exam day, both included; none without an exam ahead.
    static std::optional<std::pair<QDate, QDate>> readingFinishRange(const OnboardingDraft& draft, const QDateTime& now,
                                                                     const QTimeZone& zone);
    static QString goalQuestion(const OnboardingDraft& draft);

    QDateEdit* readingFinish() const { return readingFinish_; }
    DailyTimeSection* dailyTime() const { return dailyTime_; }

private:
    void setReadingFinish(QDate day);

    Inputs in_;
    QVBoxLayout* subjects_;
    QStringList shownSubjects_;
    OnboardingGoalDateView* goalDate_;
    QWidget* finishPanel_;
    QDateEdit* readingFinish_;
    ThemedText* suggestion_;
    DailyTimeSection* dailyTime_;
};

} // namespace sorvel
