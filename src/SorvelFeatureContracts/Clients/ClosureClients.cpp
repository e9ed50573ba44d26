/*
 * Supplies do-nothing values for platform services and guards the copying of a picked PDF. The
 * noop records fill in each function, because calling an empty std::function throws. storeLocalPdf
 * tests its store instead, then checks the hash, and only then passes the call on.
 */
#include "SorvelFeatureContracts/Clients/ClosureClients.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

ClipboardClient ClipboardClient::noop()
{
    return {[](const QString&) { return false; }, [](const QString&) { return false; }};
}

bool LocalDocumentStore::isContentHash(QStringView text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        // Compared by code rather than with QChar::isDigit, which also accepts the digits of other
        // scripts; a dot or a slash fails as well.
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

void LocalDocumentStore::storeLocalPdf(const QUrl& sourceFile, const QString& fileHash,
                                       const std::optional<QString>& fileName) const
{
    // Without a store the hash is not even checked, so noop() never throws.
    if (!store_)
        return;
    // The hash becomes the name of a file in the cache: a "../" or a "/" in it would write elsewhere.
    if (!isContentHash(fileHash))
        throw SorvelError::validation(
            QCoreApplication::translate("Clients", "This file cannot be kept on this device."));
    store_(sourceFile, fileHash, fileName);
}

ReadingActivityClient ReadingActivityClient::noop()
{
    return {[](const QString&, const QString&, const QString&, const std::optional<QString>&,
               std::chrono::milliseconds) {},
            [](const QString&, const std::optional<QString>&, const std::optional<QString>&, std::optional<qint64>,
               std::chrono::milliseconds, std::chrono::milliseconds, bool, bool) {},
            [] {}};
}

} // namespace sorvel
