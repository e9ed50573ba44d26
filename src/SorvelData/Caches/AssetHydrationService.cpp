/*
 * Rewrites the src values of media elements in card HTML into signed URLs, and can request those
 * URLs ahead of display. Both entry points, hydrate() and prewarm(), take the same path: the
 * references are extracted by pattern, resolved to storage paths through a content hash or the
 * set's manifests, and handed to the URL signer in one call. Failures other than cancellation
 * leave the markup unsigned rather than reaching the caller. The object's members are not changed
 * after construction.
 */
#include "SorvelData/Caches/AssetHydrationService.h"

#include "SorvelDomain/Foundation/HtmlText.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace sorvel {

namespace {

// Group 1 is the tag, group 2 the opening quote and group 3 the value; extractMediaReferences()
// relies on these numbers. The closing \2 demands the same quote, so the other kind may occur
// inside the value, and an unquoted src is not matched.
const QRegularExpression& mediaElementPattern()
{
    // (*ANY): "." stops at every kind of line break, so a value spanning lines is not found.
    static const QRegularExpression pattern(QStringLiteral("(*ANY)<(img|audio|video|source)\\b[^>]*?\\bsrc=([\"'])(.*?)\\2"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Unanchored, so the hash is found anywhere in a reference, for example between a folder and an
// extension.
const QRegularExpression& contentHashPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[a-f0-9]{64}"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The first piece of the text split at `separator` with empty pieces dropped; the text itself
// when every piece is empty. Found in place: every reference of every card goes through here.
QString firstPiece(const QString& text, QChar separator)
{
    // For "#a#b" split at '#', the empty piece before the first separator is skipped and "a" is
    // returned.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            return start == 0 ? text : text.sliced(start);
        if (end > start)
            return text.sliced(start, end - start);
        start = end + 1;
    }
    return text;
}

// The last piece, likewise.
QString lastPiece(const QString& text, QChar separator)
{
    // Walks backwards past trailing separators: "a/b/" first gives an empty piece at the end, then
    // "b". The end > 0 condition also keeps end - 1 from becoming -1, which lastIndexOf() would
    // read as the last character.
    for (qsizetype end = text.size(); end > 0;) {
        const qsizetype start = text.lastIndexOf(separator, end - 1) + 1;
        if (start < end)
            return start == 0 && end == text.size() ? text : text.sliced(start, end - start);
        end = start - 1;
    }
    return text;
}

// An unknown kind shares the images folder, so a hashed reference always gets some folder.
QString kindFolder(AssetHydrationService::MediaKind kind)
{
    switch (kind) {
    case AssetHydrationService::MediaKind::audio: return QStringLiteral("audio");
    case AssetHydrationService::MediaKind::video: return QStringLiteral("video");
    case AssetHydrationService::MediaKind::image:
    case AssetHydrationService::MediaKind::unknown: break;
    }
    return QStringLiteral("images");
}

} // namespace

// The signer is dereferenced without a test in hydrate() and prewarm(), so it must not be null.
AssetHydrationService::AssetHydrationService(QString setId, RestService rest, FlashcardSetManifestsStore manifestsStore,
                                             std::shared_ptr<const AssetUrlSigner> urlSigner)
    : setId_(std::move(setId)), rest_(std::move(rest)), manifestsStore_(std::move(manifestsStore)), urlSigner_(std::move(urlSigner))
{
}

// Turns "/media/a%20b.png?x=1#f" into "media/a b.png". Only one leading slash is dropped, and
// decoding comes last so that an encoded '#' or '?' in a file name is not taken for a delimiter.
// Text that cannot be decoded is kept as it is.
QString AssetHydrationService::normalizeReference(const QString& reference)
{
    QString normalized = reference.startsWith(QLatin1Char('/')) ? reference.mid(1) : reference;
    normalized = firstPiece(normalized, QLatin1Char('#'));
    normalized = firstPiece(normalized, QLatin1Char('?'));
    return text::percentDecoded(normalized).value_or(normalized);
}

// "media/clip.MP4?x=1" is reduced to "clip.MP4?x=1", then "clip.MP4", then "mp4", which gives
// video. A name without a dot is looked up whole.
AssetHydrationService::MediaKind AssetHydrationService::mediaKindFromExtension(const QString& path)
{
    // A name of dots alone has no extension; its last piece is itself, which names no kind either.
    const QString extension = lastPiece(firstPiece(lastPiece(path, u'/'), u'?'), u'.').toLower();
    static const QHash<QString, MediaKind> kinds{
        {QStringLiteral("png"), MediaKind::image}, {QStringLiteral("jpg"), MediaKind::image},
        {QStringLiteral("jpeg"), MediaKind::image}, {QStringLiteral("gif"), MediaKind::image},
        {QStringLiteral("webp"), MediaKind::image}, {QStringLiteral("svg"), MediaKind::image},
        {QStringLiteral("mp3"), MediaKind::audio}, {QStringLiteral("m4a"), MediaKind::audio},
        {QStringLiteral("wav"), MediaKind::audio}, {QStringLiteral("ogg"), MediaKind::audio},
        {QStringLiteral("flac"), MediaKind::audio}, {QStringLiteral("aac"), MediaKind::audio},
        {QStringLiteral("mp4"), MediaKind::video}, {QStringLiteral("m4v"), MediaKind::video},
        {QStringLiteral("mov"), MediaKind::video}, {QStringLiteral("webm"), MediaKind::video},
    };
    return kinds.value(extension, MediaKind::unknown);
}

// The full path comes before the bare file name: "media/a.png" gives "media/a.png" and "a.png",
// while "a.png" gives a single key.
QStringList AssetHydrationService::manifestLookupKeys(const QString& reference)
{
    const QString normalized = normalizeReference(reference);
    const QString last = lastPiece(normalized, u'/');
    QStringList keys;
    if (!normalized.isEmpty())
        keys.append(normalized);
    if (!last.isEmpty() && last != normalized)
        keys.append(last);
    return keys;
}

std::optional<QString> AssetHydrationService::findInManifest(const FlashcardSetManifests::Manifest& manifest, const QStringList& keys)
{
    // Groups are the outer loop, so a match on the file name in an earlier group wins over a match
    // on the full path in a later one. Only the key is lowercased, so a manifest entry containing
    // capitals is found by its exact spelling alone.
    for (const QMap<QString, QString>& group : manifest) {
        for (const QString& key : keys) {
            if (const auto found = group.constFind(key); found != group.cend())
                return *found;
            if (const auto found = group.constFind(key.toLower()); found != group.cend())
                return *found;
        }
    }
    return std::nullopt;
}

// References come back in document order without overlapping, which the copying in hydrate()
// depends on. Each position is an offset into the very string passed in.
QList<AssetHydrationService::SrcRef> AssetHydrationService::extractMediaReferences(const QString& html)
{
    QList<SrcRef> references;
    if (!mediaElementPattern().isValid())
        return references;
    auto matches = mediaElementPattern().globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        SrcRef reference;
        reference.raw = match.captured(3);
        reference.position = match.capturedStart(3);
        reference.normalized = normalizeReference(reference.raw);
        const QString tag = match.captured(1).toLower();
        // A source element does not tell its kind by its tag, so the extension decides.
        reference.kind = tag == QStringLiteral("img")     ? MediaKind::image
            : tag == QStringLiteral("audio")               ? MediaKind::audio
            : tag == QStringLiteral("video")               ? MediaKind::video
                                                           : mediaKindFromExtension(reference.normalized);
        reference.hasHash = contentHashPattern().match(reference.normalized).hasMatch();
        const QString lower = reference.normalized.toLower();
        reference.isRemote = lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://"))
            || lower.startsWith(QStringLiteral("data:"));
        references.append(std::move(reference));
    }
    return references;
}

QList<std::pair<QString, QString>> AssetHydrationService::resolveStoragePaths(const QList<SrcRef>& references) const
{
    std::optional<FlashcardSetManifests> manifests;
    // The manifests are loaded at most once per call, and not at all when every reference carries
    // a hash.
    if (std::any_of(references.begin(), references.end(), [](const SrcRef& reference) { return !reference.hasHash; })) {
        try {
            manifests = manifestsStore_.loadManifests(setId_);
        } catch (const CancellationError&) {
            // Rethrown ahead of the general handler so that a cancelled task stops instead of
            // carrying on without manifests.
            throw;
        } catch (const std::exception&) {
            // No manifests: references without a hash stay as written.
        }
    }

    QList<std::pair<QString, QString>> pairs;
    for (const SrcRef& reference : references) {
        std::optional<QString> path;
        if (reference.isRemote) {
            continue;
        } else if (reference.hasHash) {
            // The second pass can decode or cut further, so the hash is searched for again; if it
            // is gone, the normalized text itself serves as the path.
            const QString twice = normalizeReference(reference.normalized);
            if (twice.startsWith(QStringLiteral("media/"), Qt::CaseInsensitive)) {
                path = twice;
            } else {
                const auto hash = contentHashPattern().match(twice);
                // The canonical path drops the original folders and extension: a hash followed by
                // ".mp3" in an audio element becomes "media/audio/" plus the lowercased hash.
                path = hash.hasMatch() ? QStringLiteral("media/") + kindFolder(reference.kind) + QLatin1Char('/') + hash.captured(0).toLower()
                                       : twice;
            }
        } else if (manifests) {
            const QStringList keys = manifestLookupKeys(reference.normalized);
            switch (reference.kind) {
            case MediaKind::image: path = findInManifest(manifests->image, keys); break;
            case MediaKind::audio: path = findInManifest(manifests->audio, keys); break;
            case MediaKind::video: path = findInManifest(manifests->video, keys); break;
            // With no kind to go by, the image, audio and video manifests are tried in that order
            // and the first match is taken.
            case MediaKind::unknown:
                path = findInManifest(manifests->image, keys);
                if (!path)
                    path = findInManifest(manifests->audio, keys);
                if (!path)
                    path = findInManifest(manifests->video, keys);
                break;
            }
        }
        // The pair keeps the raw attribute text, since hydrate() looks paths up by it. Unresolved
        // references yield no pair, and repeated ones yield several.
        if (path && !path->isEmpty())
            pairs.append({reference.raw, *path});
    }
    return pairs;
}

// The URL lands between quotes already present in the markup, so it has to be escaped for HTML
// first.
QString AssetHydrationService::escapedAttributeValue(const QString& value)
{
    return text::escapedHtml(value);
}

QString AssetHydrationService::hydrate(const QString& html) const
{
    // Every later offset refers to the trimmed text, which is also what each fallback returns.
    const QString trimmed = text::trimmed(html);
    if (trimmed.isEmpty())
        return {};
    const QList<SrcRef> references = extractMediaReferences(trimmed);
    if (references.isEmpty())
        return trimmed;

    // A raw value met twice keeps its later storage path.
    QHash<QString, QString> pathOfRaw;
    // Distinct paths in order of first appearance, so the signer gets each one once.
    QList<QString> paths;
    QSet<QString> seen;
    for (const auto& [raw, path] : resolveStoragePaths(references)) {
        pathOfRaw.insert(raw, path);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    if (paths.isEmpty())
        return trimmed;

    QMap<QString, QString> signedUrls;
    try {
        signedUrls = urlSigner_->signedURLs(setId_, paths, rest_, signedUrlLifetime);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return trimmed;
    }
    if (signedUrls.isEmpty())
        return trimmed;

    // Only the attribute values found above change, so text that merely equals a reference stays.
    QString hydrated;
    hydrated.reserve(trimmed.size());
    qsizetype copied = 0;
    for (const SrcRef& reference : references) {
        const auto path = pathOfRaw.constFind(reference.raw);
        if (path == pathOfRaw.cend())
            continue;
        // The lookup uses the normalized path; when the signer returned no URL under that key, the
        // reference stays as written.
        const auto url = signedUrls.constFind(normalizeReference(*path));
        if (url == signedUrls.cend())
            continue;
        // For <img src="a.png"> the value starts at 10 and is 5 long: characters 0 to 9 are
        // copied, the URL is added, and copying resumes at 15. A skipped reference leaves copied
        // alone, so its text goes out with the next piece.
        hydrated += QStringView(trimmed).mid(copied, reference.position - copied);
        hydrated += escapedAttributeValue(*url);
        copied = reference.position + reference.raw.size();
    }
    hydrated += QStringView(trimmed).mid(copied);
    return hydrated;
}

// Joins all the cards so that one manifest load and one signing call serve them together.
void AssetHydrationService::prewarm(const QList<QString>& htmls) const
{
    const QList<SrcRef> references = extractMediaReferences(QStringList(htmls).join(QLatin1Char('\n')));
    if (references.isEmpty())
        return;
    QList<QString> paths;
    QSet<QString> seen;
    for (const auto& [raw, path] : resolveStoragePaths(references)) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        paths.append(path);
        // Tested after the append, so paths beyond the limit are left for hydrate() to sign.
        if (paths.size() == prewarmPathLimit)
            break;
    }
    if (paths.isEmpty())
        return;
    try {
        // The returned URLs are discarded here, so any gain rests on the signer remembering them.
        // The set, service and lifetime match those in hydrate().
        urlSigner_->signedURLs(setId_, paths, rest_, signedUrlLifetime);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Prewarming is best effort; hydrate() signs what is missing later.
    }
}

} // namespace sorvel
