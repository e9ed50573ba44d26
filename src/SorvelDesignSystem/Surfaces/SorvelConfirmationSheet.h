#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"

#include <functional>

class QWidget;

namespace sorvel {

class SorvelSheetHost;

// A question on a sheet of the window rather than in a message box of its own: its title as plain
// text (and its message under it, when it has one), then the cancel answer and the destructive one
// side by side. The sheet's content is named `objectName`, its buttons "<objectName>.cancel" and
// "<objectName>.confirm". `confirmed` runs for the destructive answer, `dismissed` for any other way
// it closes (Cancel, Escape); neither runs when it goes with its window.
SorvelSheetHost* presentConfirmationSheet(QWidget* anchor, const SorvelConfirmation& question,
                                          std::function<void()> confirmed, std::function<void()> dismissed = {});

// A notice on a sheet of the window: its title as plain text and one "OK" ("<objectName>.ok"), the
// keyboard's default; `dismissed` runs once it went.
SorvelSheetHost* presentAlertSheet(QWidget* anchor, const QString& objectName, const QString& title,
                                   std::function<void()> dismissed = {});

} // namespace sorvel
