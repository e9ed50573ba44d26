#pragma once

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

// The narration of a reading task: the manifest the narration cache downloads beside the audio, its
// timed segments, and the lookups playback, page jumps and cited excerpts go through. Times are
// whole milliseconds from the start of the audio; page indices count from 0, page numbers from 1.
namespace sorvel {

// One spoken stretch of text, tied to one page. Its identity is `id`.
struct PlanTaskNarrationSegment {
    QString id{};
    // Breaks ties between equal start times.
    qint64 index = 0;
    QString text{};
    qint64 pageIndex = 0;
    qint64 pageNumber = 0;
    qint64 startMs = 0;
    // Outside the segment.
    qint64 endMs = 0;
    // When not sent: endMs - startMs, or 0 when that is not positive.
    qint64 durationMs = 0;
    // The server's offsets into the source's markdown; only carried.
    std::optional<qint64> markdownOffsetStart{};
    std::optional<qint64> markdownOffsetEnd{};
    // A figure description rather than text of the page.
    std::optional<bool> caption{};

    static PlanTaskNarrationSegment fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskNarrationSegment&) const = default;
};

size_t qHash(const PlanTaskNarrationSegment& segment, size_t seed = 0);

// Every required key must be there with its JSON type, in nested objects and in every element of
// the lists too: one bad segment fails the manifest.
struct PlanTaskNarrationManifest {
    // The narrated document and pages.
    struct Source {
        QString fileHash{};
        std::optional<QString> sourceTitle{};
        QList<qint64> pageIndices{};

        static Source fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Source&) const = default;
    };

    struct Audio {
        QString storagePath{};
        QString format{};
        qint64 sampleRateHz = 0;
        qint64 channels = 0;
        qint64 totalDurationMs = 0;
        std::optional<bool> finalized{};

        static Audio fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Audio&) const = default;
    };

    QString artifactId{};
    QString subjectId{};
    QString taskId{};
    QString specHash{};
    QString title{};
    Source source{};
    Audio audio{};
    std::optional<QString> segmenterVersion{};
    std::optional<qint64> silenceGapMs{};
    // In the order the server sent them.
    QList<PlanTaskNarrationSegment> segments{};
    // The server's text, never parsed.
    QString generatedAt{};

    static PlanTaskNarrationManifest fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskNarrationManifest&) const = default;
};

size_t qHash(const PlanTaskNarrationManifest::Source& source, size_t seed = 0);
size_t qHash(const PlanTaskNarrationManifest::Audio& audio, size_t seed = 0);
size_t qHash(const PlanTaskNarrationManifest& manifest, size_t seed = 0);

// Lookups over a list of segments, taken in the order of their start and then their index (equal
// pairs keep their list order); the caller's list is never reordered. A segment contains the
// positions from its start up to, not including, its end; a negative position counts as 0. Each
// lookup gives a copy of one element, or none.
namespace PlanTaskNarrationSegmentTimeline {

using Position = std::chrono::milliseconds;

// The last segment in the order that contains the position; where segments overlap the later one.
std::optional<PlanTaskNarrationSegment> segmentContaining(const QList<PlanTaskNarrationSegment>& segments,
                                                          Position position);
// The segment to show at a playback position: the one containing it, else the one most recently
// finished, else (before the first words) the first.
std::optional<PlanTaskNarrationSegment> activeSegment(const QList<PlanTaskNarrationSegment>& segments,
                                                      Position position);
// Where the next command goes: after the containing segment, else the first that starts later.
std::optional<PlanTaskNarrationSegment> nextSegment(const QList<PlanTaskNarrationSegment>& segments,
                                                    Position position);
// Where the previous command goes: before the containing segment, else the one most recently
// finished, so that in a gap it replays what was just heard.
std::optional<PlanTaskNarrationSegment> previousSegment(const QList<PlanTaskNarrationSegment>& segments,
                                                        Position position);
std::optional<PlanTaskNarrationSegment> firstSegmentOnPage(const QList<PlanTaskNarrationSegment>& segments,
                                                           qint64 pageIndex);
// Where the narration of a cited excerpt starts, among the segments of the cited pages: the first
// whose text the excerpt holds, else the first on the first page, else the first cited one. A last
// page before the first searches the first page only.
std::optional<PlanTaskNarrationSegment> citationStartSegment(const QList<PlanTaskNarrationSegment>& segments,
                                                             const std::optional<QString>& excerpt,
                                                             qint64 firstPageIndex, qint64 lastPageIndex);

// True when at least 60% of the segment's shingles occur in the excerpt. Shingles are 4 letters,
// marks or digits long, 2 for text at least half ideographic or kana; a segment with fewer than 8
// shingles never matches.
bool segmentTextMatches(const PlanTaskNarrationSegment& segment, const std::optional<QString>& excerpt);
// The distinct runs of `length` consecutive letters, marks and digits (Unicode scalars, not UTF-16
// units) of the lowercased text; spaces and punctuation drop out, so runs cross word boundaries.
QSet<QString> textShingles(QStringView text, qsizetype length);

} // namespace PlanTaskNarrationSegmentTimeline

} // namespace sorvel
