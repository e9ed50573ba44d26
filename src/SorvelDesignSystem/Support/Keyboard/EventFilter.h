#pragma once

// The keyboard's one application event filter (KeyboardConventions.cpp), which hands each event
// to the rules that act on it.
namespace sorvel::KeyboardConventions {

// Installs the filter once on the application; the first control that relies on the rules does.
void ensureInstalled();

namespace detail {

// Whether the filter is installed: the rules that keep a record of their own (parking, windows)
// keep none before.
bool installed();

} // namespace detail

} // namespace sorvel::KeyboardConventions
