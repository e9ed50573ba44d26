#pragma once

class QLineEdit;

// Escape in a search field, and Shift+F10 for a context menu (as the Menu key).
namespace sorvel::KeyboardConventions {

// Escape in a search field clears what was typed, as the learner's own edit (textEdited comes); in
// an empty field it goes on to what is around it (a sheet that closes).
void clearsOnEscape(QLineEdit* field);

} // namespace sorvel::KeyboardConventions
