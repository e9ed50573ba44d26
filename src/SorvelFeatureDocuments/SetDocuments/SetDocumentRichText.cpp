/*
 * Converts between the rich-text tree and plain text. Reading walks each top-level block
 * recursively and joins the results with blank lines; writing splits at blank lines and wraps each
 * piece in a paragraph. Only paragraphs with text are ever written, so headings, lists and other
 * node types do not survive a trip through plain text.
 */
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QStringList>

namespace sorvel::SetDocumentRichText {

namespace {

// The result points into `object`, so it must not outlive it; null means the key is absent.
const AnyCodable* member(const AnyCodable::Object& object, const char* key)
{
    const auto found = object.constFind(QLatin1String(key));
    return found == object.cend() ? nullptr : &*found;
}

// A missing key and a value that is not a string both give an empty string, so malformed nodes
// read as empty text.
QString stringMember(const AnyCodable::Object& object, const char* key)
{
    const AnyCodable* value = member(object, key);
    const QString* text = value ? value->asString() : nullptr;
    return text ? *text : QString();
}

const AnyCodable::Array* arrayMember(const AnyCodable::Object& object, const char* key)
{
    const AnyCodable* value = member(object, key);
    return value ? value->asArray() : nullptr;
}

bool trimsItsText(const QString& type)
{
    return type == QLatin1String("paragraph") || type == QLatin1String("heading") ||
           type == QLatin1String("blockquote") || type == QLatin1String("listItem");
}

AnyCodable textNode(const QString& text)
{
    return AnyCodable::object({{QStringLiteral("type"), AnyCodable::string(QStringLiteral("text"))},
                               {QStringLiteral("text"), AnyCodable::string(text)}});
}

AnyCodable paragraph(const QString& text)
{
    return AnyCodable::object({{QStringLiteral("type"), AnyCodable::string(QStringLiteral("paragraph"))},
                               {QStringLiteral("content"), AnyCodable::array({textNode(text)})}});
}

} // namespace

QString plainTextOfNode(const AnyCodable& node)
{
    const AnyCodable::Object* object = node.asObject();
    if (!object)
        return {};
    const QString type = stringMember(*object, "type");
    if (type == QLatin1String("text"))
        return stringMember(*object, "text");
    if (type == QLatin1String("hardBreak"))
        return QStringLiteral("\n");
    // Leaves and nodes of unknown type without children add nothing to the text.
    const AnyCodable::Array* children = arrayMember(*object, "content");
    if (!children || children->isEmpty())
        return {};
    QString joined;
    for (const AnyCodable& child : *children)
        joined += plainTextOfNode(child);
    // Trimming happens after the children are joined, so spaces between text nodes stay: "a " and
    // "b " in a paragraph give "a b".
    return trimsItsText(type) ? text::trimmed(joined) : joined;
}

QString plainTextFromDoc(const AnyCodable::Object& doc)
{
    const AnyCodable::Array* blocks = arrayMember(doc, "content");
    if (!blocks)
        return {};
    QStringList pieces;
    for (const AnyCodable& block : *blocks) {
        // Trimmed again here because `plainTextOfNode` leaves other block types untrimmed.
        const QString piece = text::trimmed(plainTextOfNode(block));
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces.join(QStringLiteral("\n\n"));
}

AnyCodable::Object docFromPlainText(const QString& text)
{
    QString normalised = text;
    // Must come before the split: "a\r\n\r\nb" holds no "\n\n" until its line ends are normalised.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised = text::trimmed(normalised);
    AnyCodable::Array paragraphs;
    if (!normalised.isEmpty()) {
        // A single line feed stays inside its paragraph's text node. Three in a row, as in
        // "a\n\n\nb", split into "a" and "\nb", and the trim below drops the leftover one.
        for (const QString& piece : normalised.split(QStringLiteral("\n\n"))) {
            const QString trimmed = text::trimmed(piece);
            if (!trimmed.isEmpty())
                paragraphs.append(paragraph(trimmed));
        }
    }
    // Empty text still gives a doc, with an empty "content" array.
    return {{QStringLiteral("type"), AnyCodable::string(QStringLiteral("doc"))},
            {QStringLiteral("content"), AnyCodable::array(std::move(paragraphs))}};
}

} // namespace sorvel::SetDocumentRichText
