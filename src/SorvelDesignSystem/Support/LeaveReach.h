#pragma once

namespace sorvel {

// How far a way out of the screens on show reaches. One that stays in the session (a link, the
// sidebar, a screen's own Back) replaces screens; one that ends it (Quit, the window's close
// button, Sign Out) also drops what the session kept for the screens to come.
enum class LeaveReach { screens, session };

} // namespace sorvel
