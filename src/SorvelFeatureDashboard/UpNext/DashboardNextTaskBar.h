#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureDashboard/UpNext/DashboardNextTask.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelActionBar;

// The "Up next" bar pinned under the dashboard: the next task with its kind, minutes and subject,
// and Start. The summary opens a peek with the task, a row that opens its subject and a second
// Start; a choice made there runs once, after the peek has gone.
class DashboardNextTaskBar : public QWidget {
    Q_OBJECT
public:
    DashboardNextTaskBar(DashboardNextTask next, std::function<void()> onStart, std::function<void()> onOpenSubject,
                         QWidget* parent = nullptr);
    ~DashboardNextTaskBar() override;

    const DashboardNextTask& next() const { return next_; }
    SorvelActionBar* actionBar() const { return bar_; }
    bool showingPeek() const;
    void openPeek();
    // "Reading · 20 min · Biology 101".
    static QString metaText(const DashboardNextTask& next);

private:
    enum class AfterPeek { start, openSubject };

    void choose(AfterPeek choice);
    void performAfterPeek();

    DashboardNextTask next_;
    std::function<void()> onStart_;
    std::function<void()> onOpenSubject_;
    SorvelActionBar* bar_ = nullptr;
    std::optional<AfterPeek> afterPeek_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet peek_;
};

} // namespace sorvel
