/*
 * Collects the dates still ahead in a plan snapshot, sorts them and lists them as calendar rows.
 * Days travel as "yyyy-MM-dd" strings through filtering, duplicate checks and sorting, and become
 * readable dates only when the card builds its rows. upcomingDeadlineItems() makes the list, which
 * the caller then passes to the card.
 */
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHash>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

// An unknown zone id falls back to the system's zone, so a day key can be worked out in either
// case.
QTimeZone planZone(const SubjectPlanSnapshot& snapshot)
{
    const QTimeZone zone(snapshot.timeZone.toUtf8());
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

} // namespace

QString UpcomingDeadlineItem::kindLabel() const
{
    if (kind == QStringLiteral("exam"))
        return TaskListText::tr("exam", "Deadline kind, shown capitalized");
    if (kind == QStringLiteral("milestone"))
        return TaskListText::tr("milestone", "Deadline kind, shown capitalized");
    if (kind == QStringLiteral("assessment"))
        return TaskListText::tr("assessment", "Deadline kind, shown capitalized");
    // An unknown kind is shown by its raw value, untranslated.
    return kind;
}

size_t qHash(const UpcomingDeadlineItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, item.title, item.kind, item.date);
}

QString todayDayKey(const QDateTime& now, const QTimeZone& planZone)
{
    return studyDayKey(now, planZone);
}

// Comparing the strings compares the days, since year, month and day stand in that order with
// fixed widths: "2025-09-30" sorts before "2025-10-01". A deadline that falls today is kept. Today
// is taken in the plan's zone, which can be on another date than the device.
QList<UpcomingDeadlineItem> upcomingDeadlineItems(const SubjectPlanSnapshot& snapshot, const QDateTime& now)
{
    const QString today = todayDayKey(now, planZone(snapshot));
    QList<UpcomingDeadlineItem> items;
    if (snapshot.milestones) {
        if (const auto& exam = snapshot.milestones->examDate; exam && *exam >= today)
            items.append({QStringLiteral("exam-") + *exam, TaskListText::tr("Final Exam"), QStringLiteral("exam"), *exam});
        if (const auto& review = snapshot.milestones->reviewStartDate; review && *review >= today)
            items.append({QStringLiteral("review-") + *review, TaskListText::tr("Review Phase Begins"), QStringLiteral("milestone"), *review});
    }
    if (const auto& next = snapshot.nextAssessmentDate; next && *next >= today) {
        // The next assessment is dropped when its date is already in the list, whatever the other
        // item is. If the exam and the next assessment are both on "2025-06-10", only Final Exam
        // is listed.
        const bool listed = std::any_of(items.begin(), items.end(), [&](const UpcomingDeadlineItem& item) { return item.date == *next; });
        if (!listed)
            items.append({QStringLiteral("next-") + *next, TaskListText::tr("Next Assessment"), QStringLiteral("assessment"), *next});
    }
    // The stable sort keeps the order of insertion for equal dates, so the exam stays ahead of a
    // review phase that begins the same day.
    std::stable_sort(items.begin(), items.end(),
                     [](const UpcomingDeadlineItem& a, const UpcomingDeadlineItem& b) { return a.date < b.date; });
    return items;
}

// "2025-2-3" fails the pattern, and "2025-02-30" passes it but is no real day; both come back
// unchanged. The current day handed to the formatter is taken in the system's zone, not the
// plan's.
QString dayKeyFormatter(const QString& dayKey, const QLocale& locale, const QDateTime& now)
{
    // Exactly "yyyy-MM-dd" with ASCII digits naming a real day; anything else is shown as it came.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(dayKey).hasMatch())
        return dayKey;
    const QDate day = QDate::fromString(dayKey, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return dayKey;
    return LocaleText::dateInYear(day, now.toLocalTime().date(), locale);
}

// The rows keep the order of the list they are given; nothing is sorted or filtered here. An empty
// list still builds the header and a group without rows.
UpcomingDeadlinesCard::UpcomingDeadlinesCard(QList<UpcomingDeadlineItem> deadlines, const QDateTime& now, QWidget* parent)
    : QWidget(parent)
{
    namespace Type = Theme::Typography;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(new SorvelSectionHeader(TaskListText::tr("Upcoming"), nullptr, this));
    auto* group = new SorvelRowGroup(std::nullopt, this);
    const QLocale locale;
    for (const auto& item : deadlines) {
        // The wrapper is there for its layout, whose right margin of 8 sets the date in from the
        // row's edge.
        auto* trailing = new QWidget;
        auto* inset = new QHBoxLayout(trailing);
        inset->setContentsMargins(0, 0, 8, 0);
        auto* day = new ThemedText(dayKeyFormatter(item.date, locale, now),
                                   [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::bold); },
                                   Theme::Colors::textPrimary(), trailing);
        day->setWrap(false);
        inset->addWidget(day);
        // kindLabel() gives lower-case words, and the capitals are added here by the locale's
        // rules.
        auto* row = new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("calendar")),
            .title = item.title,
            .meta = LocaleText::titleCase(item.kindLabel(), locale),
            .trailing = trailing,
        }, group);
        group->addRow(row);
    }
    stack->addWidget(group);
}

} // namespace sorvel

#include "moc_UpcomingDeadlinesCard.cpp"
