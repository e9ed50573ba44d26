// The hosted services' property list over any bytes: reading never fails; what it accepts has the
// keys it promises, and its entries written out as a property list of texts read back the same.
#include "FuzzSupport.h"

#include "SorvelData/DocumentDatabase/ServiceOptions.h"

#include <QXmlStreamWriter>

using namespace sorvel;

namespace {

QByteArray propertyList(const QMap<QString, QString>& entries)
{
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("plist"));
    out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    out.writeStartElement(QStringLiteral("dict"));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        out.writeTextElement(QStringLiteral("key"), it.key());
        out.writeTextElement(QStringLiteral("string"), it.value());
    }
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

bool isPlainProjectId(const QString& id)
{
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.' && c != u':')
            return false;
    return !id.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray xml = fuzz::bytes(data, size);
    const std::optional<ServiceOptions> options = ServiceOptions::fromPropertyList(xml);
    FUZZ_CHECK(ServiceOptions::fromPropertyList(xml) == options);
    if (!options)
        return 0;
    FUZZ_CHECK(!options->apiKey.isEmpty() && options->apiKey == options->apiKey.trimmed());
    FUZZ_CHECK(!options->googleAppId.isEmpty() && isPlainProjectId(options->projectId));
    FUZZ_CHECK(options->apiKey == options->entries.value(QStringLiteral("API_KEY")).trimmed());
    FUZZ_CHECK(options->projectId == options->entries.value(QStringLiteral("PROJECT_ID")).trimmed());
    FUZZ_CHECK(options->bundleId == options->entries.value(QStringLiteral("BUNDLE_ID")).trimmed());

    // Text an XML document cannot carry (some control characters, lone surrogates) is not written back.
    const QByteArray written = propertyList(options->entries);
    QXmlStreamReader check(written);
    while (!check.atEnd())
        check.readNext();
    if (!check.hasError())
        FUZZ_CHECK(ServiceOptions::fromPropertyList(written) == options);
    return 0;
}
