/*
 * Declares a Qt plugin that a host can load at run time and use through SecretServiceBackend;
 * `start` takes a callback for the operation's result.
 */
#pragma once

#include "SorvelMac/Auth/SecretServiceBackend.h"

namespace sorvel {

// QtKeychain's jobs behind SecretServiceBackend.
class SecretServicePlugin : public QObject, public SecretServiceBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SORVEL_SECRET_SERVICE_IID)
    Q_INTERFACES(sorvel::SecretServiceBackend)

public:
    void start(Operation operation, const QString& service, const QString& account, const QByteArray& secret,
               std::function<void(const Result&)> finished) override;
};

} // namespace sorvel
