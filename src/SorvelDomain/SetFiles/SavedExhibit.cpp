/*
 * Turns loose values from a PDF's text version into saved exhibits and answers questions about
 * them: their ids, tags, captions and image URLs. SavedExhibit::make passes tags, note and
 * markdown through the rules, while fromJson bypasses them, so the functions that read exhibits
 * compare tags in normalised Unicode form themselves. The identity of an exhibit is derived on
 * demand from its file hash and image id; for tables the image id comes from a hash of the table
 * text. The rules keep no state between calls apart from their compiled regular expressions.
 */
#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

namespace sorvel {

namespace SavedExhibitRules {

namespace {

// Composed form, so an accented letter typed as one character or as letter plus combining mark
// compares equal. It is used for comparing only; kept tags retain their own spelling.
QString canonical(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

bool isIdUnit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_';
}

// Marks a part that sanitising changed (or cut) with a digest of the original, so that two
// originals that sanitise alike ("a/b" and "a_b") still get different ids.
const QRegularExpression& digestSuffix()
{
    static const QRegularExpression re(QStringLiteral("__[0-9a-f]{16}\\z"));
    return re;
}

// Hashes the raw UTF-16 units and keeps 16 hexadecimal digits, the length digestSuffix looks for.
// Change both together.
QString digest(const QString& text)
{
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// `leading` is the part before the "--" separator: it must not itself hold "--" or end in "-",
// or the split point would be ambiguous ("a--b" + "c" against "a" + "b--c").
QString distinctComponent(const QString& text, bool leading)
{
    // "a/b" becomes "a_b__" plus its digest, while a plain "a_b" stays "a_b". A text that already
    // ends like a marked part gets a further digest, so it cannot pass for the marked form of
    // another text.
    const QString safe = sanitizeIdComponent(text);
    // A part that is already safe keeps its form, unless it ends like a digest-marked part.
    bool keep = safe == text && !digestSuffix().match(text).hasMatch();
    // "a--b" is marked as a file hash but kept unchanged as an image id, because only the leading
    // part can blur the separator.
    if (leading && (text.contains(QStringLiteral("--")) || text.endsWith(u'-')))
        keep = false;
    if (keep)
        return safe;
    return safe + QStringLiteral("__") + digest(text);
}

// Collects up to three non-blank lines above, nearest first, then up to three below, and returns
// the first that reads as a caption. A caption three lines above therefore wins over one directly
// below. Callers must pass indices within the list, since they are not checked here.
std::optional<QString> captionAround(const QStringList& lines, qsizetype first, qsizetype last)
{
    constexpr int perSide = 3;
    QStringList candidates;
    for (qsizetype i = first - 1, taken = 0; i >= 0 && taken < perSide; --i) {
        const QString line = text::trimmed(lines[i]);
        if (!line.isEmpty()) {
            candidates.append(line);
            ++taken;
        }
    }
    for (qsizetype i = last + 1, taken = 0; i < lines.size() && taken < perSide; ++i) {
        const QString line = text::trimmed(lines[i]);
        if (!line.isEmpty()) {
            candidates.append(line);
            ++taken;
        }
    }
    for (const QString& candidate : candidates) {
        if (auto caption = cleanedCaption(candidate))
            return caption;
    }
    return std::nullopt;
}

} // namespace

QString sanitizeIdComponent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar unit : text)
        out.append(isIdUnit(unit.unicode()) ? unit : QChar(u'_'));
    // all_of is also true for empty text, which stays empty here and is caught by the next check.
    // ".." becomes "__".
    if (std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c == u'.'; }))
        out = QString(out.size(), u'_');
    if (out.isEmpty())
        return QStringLiteral("_");
    return out;
}

// The result depends on the argument order: the file hash is the leading part and follows the
// stricter rule.
QString documentId(const QString& fileHash, const QString& imageId)
{
    const QString id = distinctComponent(fileHash, true) + QStringLiteral("--") + distinctComponent(imageId, false);
    if (id.size() <= maxDocumentIdLength)
        return id;
    // A plain cut would let ids that share their first 900 characters collide.
    const QString marker = QStringLiteral("__") + digest(fileHash + QChar(0) + imageId);
    return id.left(maxDocumentIdLength - marker.size()) + marker;
}

QString limitedText(const QString& text, qsizetype limit) { return text::prefixUtf16(text, limit); }

std::optional<QString> normalizedTag(const QString& tag)
{
    const QString lowered = text::collapsedWhitespace(text::trimmed(tag)).toLower();
    // Trimmed again because the cut can fall just after a space: 31 letters, a space and another
    // word leave only the 31 letters.
    const QString cut = text::trimmed(limitedText(lowered, maxTagLength));
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

QStringList normalizedTags(const QStringList& tags)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& tag : tags) {
        // Counts kept tags, so blanks and duplicates do not use up one of the eight places. The
        // first spelling of a duplicate is the one kept.
        if (out.size() >= maxTags)
            break;
        const auto normalized = normalizedTag(tag);
        if (!normalized || seen.contains(canonical(*normalized)))
            continue;
        seen.insert(canonical(*normalized));
        out.append(*normalized);
    }
    return out;
}

std::optional<QString> normalizedNote(const std::optional<QString>& note)
{
    if (!note)
        return std::nullopt;
    // The inner trim comes first so that leading whitespace does not count towards the limit; the
    // outer one removes whitespace the cut left at the end.
    const QString kept = text::trimmed(limitedText(text::trimmed(*note), maxNoteLength));
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

std::pair<std::optional<QString>, bool> truncatedMarkdown(const std::optional<QString>& markdown)
{
    if (!markdown)
        return {std::nullopt, false};
    if (markdown->size() <= maxMarkdownLength)
        return {markdown, false};
    // The search starts at index 20000 and runs backwards, so a line feed exactly there still lets
    // the full 20000 units through. Cutting at a line feed keeps whole lines. Text whose first
    // line is already too long becomes an empty string with the flag set, not nullopt.
    const qsizetype lineFeed = markdown->lastIndexOf(QChar(u'\n'), maxMarkdownLength);
    return {lineFeed < 0 ? QString() : markdown->left(lineFeed), true};
}

QStringList allTags(const QList<SavedExhibit>& exhibits)
{
    QStringList tags;
    QSet<QString> seen;
    for (const SavedExhibit& exhibit : exhibits) {
        for (const QString& tag : exhibit.tags) {
            if (seen.contains(canonical(tag)))
                continue;
            seen.insert(canonical(tag));
            tags.append(tag);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves tags that the collator treats as equal in the order they were first
    // met.
    std::stable_sort(tags.begin(), tags.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return tags;
}

QList<SavedExhibit> exhibitsMatchingTags(const QList<SavedExhibit>& exhibits, const QSet<QString>& selectedTags)
{
    if (selectedTags.isEmpty())
        return exhibits;
    // Both sides are brought to composed form, but case still counts: a selected "Profit" does not
    // match a stored "profit".
    QSet<QString> selected;
    for (const QString& tag : selectedTags)
        selected.insert(canonical(tag));
    QList<SavedExhibit> out;
    for (const SavedExhibit& exhibit : exhibits) {
        if (std::any_of(exhibit.tags.cbegin(), exhibit.tags.cend(),
                        [&](const QString& tag) { return selected.contains(canonical(tag)); }))
            out.append(exhibit);
    }
    return out;
}

// Tries a cached URL that is still valid, then the exhibit's own hint, then the cached URL even if
// it has expired or has no known expiry. Returns nullopt only when there is no cached URL and no
// usable hint.
std::optional<QString> resolvedImageURL(const SavedExhibit& exhibit, const std::optional<QMap<QString, QString>>& cachedUrls,
                                        std::optional<qint64> cachedUrlsExpireAtMs, qint64 nowMs)
{
    std::optional<QString> cached;
    if (cachedUrls) {
        const auto it = cachedUrls->constFind(exhibit.imageId);
        if (it != cachedUrls->cend())
            cached = *it;
    }
    if (cached && cachedUrlsExpireAtMs && nowMs < *cachedUrlsExpireAtMs)
        return cached;
    // The hint must outlive now by more than the margin of 300000 ms: one that expires at 1000000
    // is used up to 699999.
    if (exhibit.urlHint && nowMs + urlHintMarginMs < exhibit.urlHint->expiresAt)
        return exhibit.urlHint->url;
    return cached;
}

QString shortHash(const QString& text) { return QString::asprintf("%08x", text::fnv1a32Utf16(text)); }

// Removes markdown escapes and evens out whitespace, so that two renderings of a table that differ
// only in these get the same hash. Changing this changes the ids of tables saved earlier.
QString normalizedTableText(const QString& text)
{
    auto isAsciiPunctuation = [](char16_t c) {
        return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    };
    QString unescaped;
    unescaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1].unicode())) {
            unescaped.append(text[i + 1]);
            // Skips the character just taken, so the second of two backslashes does not start
            // another escape.
            ++i;
            continue;
        }
        unescaped.append(text[i]);
    }
    return text::trimmed(text::collapsedWhitespace(unescaped));
}

QString tableExhibitId(const QString& tableMarkdown, qint64 pageNumber)
{
    // Page 0 or below counts as 1, as in SavedExhibit::make, so the id and the stored page number
    // agree.
    return QStringLiteral("tbl-%1-p%2").arg(shortHash(normalizedTableText(tableMarkdown))).arg(std::max<qint64>(pageNumber, 1));
}

QString markdownImageAltText(const QString& markdown, const QString& imageReference)
{
    if (markdown.isEmpty() || imageReference.isEmpty())
        return {};
    // Group 1 is the alt text and group 2 the target, which ends at whitespace or ")"; a quoted
    // title may follow it.
    static const QRegularExpression image(QStringLiteral(R"re(!\[([^\]]*)\]\(([^)\s]+)(?:\s+"[^"]*")?\))re"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    auto matches = image.globalMatch(markdown);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (text::canonicallyEqual(match.capturedView(2), imageReference))
            return match.captured(1);
    }
    return {};
}

std::optional<QString> cleanedCaption(const QString& line)
{
    static const QRegularExpression start(
        QStringLiteral(R"re(^\s*(?:[#>*_\s]*)(exhibit|figure|table|chart)\s+\d+)re"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inlineImage(QStringLiteral(R"re(!\[[^\]]*\]\([^)]*\))re"));
    static const QRegularExpression escape(QStringLiteral(R"re(\\(?=[$_*#\[\]]))re"));
    static const QRegularExpression marks(QStringLiteral(R"re([*_#>|])re"));
    // Tested on the raw line, which is why the pattern allows leading heading, quote and emphasis
    // marks. "**Figure 3:** Sales" passes and ends up as "Figure 3: Sales".
    if (!start.match(line).hasMatch())
        return std::nullopt;
    QString caption = line;
    caption.remove(inlineImage);
    // Must run before the marks are removed: in "\*" the backslash is recognised by the star after
    // it, and would be left behind if the star went first.
    caption.remove(escape);
    caption.remove(marks);
    caption = text::trimmed(text::collapsedWhitespace(caption));
    if (caption.isEmpty())
        return std::nullopt;
    return limitedText(caption, maxCaptionLength);
}

std::optional<QString> captionNearLines(const QStringList& lines, qsizetype firstLine, qsizetype lastLine)
{
    // Rejects an empty list and reversed or outside ranges, because captionAround indexes the
    // lines unchecked.
    if (firstLine < 0 || firstLine >= lines.size() || lastLine < firstLine || lastLine >= lines.size())
        return std::nullopt;
    return captionAround(lines, firstLine, lastLine);
}

std::optional<QString> captionForMarkdownImage(const QString& markdown, const QString& imageReference)
{
    if (markdown.isEmpty() || imageReference.isEmpty())
        return std::nullopt;
    const QStringList lines = markdown.split(QChar(u'\n'));
    const QString link = QStringLiteral("](") + imageReference + QStringLiteral(")");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first line that links to the image is considered; if no caption is near it, the
        // result is nullopt.
        if (lines[i].contains(link))
            return captionAround(lines, i, i);
    }
    return std::nullopt;
}

} // namespace SavedExhibitRules

namespace {
constexpr auto savedExhibitURLHintFields = json::fields(
    json::required("url", &SavedExhibitURLHint::url),
    json::required("expiresAt", &SavedExhibitURLHint::expiresAt));
} // namespace

SavedExhibitURLHint SavedExhibitURLHint::fromJson(const QJsonValue& value)
{
    return json::decodeFields(savedExhibitURLHintFields, value);
}

QJsonValue SavedExhibitURLHint::toJson() const
{
    return json::encodeFields(savedExhibitURLHintFields, *this);
}

SavedExhibit SavedExhibit::make(SavedExhibitKind kind, QString flashcardSetId, QString fileHash, QString imageId,
                                qint64 pageNumber, QString altText, std::optional<QString> caption, QString fileName,
                                qint64 savedAtMs, std::optional<SavedExhibitURLHint> urlHint, const QStringList& tags,
                                const std::optional<QString>& note, const std::optional<QString>& contentMarkdown,
                                bool truncated)
{
    // Run for either kind, but the result is used only for markdown exhibits below.
    const auto [markdown, cut] = SavedExhibitRules::truncatedMarkdown(contentMarkdown);
    const bool isMarkdown = kind == SavedExhibitKind::markdown;
    SavedExhibit exhibit;
    exhibit.v = 1;
    exhibit.kind = kind;
    exhibit.flashcardSetId = std::move(flashcardSetId);
    exhibit.fileHash = std::move(fileHash);
    exhibit.imageId = std::move(imageId);
    exhibit.pageNumber = std::max<qint64>(pageNumber, 1);
    exhibit.altText = std::move(altText);
    exhibit.caption = caption && !caption->isEmpty() ? std::move(caption) : std::nullopt;
    exhibit.fileName = std::move(fileName);
    exhibit.savedAtMs = savedAtMs;
    exhibit.urlHint = std::move(urlHint);
    exhibit.tags = SavedExhibitRules::normalizedTags(tags);
    exhibit.note = SavedExhibitRules::normalizedNote(note);
    exhibit.contentMarkdown = isMarkdown ? markdown : std::nullopt;
    // Stays true when the caller had already shortened the text, even if no further cut was needed
    // here.
    exhibit.truncated = isMarkdown && (truncated || cut);
    return exhibit;
}

// The set id and page number take no part, so the same image of the same file has one id in
// whichever set it is saved.
QString SavedExhibit::id() const { return SavedExhibitRules::documentId(fileHash, imageId); }

namespace {
// These keys are the stored format; renaming a member is harmless, but renaming a key changes what
// fromJson looks for in existing data.
constexpr auto savedExhibitFields = json::fields(
    json::required("v", &SavedExhibit::v),
    json::required("kind", &SavedExhibit::kind),
    json::required("flashcardSetId", &SavedExhibit::flashcardSetId),
    json::required("fileHash", &SavedExhibit::fileHash),
    json::required("imageId", &SavedExhibit::imageId),
    json::required("pageNumber", &SavedExhibit::pageNumber),
    json::required("altText", &SavedExhibit::altText),
    json::optional("caption", &SavedExhibit::caption),
    json::required("fileName", &SavedExhibit::fileName),
    json::required("savedAtMs", &SavedExhibit::savedAtMs),
    json::optional("urlHint", &SavedExhibit::urlHint),
    json::required("tags", &SavedExhibit::tags),
    json::optional("note", &SavedExhibit::note),
    json::optional("contentMarkdown", &SavedExhibit::contentMarkdown),
    json::required("truncated", &SavedExhibit::truncated));
} // namespace

SavedExhibit SavedExhibit::fromJson(const QJsonValue& value)
{
    return json::decodeFields(savedExhibitFields, value);
}

QJsonValue SavedExhibit::toJson() const
{
    return json::encodeFields(savedExhibitFields, *this);
}

} // namespace sorvel
