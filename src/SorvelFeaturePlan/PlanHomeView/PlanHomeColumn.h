#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"
#include "SorvelFeaturePlan/TaskList/TodayPlanCard.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <utility>

class QTimeZone;
class QWidget;

namespace sorvel {

class PlanHomeView;
class SorvelKeyedBox;
struct SubjectPlanSnapshot;
struct SubjectPlanTask;

// The day's plan of the plan home: the column of cards PlanHomeContent chooses (notices, today,
// glance tiles, focus bar, later today, all sections, done by, done today, the successor row),
// each made once and told every new plan in place, and the Book map screen. Made by the screen, whose state
// and models it reads and whose actions its controls perform; it lives as long as the screen.
class PlanHomeColumn {
public:
    explicit PlanHomeColumn(PlanHomeView& view);
    PlanHomeColumn(const PlanHomeColumn&) = delete;
    PlanHomeColumn& operator=(const PlanHomeColumn&) = delete;

    // The scrolling column of the day's plan; the screen's column and scroll area are set to it.
    QWidget* makePlanScreen(const SubjectPlanSnapshot& snapshot);
    // Shows a new plan: the sections that stay are told it in place (the keyboard stays where it
    // is), those that come are made in their place; the keyboard of those that go goes on by the
    // keyed list's rule.
    void fill(const SubjectPlanSnapshot& snapshot);
    // The widget showing `section` in the column; none when the column does not show it.
    QWidget* sectionWidget(PlanHomeContent::Section section) const;
    QWidget* makeMapScreen(const QTimeZone& zone);
    // The list of today's finished work; in a sheet its quiz results open as the peek's follow-up.
    QWidget* doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet);
    // The row into the Book map with its section and due counts; the first one reads the map.
    QWidget* makeBookMapEntryRow(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn);

private:
    QWidget* makeSection(PlanHomeContent::Section section, const SubjectPlanSnapshot& snapshot);
    // Whether the section's widget can be told a new plan, rather than made again.
    bool updatesInPlace(PlanHomeContent::Section section, QWidget* widget) const;
    // Tells the section's widget the new plan.
    // What tells each section kept the new plan, by what it is.
    std::function<bool(QWidget&, PlanHomeContent::Section)> sectionUpdate(const SubjectPlanSnapshot& snapshot);
    static QString keyOf(PlanHomeContent::Section section);
    // What a section made again for other facts is made for (the notice's id, the successor row's kind, ...).
    QString madeFor(PlanHomeContent::Section section, const SubjectPlanSnapshot& snapshot) const;
    TodayPlanCard::Glance todayGlance(const SubjectPlanSnapshot& snapshot) const;
    QWidget* makeQuickQuizSummary(const QString& text);
    QWidget* makeSuccessorRow();
    std::pair<std::optional<qint64>, qint64> bookMapCounts(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due,
                                                           bool plannerOn);

    PlanHomeView& view_;
    // The sections shown, made once for the column, keyed by section.
    QPointer<SorvelKeyedBox> sections_;
    std::map<PlanHomeContent::Section, QString> madeFor_;
    // The preview the coverage card shows: another preview is another card.
    std::optional<CoveragePreviewLoaded> coverageMadeFor_;
    QPointer<QWidget> partsColumn_;
};

} // namespace sorvel
