/*
 * Decodes, encodes and hashes narration manifests, and finds the segment that fits a playback
 * position, a page or a cited excerpt. The manifest and its nested records each use one field
 * table for all three jobs, while the segment is written by hand because its duration may have to
 * be derived. The lookups share no state: each sorts pointers into the caller's list, searches
 * that order and hands back a copy. Excerpt matching compares sets of short character runs, so
 * spacing, case and punctuation do not matter.
 */
#include "SorvelDomain/Plan/PlanTaskNarration.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace sorvel {

namespace {

// The length the server left out: end - start, never negative. A difference beyond the 64-bit
// range is clamped rather than wrapped.
qint64 spanBetween(qint64 startMs, qint64 endMs)
{
    // The subtraction overflows only when the operands have opposite signs, so comparing them
    // tells which end of the range was passed. Without overflow, start 1000 and end 3500 give
    // 2500, and start 500 with end 200 gives -300, raised to 0.
    qint64 span = 0;
    if (__builtin_sub_overflow(endMs, startMs, &span))
        return endMs > startMs ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(span, 0);
}

} // namespace

PlanTaskNarrationSegment PlanTaskNarrationSegment::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    PlanTaskNarrationSegment segment{.id = in.required<QString>("id"),
                                     .index = in.required<qint64>("index"),
                                     .text = in.required<QString>("text"),
                                     .pageIndex = in.required<qint64>("pageIndex"),
                                     .pageNumber = in.required<qint64>("pageNumber"),
                                     .startMs = in.required<qint64>("startMs"),
                                     .endMs = in.required<qint64>("endMs"),
                                     .durationMs = 0,
                                     .markdownOffsetStart = in.optional<qint64>("markdownOffsetStart"),
                                     .markdownOffsetEnd = in.optional<qint64>("markdownOffsetEnd"),
                                     .caption = in.optional<bool>("caption")};
    const std::optional<qint64> duration = in.optional<qint64>("durationMs");
    // A duration that was sent is kept as it is, even if it disagrees with the start and end.
    // Since toJson writes the key unconditionally, a record that came without it goes out with the
    // derived value.
    segment.durationMs = duration ? *duration : spanBetween(segment.startMs, segment.endMs);
    return segment;
}

QJsonValue PlanTaskNarrationSegment::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("index", index)
        .set("text", text)
        .set("pageIndex", pageIndex)
        .set("pageNumber", pageNumber)
        .set("startMs", startMs)
        .set("endMs", endMs)
        .set("durationMs", durationMs)
        .setIfPresent("markdownOffsetStart", markdownOffsetStart)
        .setIfPresent("markdownOffsetEnd", markdownOffsetEnd)
        .setIfPresent("caption", caption)
        .value();
}

// Covers the same members as the defaulted ==, so equal segments hash alike.
size_t qHash(const PlanTaskNarrationSegment& s, size_t seed)
{
    return qHashMulti(seed, s.id, s.index, s.text, s.pageIndex, s.pageNumber, s.startMs, s.endMs, s.durationMs,
                      hashOptional(s.markdownOffsetStart), hashOptional(s.markdownOffsetEnd), hashOptional(s.caption));
}

namespace {
// Decoding, encoding and hashing all walk this table. A member without a row would be lost in a
// round trip and ignored by the hash, although the defaulted == would still compare it.
constexpr auto planTaskNarrationManifestSourceFields = json::fields(
    json::required("fileHash", &PlanTaskNarrationManifest::Source::fileHash),
    json::optional("sourceTitle", &PlanTaskNarrationManifest::Source::sourceTitle),
    json::required("pageIndices", &PlanTaskNarrationManifest::Source::pageIndices));
} // namespace

PlanTaskNarrationManifest::Source PlanTaskNarrationManifest::Source::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskNarrationManifestSourceFields, value);
}

QJsonValue PlanTaskNarrationManifest::Source::toJson() const
{
    return json::encodeFields(planTaskNarrationManifestSourceFields, *this);
}

namespace {
constexpr auto planTaskNarrationManifestAudioFields = json::fields(
    json::required("storagePath", &PlanTaskNarrationManifest::Audio::storagePath),
    json::required("format", &PlanTaskNarrationManifest::Audio::format),
    json::required("sampleRateHz", &PlanTaskNarrationManifest::Audio::sampleRateHz),
    json::required("channels", &PlanTaskNarrationManifest::Audio::channels),
    json::required("totalDurationMs", &PlanTaskNarrationManifest::Audio::totalDurationMs),
    json::optional("finalized", &PlanTaskNarrationManifest::Audio::finalized));
} // namespace

PlanTaskNarrationManifest::Audio PlanTaskNarrationManifest::Audio::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskNarrationManifestAudioFields, value);
}

QJsonValue PlanTaskNarrationManifest::Audio::toJson() const
{
    return json::encodeFields(planTaskNarrationManifestAudioFields, *this);
}

namespace {
constexpr auto planTaskNarrationManifestFields = json::fields(
    json::required("artifactId", &PlanTaskNarrationManifest::artifactId),
    json::required("subjectId", &PlanTaskNarrationManifest::subjectId),
    json::required("taskId", &PlanTaskNarrationManifest::taskId),
    json::required("specHash", &PlanTaskNarrationManifest::specHash),
    json::required("title", &PlanTaskNarrationManifest::title),
    json::required("source", &PlanTaskNarrationManifest::source),
    json::required("audio", &PlanTaskNarrationManifest::audio),
    json::optional("segmenterVersion", &PlanTaskNarrationManifest::segmenterVersion),
    json::optional("silenceGapMs", &PlanTaskNarrationManifest::silenceGapMs),
    json::required("segments", &PlanTaskNarrationManifest::segments),
    json::required("generatedAt", &PlanTaskNarrationManifest::generatedAt));
} // namespace

PlanTaskNarrationManifest PlanTaskNarrationManifest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskNarrationManifestFields, value);
}

QJsonValue PlanTaskNarrationManifest::toJson() const
{
    return json::encodeFields(planTaskNarrationManifestFields, *this);
}

size_t qHash(const PlanTaskNarrationManifest::Source& s, size_t seed)
{
    return json::hashFields(planTaskNarrationManifestSourceFields, s, seed);
}

size_t qHash(const PlanTaskNarrationManifest::Audio& a, size_t seed)
{
    return json::hashFields(planTaskNarrationManifestAudioFields, a, seed);
}

size_t qHash(const PlanTaskNarrationManifest& m, size_t seed)
{
    return json::hashFields(planTaskNarrationManifestFields, m, seed);
}

namespace PlanTaskNarrationSegmentTimeline {

namespace {

using Segment = PlanTaskNarrationSegment;
using Segments = QList<Segment>;
// The timeline order: by start, then index; equal pairs stay in list order.
using Ordered = std::vector<const Segment*>;

// The pointers refer to elements of the caller's list and hold only while that list lives
// unchanged, which is why the public lookups return copies. Segments with (start, index) of (500,
// 2), (0, 1) and (0, 0) come out as (0, 0), (0, 1), (500, 2).
Ordered ordered(const Segments& segments)
{
    Ordered order;
    order.reserve(size_t(segments.size()));
    for (const Segment& segment : segments)
        order.push_back(&segment);
    // Stability matters here: with a plain sort, segments equal in start and index could change
    // places and lookups could give varying answers.
    std::stable_sort(order.begin(), order.end(), [](const Segment* a, const Segment* b) {
        return a->startMs != b->startMs ? a->startMs < b->startMs : a->index < b->index;
    });
    return order;
}

qint64 clamped(Position position) { return std::max<qint64>(position.count(), 0); }

bool contains(const Segment& segment, qint64 position)
{
    return segment.startMs <= position && position < segment.endMs;
}

std::optional<Segment> copy(const Segment* segment)
{
    return segment ? std::optional(*segment) : std::nullopt;
}

// Scanning from the back makes the later segment win an overlap: with 0 to 1000 and 800 to 2000,
// position 900 gives the second. A segment whose end is not after its start contains nothing and
// is passed over.
const Segment* containing(const Ordered& order, qint64 position)
{
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (contains(**it, position))
            return *it;
    return nullptr;
}

// An end equal to the position counts as finished, which complements the exclusive end in
// contains: a segment from 0 to 1000 contains 999 and is finished at 1000.
const Segment* lastFinished(const Ordered& order, qint64 position)
{
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->endMs <= position)
            return *it;
    return nullptr;
}

// The place in the order of the first segment that carries the id of `segment`.
size_t placeOfId(const Ordered& order, const Segment& segment)
{
    // Compares ids rather than addresses, so segments sharing an id all resolve to the earliest of
    // them.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->id == segment.id)
            return i;
    return order.size();
}

bool isLetterMarkOrDigit(char32_t scalar)
{
    // The macro turns the scalar's general category into a single bit, tested against the letter,
    // mark and number groups. Keeping marks preserves accents stored as separate combining
    // characters; the number group also takes in signs such as Roman numerals.
    return (U_GET_GC_MASK(UChar32(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Ideographic (not the same as the Han script) or hiragana and katakana.
bool isIdeographicOrKana(char32_t scalar)
{
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_IDEOGRAPHIC) || (scalar >= 0x3040 && scalar <= 0x30FF);
}

// Converting to UCS-4 first joins surrogate pairs, so a character outside the basic plane counts
// once. The UTF-16 length is therefore an upper bound for the reserve.
std::vector<char32_t> lettersMarksAndDigits(QStringView text)
{
    std::vector<char32_t> scalars;
    scalars.reserve(size_t(text.size()));
    for (const char32_t scalar : text.toUcs4())
        if (isLetterMarkOrDigit(scalar))
            scalars.push_back(scalar);
    return scalars;
}

// Eight distinct runs need at least 11 scalars at length 4, or 9 at length 2, which keeps very
// short segments from matching by chance.
constexpr qsizetype leastShingles = 8;
constexpr double matchingShare = 0.6;

} // namespace

std::optional<Segment> segmentContaining(const Segments& segments, Position position)
{
    return copy(containing(ordered(segments), clamped(position)));
}

// Gives none only for an empty list; the early return also protects the front() call at the end.
std::optional<Segment> activeSegment(const Segments& segments, Position position)
{
    if (segments.isEmpty())
        return std::nullopt;
    const Ordered order = ordered(segments);
    const qint64 at = clamped(position);
    if (const Segment* current = containing(order, at))
        return *current;
    if (const Segment* finished = lastFinished(order, at))
        return *finished;
    return *order.front();
}

// With segments 0 to 1000, 1000 to 2000 and 2500 to 3000, position 400 gives the second, 2200 lies
// in the gap and gives the third, and 2600 gives none. Inside a segment the step goes by place in
// the order, not by time, so an overlapping neighbour is not skipped.
std::optional<Segment> nextSegment(const Segments& segments, Position position)
{
    const Ordered order = ordered(segments);
    const qint64 at = clamped(position);
    if (const Segment* current = containing(order, at)) {
        const size_t place = placeOfId(order, *current);
        return place + 1 < order.size() ? copy(order[place + 1]) : std::nullopt;
    }
    for (const Segment* segment : order)
        if (segment->startMs > at)
            return *segment;
    return std::nullopt;
}

// With the same three segments, position 1500 gives the first, 2200 in the gap gives the second,
// and 400 gives none because nothing precedes the first.
std::optional<Segment> previousSegment(const Segments& segments, Position position)
{
    const Ordered order = ordered(segments);
    const qint64 at = clamped(position);
    if (const Segment* current = containing(order, at)) {
        const size_t place = placeOfId(order, *current);
        return place > 0 && place < order.size() ? copy(order[place - 1]) : std::nullopt;
    }
    return copy(lastFinished(order, at));
}

// Goes by timeline order, so the earliest spoken segment of the page is found even if the list
// holds a later one before it.
std::optional<Segment> firstSegmentOnPage(const Segments& segments, qint64 pageIndex)
{
    for (const Segment* segment : ordered(segments))
        if (segment->pageIndex == pageIndex)
            return *segment;
    return std::nullopt;
}

std::optional<Segment> citationStartSegment(const Segments& segments, const std::optional<QString>& excerpt,
                                            qint64 firstPageIndex, qint64 lastPageIndex)
{
    // Pages 4 to 2 become 4 to 4; without this the filter below would reject every segment.
    lastPageIndex = std::max(lastPageIndex, firstPageIndex);
    Ordered candidates = ordered(segments);
    std::erase_if(candidates, [&](const Segment* segment) {
        return segment->pageIndex < firstPageIndex || segment->pageIndex > lastPageIndex;
    });
    if (candidates.empty())
        return std::nullopt;
    for (const Segment* candidate : candidates)
        if (segmentTextMatches(*candidate, excerpt))
            return *candidate;
    for (const Segment* candidate : candidates)
        if (candidate->pageIndex == firstPageIndex)
            return *candidate;
    // Reached when the first cited page has no narration: for pages 3 to 5 with segments on 4 and
    // 5 only, the earliest of those is taken. The emptiness check above keeps front() valid.
    return *candidates.front();
}

bool segmentTextMatches(const Segment& segment, const std::optional<QString>& excerpt)
{
    const std::vector<char32_t> scalars = lettersMarksAndDigits(segment.text);
    const auto ideographic = std::count_if(scalars.begin(), scalars.end(), isIdeographicOrKana);
    // With 10 scalars, 5 ideographic ones give length 2 and 4 give length 4. The segment alone
    // decides, and the excerpt is cut to the same length, since runs of different lengths could
    // never be equal.
    const qsizetype length = 2 * ideographic < qsizetype(scalars.size()) ? 4 : 2;
    const QSet<QString> shingles = textShingles(segment.text, length);
    if (shingles.size() < leastShingles)
        return false;
    // An absent excerpt yields no runs, so nothing is shared and the result is false.
    const QSet<QString> quoted = textShingles(excerpt.value_or(QString()), length);
    qsizetype common = 0;
    for (const QString& shingle : shingles)
        common += quoted.contains(shingle) ? 1 : 0;
    // The share is measured against the segment's runs, so a long excerpt spanning several
    // segments can still match each of them. With 8 runs the threshold is 4.8, so 5 must be
    // shared.
    return double(common) >= matchingShare * double(shingles.size());
}

QSet<QString> textShingles(QStringView text, qsizetype length)
{
    QSet<QString> shingles;
    // A zero length would insert empty strings, and -1 would make fromUcs4 look for a terminator
    // that the buffer does not have.
    if (length <= 0)
        return shingles;
    // Lowercasing comes before the split because it can change the number of scalars.
    const std::vector<char32_t> scalars = lettersMarksAndDigits(text.toString().toLower());
    const qsizetype count = qsizetype(scalars.size());
    // "Go on!" at length 2 becomes "goon" and gives "go", "oo" and "on". Repeated runs collapse in
    // the set: "banana" gives three, not five. Text shorter than the length gives none.
    for (qsizetype start = 0; start + length <= count; ++start)
        shingles.insert(QString::fromUcs4(scalars.data() + start, length));
    return shingles;
}

} // namespace PlanTaskNarrationSegmentTimeline

} // namespace sorvel
