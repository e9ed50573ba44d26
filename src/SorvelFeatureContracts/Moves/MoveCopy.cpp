/*
 * Looks up the texts for moving material and for the action cards, all in the translation context
 * "Moves". Nothing is cached, so a translator installed later takes effect on the next call.
 */
#include "SorvelFeatureContracts/Moves/MoveCopy.h"

#include <QCoreApplication>

namespace sorvel::MoveCopy {

namespace {
// The key is the disambiguation of the lookup: English text and key together select a translation,
// and the English text is returned when none is found.
QString text(const char* english, const char* key) { return QCoreApplication::translate("Moves", english, key); }
} // namespace

QString menuCards(qint64 count)
{
    // The count selects the plural form of the translation and replaces %Ln, written in the
    // locale's way: 3 gives "Move 3 cards to…".
    return QCoreApplication::translate("Moves", "Move %Ln cards to\u2026", "moveTo.menu.cards", int(count));
}

QString menuDeck() { return text("Move deck to subject\u2026", "moveTo.menu.deck"); }
QString menuSubject() { return text("Move to subject\u2026", "moveTo.menu.subject"); }
QString menuUndo() { return text("Undo move", "moveTo.menu.undo"); }
QString pickerTitle() { return text("Move to subject", "moveTo.picker.title"); }
QString pickerSearch() { return text("Search subjects", "moveTo.picker.search"); }
QString pickerEmpty() { return text("You have no other subjects yet.", "moveTo.picker.empty"); }
QString sheetWorking() { return text("Moving\u2026 You can keep working.", "moveTo.sheet.working"); }
QString toastMoved(const QString& subject) { return text("Moved to %1.", "moveTo.toast.moved").arg(subject); }
QString toastUndo() { return text("Undo", "moveTo.toast.undo"); }
QString toastUndone() { return text("Moved back.", "moveTo.toast.undone"); }

QString cardApplied() { return text("Done", "chatActions.card.applied"); }
QString cardFailed() { return text("This change couldn't be made.", "chatActions.card.failed"); }
QString cardUnavailable() { return text("This change can't be made right now.", "chatActions.card.unavailable"); }
QString cardNetworkError() { return text("Couldn't reach sorvel. Try again.", "chatActions.card.networkError"); }

} // namespace sorvel::MoveCopy
