#pragma once

#include <QStringList>
#include <functional>

namespace sorvel {

// The launch arguments a demo repository reads (the "-ui-testing-..." switches), asked for each
// time it builds its fixtures, so tests can pass their own.
using DemoLaunchArguments = std::function<QStringList()>;

// The application's arguments; none without an application object.
QStringList applicationLaunchArguments();

// `arguments`, or the application's when it is empty.
inline DemoLaunchArguments orApplicationArguments(DemoLaunchArguments arguments)
{
    return arguments ? std::move(arguments) : DemoLaunchArguments(&applicationLaunchArguments);
}

} // namespace sorvel
