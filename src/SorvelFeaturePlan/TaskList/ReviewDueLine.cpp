/*
 * Reduces a plan snapshot to a kind and a count, words them as one translated line and shows that
 * line in a label. fromSnapshot() decides whether there is a line at all, text() does the wording,
 * and the widget keeps only the label, not the model.
 */
#include "SorvelFeaturePlan/TaskList/ReviewDueLine.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

// A weekly schedule is tested first and gives a line even with nothing due, such as "Review day ·
// 0 due". Without one, a count of 0 gives no line. A missing projection or id list counts as 0.
std::optional<ReviewDueLineModel> ReviewDueLineModel::fromSnapshot(const SubjectPlanSnapshot& snapshot)
{
    qint64 due = 0;
    if (snapshot.coverageProjection && snapshot.coverageProjection->reviewDueUnitIds)
        due = snapshot.coverageProjection->reviewDueUnitIds->size();
    if (snapshot.reviewSchedule && snapshot.reviewSchedule->mode == PlanReviewScheduleMode::weekly) {
        if (snapshot.reviewSchedule->today)
            return ReviewDueLineModel{{Kind::Case::reviewDay, 0}, due};
        return ReviewDueLineModel{{Kind::Case::waitsFor, snapshot.reviewSchedule->weekday}, due};
    }
    if (due > 0)
        return ReviewDueLineModel{{Kind::Case::dueToday, 0}, due};
    return std::nullopt;
}

QString ReviewDueLineModel::text() const
{
    const int n = int(dueCount);
    switch (kind.value) {
    case Kind::Case::dueToday:
        return QCoreApplication::translate("Plan", "%Ln sections due for review", "Today header when reviews come due every day", pluralCount(n));
    case Kind::Case::reviewDay:
        return QCoreApplication::translate("Plan", "Review day · %Ln due", "Today header on the weekly review day: how many sections are due", pluralCount(n));
    case Kind::Case::waitsFor:
        break;
    }
    // waitsFor leaves the switch to end here. translate() fills in the count first, then arg()
    // puts the weekday into the remaining %1: weekday 3 with 4 due reads "Reviews wait for
    // Wednesday · 4 due" in English.
    return QCoreApplication::translate("Plan", "Reviews wait for %1 · %Ln due", "Today header on a day that holds reviews: the review weekday, then how many sections are due", pluralCount(n))
        .arg(weekdayName(kind.weekday, false, QLocale()));
}

QString ReviewDueLineModel::weekdayName(qint64 weekday, bool standalone, const QLocale& locale)
{
    // The weekday is used directly as an index, so the list has to begin with Sunday.
    const QStringList names = LocaleText::weekdayNames(locale, standalone);
    if (weekday >= 0 && weekday < names.size())
        return names[weekday];
    return QString::number(weekday);
}

ReviewDueLine::ReviewDueLine(ReviewDueLineModel model, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plan.reviewDue"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    namespace Type = Theme::Typography;
    text_ = new ThemedText(model.text(),
                           [] { return Type::font(Type::TextStyle::footnote, Type::Design::default_, Type::Weight::medium); },
                           Theme::Colors::textPrimary(), this);
    stack->addWidget(text_);
}

void ReviewDueLine::setModel(const ReviewDueLineModel& model)
{
    text_->setText(model.text());
}

} // namespace sorvel

#include "moc_ReviewDueLine.cpp"
