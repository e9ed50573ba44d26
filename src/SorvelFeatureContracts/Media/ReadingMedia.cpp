/*
 * Looks the media plugin up once and keeps the result for the process, a null one included.
 */
#include "SorvelFeatureContracts/Media/ReadingMedia.h"

#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

namespace sorvel {

ReadingMedia* ReadingMedia::shared()
{
    static ReadingMedia* const media = qobject_cast<ReadingMedia*>(ProgramPlugins::instance(QStringLiteral("SorvelReadingMedia")));
    return media;
}

} // namespace sorvel
