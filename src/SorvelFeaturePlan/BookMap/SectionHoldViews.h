#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeaturePlan/BookMap/SectionDateRange.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QCalendarWidget;
class QMenu;
class QVBoxLayout;

namespace sorvel {

class Clock;
class SorvelButton;
class SorvelMenuButton;

// The content of the small sheet in which a section's finish-by or bury day is picked within its
// bounds; Cancel and Save close it through `onClose`.
class SectionDateSheet : public QWidget {
    Q_OBJECT
public:
    SectionDateSheet(SectionDatePick pick, const SectionHoldTarget& target, std::function<void(const QString&)> onPick,
                     std::function<void()> onClose, const QDateTime& now, QWidget* parent = nullptr);

    // The sheet's title: "Finish … by" or "Start … on".
    static QString title(SectionDatePick pick, const SectionHoldTarget& target);
    const SectionDateRange& range() const { return range_; }
    QCalendarWidget* calendar() const { return calendar_; }
    // Hands the picked day on as a day key, then closes.
    void save();

private:
    SectionDateRange range_;
    std::function<void(const QString&)> onPick_;
    std::function<void()> onClose_;
    QCalendarWidget* calendar_;
};

// The content of the "Hold" menu for one section.
namespace SectionHoldMenu {
void populate(QMenu* menu, const SectionHoldTarget& target, const std::function<void(const SectionHoldAction&)>& onAction,
              const std::function<void()>& onPickStart);
}

// The confirmation of the last hold with its Undo control (or a progress mark while it is sent).
class SectionHoldUndoToast : public QWidget {
    Q_OBJECT
public:
    SectionHoldUndoToast(const SectionHoldUndo& undo, bool sending, std::function<void()> onUndo, QWidget* parent = nullptr);
    // Its control alone: the progress while sending, else Undo when the action can be undone, else
    // none. The plan home sets it on a toast's surface beside the message.
    static QWidget* control(const SectionHoldUndo& undo, bool sending, std::function<void()> onUndo);
};

// The controls under a selected Book map section: "Set a date", the "Hold" menu, the status line
// and the date sheet they open.
class SectionHoldActions : public QWidget {
    Q_OBJECT
public:
    SectionHoldActions(SectionHoldsViewModel* holds, SectionMapSelection selection, QList<CoverageUnitsFile> files,
                       SetFileStudyCalendar calendar, bool finishByAllowed, std::shared_ptr<Clock> clock,
                       QWidget* parent = nullptr);

    // Applies an action to the section as it stands now.
    void run(const SectionHoldAction& action);
    void openDateSheet(SectionDatePick pick);
    // The content of the date sheet up now; none while none is.
    SectionDateSheet* dateSheet() const { return dateSheet_ ? dateContent_.data() : nullptr; }
    QMenu* holdMenu() const { return menu_; }

private:
    // The row and the line under it, made once; what a change touches is set on them.
    void build();
    void refresh();
    void refreshLine();

    QPointer<SectionHoldsViewModel> holds_;
    SectionMapSelection selection_;
    QList<CoverageUnitsFile> files_;
    SetFileStudyCalendar calendar_;
    bool finishByAllowed_;
    std::shared_ptr<Clock> clock_;
    QVBoxLayout* layout_;
    QWidget* row_ = nullptr;
    SorvelButton* date_ = nullptr;
    SorvelMenuButton* hold_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* lineSlot_ = nullptr;
    // The Undo line or the hold's notice shown now; none while neither is.
    QWidget* line_ = nullptr;
    using LineState = std::tuple<std::optional<SectionHoldUndo>, bool, std::optional<QString>>;
    LineState lineState_;
    QPointer<SectionDateSheet> dateContent_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet dateSheet_;
};

} // namespace sorvel
