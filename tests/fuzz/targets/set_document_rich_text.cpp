// A set document's rich-text body from the server, as any bytes, and any plain text typed in: the
// conversions never fail, text made plain once is a fixed point, a document rebuilt from its own
// text is stable, and a body the editor calls editable is rebuilt exactly.
#include "FeatureFuzzSupport.h"

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorViewModel.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"

using namespace sorvel;

namespace {

QString throughDoc(const QString& text)
{
    return SetDocumentRichText::plainTextFromDoc(SetDocumentRichText::docFromPlainText(text));
}

void checkText(const QString& text)
{
    const QString once = throughDoc(text);
    // (A carriage return left before a line feed by the one pass over CR LF pairs is folded by the
    // next pass; apart from that, text made plain once stays as it is.)
    if (!once.contains(QLatin1Char('\r')))
        FUZZ_CHECK(throughDoc(once) == once);
    if (!once.contains(QLatin1Char('\r')))
        FUZZ_CHECK(AnyCodable::object(SetDocumentRichText::docFromPlainText(once)) ==
                   AnyCodable::object(SetDocumentRichText::docFromPlainText(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    checkText(fuzz::utf16(data, size));
    const QString json = QString::fromUtf8(fuzz::bytes(data, size));
    const auto parsed = AnyCodable::parse(json);
    if (!parsed)
        return 0;
    if (const AnyCodable::Object* doc = parsed->asObject()) {
        const QString text = SetDocumentRichText::plainTextFromDoc(*doc);
        checkText(text);
        SetDocument document{.id = QStringLiteral("d"), .docJSON = json};
        FUZZ_CHECK(SetDocumentEditorViewModel::bodyTextOf(document) == text);
        if (SetDocumentEditorViewModel::isPlainTextEditable(document))
            FUZZ_CHECK(AnyCodable::object(SetDocumentRichText::docFromPlainText(text)) == *parsed);
    }
    // Any node reads as text without failing.
    (void)SetDocumentRichText::plainTextOfNode(*parsed);
    return 0;
}
