/*
 * Turns a property-list file, or its bytes, into a ServiceOptions, or into nothing when a step
 * fails; the caller is not told which. The file route only bounds and reads the bytes, then hands
 * them to the parsing route, which collects the dictionary, picks out the named entries and checks
 * them.
 */
#include "SorvelData/DocumentDatabase/ServiceOptions.h"

#include <QFile>
#include <QXmlStreamReader>

namespace sorvel {

namespace {

bool isPlainProjectId(const QString& id)
{
    // Needed because all_of is true for an empty range.
    if (id.isEmpty())
        return false;
    // Explicit ASCII ranges, since QChar's own letter and digit tests also accept other scripts.
    // "my-app.2" passes, "a/b" does not.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'.' || c == u':';
    });
}

// The top-level <dict> of a <plist>: keys to scalar texts. Nested containers are skipped.
std::optional<QMap<QString, QString>> readDictionary(QXmlStreamReader& reader)
{
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;
    QMap<QString, QString> entries;
    // The key waiting for its value. A value with no key before it is dropped, and of two keys in
    // a row the later one counts.
    std::optional<QString> key;
    while (reader.readNextStartElement()) {
        const QStringView element = reader.name();
        if (element == QLatin1String("key")) {
            key = reader.readElementText();
            continue;
        }
        if (element == QLatin1String("true") || element == QLatin1String("false")) {
            // Stored before the skip, because `element` is a view into the reader and lasts only
            // until it moves on.
            if (key)
                entries.insert(*key, element.toString());
            reader.skipCurrentElement();
        } else if (element == QLatin1String("string") || element == QLatin1String("integer") ||
                   element == QLatin1String("real")) {
            const QString text = reader.readElementText();
            if (key)
                entries.insert(*key, text);
        } else {
            reader.skipCurrentElement();
        }
        key.reset();
    }
    // The loop ends the same way at the closing tag and on malformed XML; only this check tells a
    // complete dictionary from a partial one.
    if (reader.hasError())
        return std::nullopt;
    return entries;
}

} // namespace

std::optional<ServiceOptions> ServiceOptions::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize)
        return std::nullopt;
    // The extra byte lets the size check in fromPropertyList reject a file that grew after size()
    // was asked.
    return fromPropertyList(file.read(maximumFileSize + 1));
}

std::optional<ServiceOptions> ServiceOptions::fromPropertyList(const QByteArray& xml)
{
    if (xml.size() > maximumFileSize)
        return std::nullopt;
    // QXmlStreamReader never fetches the document type's external definition and caps entity
    // expansion, so a hostile file can neither reach out nor blow up.
    QXmlStreamReader reader(xml);
    const auto entries = readDictionary(reader);
    if (!entries)
        return std::nullopt;
    ServiceOptions options;
    options.apiKey = entries->value(QStringLiteral("API_KEY")).trimmed();
    options.projectId = entries->value(QStringLiteral("PROJECT_ID")).trimmed();
    options.googleAppId = entries->value(QStringLiteral("GOOGLE_APP_ID")).trimmed();
    options.bundleId = entries->value(QStringLiteral("BUNDLE_ID")).trimmed();
    options.entries = *entries;
    // A missing key reads as an empty string, so absent and blank entries fail alike. `entries`
    // keeps the untrimmed texts.
    if (options.apiKey.isEmpty() || options.googleAppId.isEmpty() || !isPlainProjectId(options.projectId))
        return std::nullopt;
    return options;
}

} // namespace sorvel
