/*
 * Reads the launch arguments through Qt, giving an empty list while no QCoreApplication exists.
 */
#include "SorvelData/Repositories/DemoLaunchArguments.h"

#include <QCoreApplication>

namespace sorvel {

QStringList applicationLaunchArguments()
{
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

} // namespace sorvel
