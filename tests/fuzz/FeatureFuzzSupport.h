#pragma once

#include "FuzzSupport.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

// For the targets over a feature module, whose decoders log through FeatureLog: as setUp, and the
// log keeps no file, which would otherwise gain a line (and a write) for every input that is refused.
namespace sorvel::fuzz {

inline void setUpFeatures()
{
    setUp();
    static const bool done = [] {
        FeatureLog::setFilePath(std::nullopt);
        return true;
    }();
    (void)done;
}

} // namespace sorvel::fuzz
