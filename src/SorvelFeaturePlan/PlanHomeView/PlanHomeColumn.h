#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

class QTimeZone;
class QWidget;

namespace sorvel {

class DoneTodaySection;
class PlanLaterTodaySection;
class PlanHomeView;
struct SubjectPlanSnapshot;
struct SubjectPlanTask;

// The day's plan of the plan home: the column of cards PlanHomeContent chooses (notices, today,
// glance tiles, focus bar, later today, all sections, done by, done today, the successor row),
// filled again in place on every redraw (the list of today's work kept, not read again from
// nothing), and the Book map screen. Made by the screen, whose state
// and models it reads and whose actions its controls perform; it lives as long as the screen.
class PlanHomeColumn {
public:
    explicit PlanHomeColumn(PlanHomeView& view);
    PlanHomeColumn(const PlanHomeColumn&) = delete;
    PlanHomeColumn& operator=(const PlanHomeColumn&) = delete;

    // The scrolling column of the day's plan; the screen's column and scroll area are set to it.
    QWidget* makePlanScreen(const SubjectPlanSnapshot& snapshot);
    // Fills the column again, keeping its scroll position.
    void fill(const SubjectPlanSnapshot& snapshot);
    QWidget* makeMapScreen(const QTimeZone& zone);
    // The list of today's finished work; in a sheet its quiz results open as the peek's follow-up.
    QWidget* doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet);
    // The row into the Book map with its section and due counts; the first one reads the map.
    QWidget* makeBookMapEntryRow(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn);

private:
    QWidget* makeSection(PlanHomeContent::Section section, const SubjectPlanSnapshot& snapshot);
    QWidget* makeQuickQuizSummary(const QString& text);
    QWidget* makeSuccessorRow();

    PlanHomeView& view_;
    // While the column is filled again: the list of today's work it showed, to be shown again.
    QPointer<DoneTodaySection> keptDoneToday_;
    // The later-today rows of the column being filled again, until the new column takes them.
    QPointer<PlanLaterTodaySection> keptLaterToday_;
};

} // namespace sorvel
