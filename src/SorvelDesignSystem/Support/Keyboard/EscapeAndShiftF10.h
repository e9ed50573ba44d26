#pragma once

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QWidget;

// Escape in a search field, and Shift+F10 for a context menu (as the Menu key).
namespace sorvel::KeyboardConventions {

// Escape in a search field clears what was typed, as the learner's own edit (textEdited comes); in
// an empty field it goes on to what is around it (a sheet that closes).
void clearsOnEscape(QLineEdit* field);
// Escape that nothing inside `screen` took presses its `back` (while it shows and is on), as the
// desktop's pushed screens go back: a place's pushed pages, the book map, a card's view.
void escapeGoesBack(QWidget* screen, QAbstractButton* back);

// What the keyboard's event filter asks of Shift+F10.
namespace detail {

// Shift+F10 that every widget up to `window` left unused opens the focused control's context menu.
bool openContextMenu(QWidget* window, const QKeyEvent& key);

} // namespace detail

} // namespace sorvel::KeyboardConventions
