#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

namespace sorvel {

class SorvelKeyedBox;

// The study streak sheet: today's progress large, the week, the plan's weekly target, the best
// streak and, on demand, the twelve weeks of activity (which pull the sheet to full height). It
// opens at the medium height with the history closed.
class StudyStreakSheet : public SorvelPeekSheet {
    Q_OBJECT
public:
    explicit StudyStreakSheet(const StudyStreakCardModel& model, QWidget* parent = nullptr);

    // "Streak unavailable" or "3-day streak".
    static QString streakHeadline(const StudyStreakCardModel& model);
    bool showsHistory() const { return showsHistory_; }
    void openHistory();

private:
    void fillGroup();
    QWidget* makeRow(const QString& key);

    StudyStreakCardModel model_;
    QWidget* rowsArea_ = nullptr;
    // The best streak, and the history's row or the history itself.
    SorvelKeyedBox* rows_ = nullptr;
    bool showsHistory_ = false;
};

} // namespace sorvel
