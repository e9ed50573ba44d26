#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace sorvel {

enum class SavedExhibitKind { image, markdown };
SORVEL_ENUM_STRINGS(SavedExhibitKind, {SavedExhibitKind::image, "image"}, {SavedExhibitKind::markdown, "markdown"})

// A signed image URL kept with an exhibit.
struct SavedExhibitURLHint {
    QString url;
    // Milliseconds since 1970-01-01 UTC.
    qint64 expiresAt = 0;

    static SavedExhibitURLHint fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SavedExhibitURLHint&) const = default;
};

// A figure, chart or table the learner kept from the text version of an uploaded PDF.
struct SavedExhibit {
    qint64 v = 1;
    SavedExhibitKind kind = SavedExhibitKind::image;
    QString flashcardSetId;
    QString fileHash;
    // For an image, the link target the file's markdown uses; for a table, `tableExhibitId`.
    QString imageId;
    qint64 pageNumber = 1;
    QString altText;
    std::optional<QString> caption;
    QString fileName;
    qint64 savedAtMs = 0;
    std::optional<SavedExhibitURLHint> urlHint;
    QStringList tags;
    std::optional<QString> note;
    std::optional<QString> contentMarkdown;
    bool truncated = false;

    // Builds a normalised exhibit from loose values: tags, note and markdown are normalised and
    // limited, an image exhibit carries no markdown, pages below 1 become 1.
    static SavedExhibit make(SavedExhibitKind kind, QString flashcardSetId, QString fileHash, QString imageId,
                             qint64 pageNumber, QString altText, std::optional<QString> caption, QString fileName,
                             qint64 savedAtMs, std::optional<SavedExhibitURLHint> urlHint, const QStringList& tags,
                             const std::optional<QString>& note, const std::optional<QString>& contentMarkdown,
                             bool truncated);

    // The identity: the document id of its file and image.
    QString id() const;

    // Decoding takes the values as they are; only `make` normalises.
    static SavedExhibit fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SavedExhibit&) const = default;
};

// Rules of saved exhibits. Lengths count UTF-16 code units and never split a surrogate pair.
namespace SavedExhibitRules {

inline constexpr qint64 urlHintMarginMs = 300000;
inline constexpr qsizetype maxTags = 8;
inline constexpr qsizetype maxTagLength = 32;
inline constexpr qsizetype maxNoteLength = 500;
inline constexpr qsizetype maxMarkdownLength = 20000;
inline constexpr qsizetype maxDocumentIdLength = 900;
inline constexpr qsizetype maxCaptionLength = 240;

// The document id of an exhibit: both parts made id-safe and joined with "--", at most 900
// characters of ASCII letters, digits, "-", "." and "_". Two different (file hash, image id)
// pairs never share a document id.
QString documentId(const QString& fileHash, const QString& imageId);
// Keeps ASCII letters, digits, "-", "." and "_", puts "_" for every other UTF-16 unit; dots-only
// text becomes underscores; never empty.
QString sanitizeIdComponent(const QString& text);

std::optional<QString> normalizedTag(const QString& tag);
QStringList normalizedTags(const QStringList& tags);
std::optional<QString> normalizedNote(const std::optional<QString>& note);
QString limitedText(const QString& text, qsizetype limit);
// The kept markdown and whether it was cut (at the last line feed within the limit).
std::pair<std::optional<QString>, bool> truncatedMarkdown(const std::optional<QString>& markdown);

// Distinct tags of all exhibits, sorted case-insensitively in the user's locale.
QStringList allTags(const QList<SavedExhibit>& exhibits);
// Exhibits carrying at least one selected tag, in input order; all of them for no selection.
QList<SavedExhibit> exhibitsMatchingTags(const QList<SavedExhibit>& exhibits, const QSet<QString>& selectedTags);
std::optional<QString> resolvedImageURL(const SavedExhibit& exhibit, const std::optional<QMap<QString, QString>>& cachedUrls,
                                        std::optional<qint64> cachedUrlsExpireAtMs, qint64 nowMs);

// "tbl-<shortHash of the normalised table text>-p<page>"; the same table on the same page always
// gets the same id.
QString tableExhibitId(const QString& tableMarkdown, qint64 pageNumber);
// 32-bit FNV-1a over the UTF-16 units, as 8 lowercase hexadecimal digits.
QString shortHash(const QString& text);
QString normalizedTableText(const QString& text);

QString markdownImageAltText(const QString& markdown, const QString& imageReference);
std::optional<QString> captionForMarkdownImage(const QString& markdown, const QString& imageReference);
// The caption near lines [firstLine, lastLine] of a page split into its lines.
std::optional<QString> captionNearLines(const QStringList& lines, qsizetype firstLine, qsizetype lastLine);
// A caption line starts with exhibit, figure, table or chart and a number; marks are removed.
std::optional<QString> cleanedCaption(const QString& line);

} // namespace SavedExhibitRules

} // namespace sorvel
