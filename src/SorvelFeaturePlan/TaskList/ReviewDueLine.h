#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QLocale>
#include <QWidget>
#include <optional>

namespace sorvel {

class ThemedText;

// What today's review-due header says: the weekday reviews wait for, that today is the review day,
// or how many sections come due today.
struct ReviewDueLineModel {
    struct Kind {
        enum class Case { waitsFor, reviewDay, dueToday };
        Case value = Case::dueToday;
        qint64 weekday = 0; // waitsFor only: 0 is Sunday, 6 Saturday
        bool operator==(const Kind& other) const
        {
            return value == other.value && (value != Case::waitsFor || weekday == other.weekday);
        }
    };

    Kind kind;
    qint64 dueCount = 0;

    // Nothing when there is no line to show: no weekly schedule and no unit due.
    static std::optional<ReviewDueLineModel> fromSnapshot(const SubjectPlanSnapshot& snapshot);
    // The line in the current locale.
    QString text() const;
    // The weekday's wide name in the locale (stand-alone for labels, else the form used in a
    // sentence); a number outside 0...6 is written as its digits.
    static QString weekdayName(qint64 weekday, bool standalone, const QLocale& locale);

    bool operator==(const ReviewDueLineModel&) const = default;
};

// The one-line review-due header of today's plan.
class ReviewDueLine : public QWidget {
    Q_OBJECT
public:
    explicit ReviewDueLine(ReviewDueLineModel model, QWidget* parent = nullptr);
    void setModel(const ReviewDueLineModel& model);
    ThemedText* textView() const { return text_; }

private:
    ThemedText* text_ = nullptr;
};

} // namespace sorvel
