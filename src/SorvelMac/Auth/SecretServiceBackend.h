#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

namespace sorvel {

// The desktop's Secret Service (QtKeychain), kept in the "SorvelSecretService" plugin so that the
// program starts without it. Jobs never fall back to a plain file.
class SecretServiceBackend {
public:
    enum class Operation { read, write, remove };

    struct Result {
        enum class Outcome { done, notFound, failed };
        Outcome outcome = Outcome::failed;
        QString errorString;
        QByteArray secret; // read only
    };

    virtual ~SecretServiceBackend() = default;
    // Starts the job on the calling thread, whose event loop runs it; `finished` is called there.
    virtual void start(Operation operation, const QString& service, const QString& account, const QByteArray& secret,
                       std::function<void(const Result&)> finished) = 0;
};

} // namespace sorvel

#define SORVEL_SECRET_SERVICE_IID "app.sorvel.desktop.SecretService/1"
Q_DECLARE_INTERFACE(sorvel::SecretServiceBackend, SORVEL_SECRET_SERVICE_IID)
