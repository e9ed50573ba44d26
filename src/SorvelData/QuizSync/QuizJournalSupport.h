#pragma once

#include <QString>
#include <exception>

namespace sorvel {

// What the two quiz journals keep of a failure.
namespace quiz_journal {

// The first 500 characters (as the learner sees them: a character is never cut in half) of the
// error's description, as a record keeps it.
QString lastErrorText(const std::exception& error);

} // namespace quiz_journal

} // namespace sorvel
