#pragma once

#include "SorvelDomain/Core/BuildConfig.h"

#include <QString>
#include <QUrl>

namespace sorvel {

// "localhost" (any case), "127.0.0.1" or "::1".
inline bool isLoopbackHost(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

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
