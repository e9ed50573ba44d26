/*
 * Runs md4c over the UTF-8 form of the input and gathers the text it reports in one Collector,
 * passed to the callbacks as userdata. Entering a block adds the separator it needs, and the text
 * callback appends the content. Leaving blocks and entering or leaving spans adds nothing, which
 * is how markers vanish.
 */
#include "SorvelMarkdown/Plain/MarkdownPlainText.h"

#include "SorvelMarkdown/Inline/HtmlEntities.h"

#include <md4c.h>

namespace sorvel::MarkdownPlainText {

namespace {

struct Collector {
    QString text;
    bool cellOpen = false;

    // Adds no line feed at the very start or after an existing one, so nested blocks such as a
    // list, its item and a paragraph cause a single break.
    void separateBlock()
    {
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text.append(u'\n');
    }
};

QString decodedEntity(const QByteArray& entity)
{
    // "&name;", "&#123;" or "&#x1F;"
    const QByteArray body = entity.mid(1, entity.size() - 2);
    if (body.startsWith('#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates, values past U+10FFFF and numbers that overflow uint all become the
        // replacement character.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t scalar = code;
        return QString::fromUcs4(&scalar, 1);
    }
    if (const auto named = htmlNamedEntity(QLatin1StringView(body)))
        return *named;
    return QString::fromUtf8(entity);
}

int enterBlock(MD_BLOCKTYPE type, void*, void* userdata)
{
    auto& collector = *static_cast<Collector*>(userdata);
    if (type == MD_BLOCK_TH || type == MD_BLOCK_TD) {
        // The first cell of a row gets no space because entering the row cleared cellOpen: cells a
        // and b give "a b".
        if (collector.cellOpen && !collector.text.endsWith(u'\n'))
            collector.text.append(u' ');
        collector.cellOpen = true;
        return 0;
    }
    if (type == MD_BLOCK_TR)
        collector.cellOpen = false;
    if (type != MD_BLOCK_DOC)
        collector.separateBlock();
    return 0;
}

// md4c calls these without a null check, so they must exist; returning nonzero would abort the
// parse.
int leaveBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int enterSpan(MD_SPANTYPE, void*, void*) { return 0; }
int leaveSpan(MD_SPANTYPE, void*, void*) { return 0; }

int text(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* userdata)
{
    auto& collector = *static_cast<Collector*>(userdata);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        collector.text.append(QChar(0xFFFD));
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        collector.text.append(u'\n');
        break;
    case MD_TEXT_ENTITY:
        collector.text.append(decodedEntity(QByteArray(chars, qsizetype(size))));
        break;
    default:
        collector.text.append(QString::fromUtf8(chars, qsizetype(size)));
        break;
    }
    return 0;
}

} // namespace

std::optional<QString> textContent(QStringView markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    Collector collector;
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &collector) != 0)
        return std::nullopt;
    // Code block text ends in its own line feed, so the result may need trimming here.
    while (collector.text.endsWith(u'\n'))
        collector.text.chop(1);
    return collector.text;
}

} // namespace sorvel::MarkdownPlainText
