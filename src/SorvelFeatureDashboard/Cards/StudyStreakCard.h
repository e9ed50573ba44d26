#pragma once

#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class MotionTimeline;
class ThemedText;

// Today's progress as the app's logo filling from the bottom: the tint once today counts as a study
// day, a muted colour before. A new fill moves there on an ease-out curve (at once under Reduce
// Motion). Silent for screen readers; the tile's label speaks for it.
class StudyStreakGauge : public QWidget {
    Q_OBJECT
public:
    StudyStreakGauge(const StudyStreakCardModel& model, int width, QWidget* parent = nullptr);
    void setModel(const StudyStreakCardModel& model);
    double shownFraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
    MotionTimeline* fill_ = nullptr;
};

// The week's days, Monday first: each day's initial over a dot drawn by its state.
class StudyStreakWeek : public QWidget {
    Q_OBJECT
public:
    StudyStreakWeek(const QList<StudyStreakCardModel::WeekCell>& cells, int dot, QWidget* parent = nullptr);
    // The days' states in place; false (nothing changed) for a week of another length.
    bool setCells(const QList<StudyStreakCardModel::WeekCell>& cells);

private:
    struct Day {
        QWidget* column = nullptr;
        ThemedText* initial = nullptr;
        QWidget* dot = nullptr;
    };
    QList<Day> days_;
};

// Twelve weeks of activity, oldest week first, each a column of levels.
class StudyStreakGrid : public QWidget {
    Q_OBJECT
public:
    explicit StudyStreakGrid(const QList<QList<int>>& grid, QWidget* parent = nullptr);
    // The colour of a level; 0 and levels outside 1..5 take the empty colour.
    static QColor levelColor(int level);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QList<int>> grid_;
};

// The study streak tile: the gauge, the streak and today's done line, and the week beside them
// (below them when narrow). Redacted, it stands as a placeholder while the activity loads.
class StudyStreakCard : public QWidget {
    Q_OBJECT
public:
    StudyStreakCard(const StudyStreakCardModel& model, bool redacted, std::function<void()> onOpen, QWidget* parent = nullptr);

    bool isRedacted() const { return redacted_; }
    // A new day in place, the tile and the keyboard on it staying; false (nothing changed) when the
    // card cannot show it so (a week that comes, goes or has another length).
    bool setModel(const StudyStreakCardModel& model);
    // "No tasks today", or "3 of 5 tasks done today".
    static QString spokenSummary(const StudyStreakCardModel& model);

private:
    bool redacted_;
    QWidget* summary_ = nullptr;
    StudyStreakGauge* gauge_ = nullptr;
    ThemedText* streak_ = nullptr;
    ThemedText* done_ = nullptr;
    StudyStreakWeek* week_ = nullptr;
};

} // namespace sorvel
