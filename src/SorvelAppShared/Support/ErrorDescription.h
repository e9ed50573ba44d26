#pragma once

#include <QString>
#include <exception>

namespace sorvel {

// The text of a failure for logs: the description of our own errors, what() of others.
QString errorDescription(const std::exception& error);
QString errorDescription(const std::exception_ptr& error);

} // namespace sorvel
