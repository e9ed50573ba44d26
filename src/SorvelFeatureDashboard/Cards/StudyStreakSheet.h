#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCardModel.h"

namespace sorvel {

class SorvelRowGroup;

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

    StudyStreakCardModel model_;
    QWidget* rows_ = nullptr;
    SorvelRowGroup* group_ = nullptr;
    bool showsHistory_ = false;
};

} // namespace sorvel
