#pragma once

#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Foundation/LoopbackHost.h"

#include <QString>
#include <QUrl>

namespace sorvel {

// Where file bytes may go or come from outside the REST pipeline (signed storage URLs, downloads):
// https only; a development build also takes plain http to this machine, where its back end runs.
inline bool isAllowedTransferURL(const QUrl& url, const BuildConfig& config)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && config.environment == BuildConfig::EnvironmentName::development &&
           isLoopbackHost(url.host());
}

} // namespace sorvel
