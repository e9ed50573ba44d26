/*
 * Covers the narration manifest's JSON form and the timeline lookups that tie its segments to a
 * playback position, a page or a cited excerpt. Decoding is strict, but a missing segment duration
 * is filled in from the start and end times. Lookups order the segments by start time without
 * touching the caller's list. A citation is placed by comparing short runs of characters, called
 * shingles, of the excerpt and the segment's text, and falls back to page order when nothing
 * matches.
 */
#include "SorvelDomain/Plan/PlanTaskNarration.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
namespace Timeline = PlanTaskNarrationSegmentTimeline;

namespace {

using Segment = PlanTaskNarrationSegment;

// The page number is kept one above the page index, and the duration is the plain difference, so
// callers must pass times whose difference fits in 64 bits.
Segment segment(QString id, qint64 startMs, qint64 endMs, qint64 index = 0, qint64 pageIndex = 0, QString text = {})
{
    return {.id = std::move(id), .index = index, .text = std::move(text), .pageIndex = pageIndex,
            .pageNumber = pageIndex + 1, .startMs = startMs, .endMs = endMs, .durationMs = endMs - startMs};
}

// `count` consecutive scalars from `first`.
QString extension(char32_t first, int count)
{
    // The characters are collected as 32-bit scalars because those above U+FFFF do not fit in one
    // UTF-16 unit; the conversion to QString turns them into surrogate pairs.
    std::u32string scalars;
    for (int i = 0; i < count; ++i)
        scalars.push_back(first + char32_t(i));
    return QString::fromUcs4(scalars.data(), qsizetype(scalars.size()));
}

// Turning a miss into the word "none" lets the tables state hits and misses as plain text, so no
// test segment may use that as its id.
QString idOf(const std::optional<Segment>& found)
{
    return found ? found->id : QStringLiteral("none");
}

// These are the required keys without braces or a duration, so that a test can add to them.
const QByteArray segmentKeys = R"("endMs":2500,"id":"s1","index":0,"pageIndex":0,"pageNumber":1,"startMs":1000,"text":"Hi")";

// With keys sorted as they are written.
QByteArray segmentWith(const QByteArray& extra)
{
    // Parsing and writing again sorts the keys, so `extra` may list them in any order. A key given
    // again in `extra` replaces the base value, as the failing rows with a null text or a quoted
    // start time rely on.
    return json::toCompactJson(json::parseOrThrow("{" + segmentKeys + (extra.isEmpty() ? "" : "," + extra) + "}"));
}

// A segment from `startMs` to `endMs`, with the duration key when one is given.
QByteArray segmentAt(qint64 startMs, qint64 endMs, std::optional<qint64> durationMs = {})
{
    // The optional duration comes first because the keys are spelled out in sorted order; the
    // result therefore serves as input and as expected output.
    const QByteArray duration = durationMs ? R"("durationMs":)" + QByteArray::number(*durationMs) + "," : "";
    return "{" + duration + R"("endMs":)" + QByteArray::number(endMs)
        + R"(,"id":"s1","index":0,"pageIndex":0,"pageNumber":1,"startMs":)" + QByteArray::number(startMs)
        + R"(,"text":"Hi"})";
}

// `extra` is placed before the segments key, so it must end with a comma when it is not empty.
// Without it the keys are already sorted, and the text can be compared directly with what is
// written.
QByteArray manifestWith(const QByteArray& segments, const QByteArray& extra = {})
{
    return R"({"artifactId":"n1","audio":{"channels":1,"format":"wav","sampleRateHz":24000,"storagePath":"p/a.wav",)"
           R"("totalDurationMs":9000},"generatedAt":"g",)" + extra + R"("segments":)" + segments
        + R"(,"source":{"fileHash":"f","pageIndices":[0,1]},"specHash":"h","subjectId":"s","taskId":"t","title":"T"})";
}

} // namespace

TEST(PlanTaskNarrationSegment, ReadsStrictlyAndFillsInTheDuration)
{
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    // The base segment runs from 1000 to 2500, which gives 1500 when the duration is absent or
    // null. A sent 1600 stays, although the times disagree. An end of 1 before a start of 1000
    // would give -999 and is held at 0.
    const struct {
        QByteArray json;
        QByteArray written;
    } cases[] = {
        {segmentWith(""), segmentWith(R"("durationMs":1500)")},
        {segmentWith(R"("durationMs":null)"), segmentWith(R"("durationMs":1500)")},
        // A sent duration is used as sent.
        {segmentWith(R"("durationMs":1600)"), segmentWith(R"("durationMs":1600)")},
        {segmentWith(R"("caption":false,"markdownOffsetEnd":9,"markdownOffsetStart":2,"durationMs":1500)"),
         segmentWith(R"("caption":false,"durationMs":1500,"markdownOffsetEnd":9,"markdownOffsetStart":2)")},
        {segmentWith(R"("caption":null,"markdownOffsetStart":null,"voice":"x")"), segmentWith(R"("durationMs":1500)")},
        {R"({"endMs":1,"id":"s1","index":0,"pageIndex":0,"pageNumber":1,"startMs":1000,"text":"Hi"})",
         R"({"durationMs":0,"endMs":1,"id":"s1","index":0,"pageIndex":0,"pageNumber":1,"startMs":1000,"text":"Hi"})"},
        // A difference beyond the 64-bit range does not wrap: it is clamped, never negative.
        {segmentAt(least, most), segmentAt(least, most, most)},
        {segmentAt(most, least), segmentAt(most, least, 0)},
        {R"({"endMs":2500,"id":"s1","index":0,"pageIndex":0,"pageNumber":1,"startMs":1000})", "fails at text"},
        {segmentWith(R"("text":null)"), "fails at text"},
        {segmentWith(R"("startMs":"1000")"), "fails at startMs"},
        {segmentWith(R"("index":1.5)"), "fails at index"},
        {segmentWith(R"("caption":"yes")"), "fails at caption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // A failure is also returned as text, so one comparison covers both the decoded rows and
        // the refused ones.
        EXPECT_EQ(roundTrip<Segment>(c.json), c.written);
    }
}

TEST(PlanTaskNarrationManifest, ReadsStrictlyThroughEveryNestedRecord)
{
    // This is the segment as it is written back; the second row below sends it without a duration
    // and expects this form.
    const QByteArray written = segmentWith(R"("durationMs":1500)");
    // The replacements hook onto the ends of the audio and source objects to add their optional
    // keys. The result is sorted afterwards, since silenceGapMs was inserted before segments.
    const QByteArray full = json::toCompactJson(json::parseOrThrow(
        manifestWith("[" + written + "]", R"("segmenterVersion":"v2","silenceGapMs":250,)")
            .replace(R"("totalDurationMs":9000})", R"("finalized":true,"totalDurationMs":9000})")
            .replace(R"("pageIndices":[0,1]})", R"("pageIndices":[0,1],"sourceTitle":"Bio"})")));
    // In the row with two segments the first is complete and the second has just an id, so
    // decoding stops at the index of entry 1. The remaining failures show that the path also leads
    // into audio and source.
    expectRoundTrips<PlanTaskNarrationManifest>({
        {manifestWith("[]"), manifestWith("[]")},
        {manifestWith("[" + segmentWith("") + "]"), manifestWith("[" + written + "]")},
        {full, full},
        {manifestWith("[]", R"("segmenterVersion":null,"silenceGapMs":null,"extra":1,)"), manifestWith("[]")},
        {manifestWith("null"), "fails at segments"},
        {manifestWith("[]").replace(R"("segments":[],)", ""), "fails at segments"},
        // One bad segment or page index fails the whole manifest.
        {manifestWith("[" + written + R"(,{"id":"s2"}])"), "fails at segments[1].index"},
        {manifestWith("[]").replace("[0,1]", R"([0,"1"])"), "fails at source.pageIndices[1]"},
        {manifestWith("[]").replace(R"("format":"wav",)", ""), "fails at audio.format"},
        {manifestWith("[]").replace(R"("channels":1)", R"("channels":null)"), "fails at audio.channels"},
        {manifestWith("[]").replace(R"("generatedAt":"g",)", ""), "fails at generatedAt"},
        {manifestWith("[]").replace(R"("title":"T")", R"("title":7)"), "fails at title"},
    });
}

TEST(PlanTaskNarrationManifest, ComparesAndHashesByValue)
{
    const auto manifest = json::decodeBytes<PlanTaskNarrationManifest>(manifestWith("[" + segmentWith("") + "]"));
    PlanTaskNarrationManifest otherSegment = manifest;
    // The flag was absent in the decoded text, so setting it to false changes the value, as does
    // the finalized flag below.
    otherSegment.segments[0].caption = false;
    PlanTaskNarrationManifest unfinalized = manifest;
    unfinalized.audio.finalized = false;
    EXPECT_NE(manifest, otherSegment) << "absent caption is not false";
    EXPECT_NE(manifest, unfinalized);
    EXPECT_NE(qHash(manifest), qHash(otherSegment));
    // A copy must hash the same, or equal manifests could not be found in a hash container.
    EXPECT_EQ(qHash(manifest), qHash(PlanTaskNarrationManifest(manifest)));
}

TEST(PlanTaskNarrationSegmentTimeline, PlaybackLookups)
{
    // The gap between 4000 and 4500 belongs to no segment, while 9000 is both the end of the
    // second and the start of the third.
    const QList<Segment> gapped = {segment("s1", 0, 4000), segment("s2", 4500, 9000), segment("s3", 9000, 12000)};
    const QList<Segment> lateStart = {segment("a", 2000, 3000), segment("b", 3000, 4000)};
    const QList<Segment> overlapping = {segment("s1", 0, 5000), segment("s2", 3000, 6000)};
    // Equal starts: the higher index is later in the order, whatever the list order.
    const QList<Segment> equalStarts = {segment("hi", 1000, 3000, 2), segment("lo", 1000, 3000, 1)};
    // Out of order, with an empty segment at 5000 that nothing contains.
    const QList<Segment> shuffled = {segment("c", 6000, 8000), segment("e", 5000, 5000), segment("a", 0, 2000),
                                     segment("b", 2000, 4000)};
    // A segment contains its start but not its end. The active one is the last that has started by
    // the position, even if it is over: at 4200 in the gap that is s1, though nothing contains the
    // position. Before the first start the first segment is active, and it is also the next one.
    // Otherwise previous and next are the neighbours of the active segment in start order, so the
    // shuffled list is walked as a, b, e, c.
    const struct {
        const char* name;
        // The rows refer to the lists above without copying them, so those must outlive the table.
        const QList<Segment>& segments;
        std::chrono::milliseconds position;
        const char* containing;
        const char* active;
        const char* previous;
        const char* next;
    } cases[] = {
        {"in the gap", gapped, 4200ms, "none", "s1", "s1", "s2"},
        {"at a start", gapped, 4500ms, "s2", "s2", "s1", "s3"},
        {"at an end, which lies outside", gapped, 9000ms, "s3", "s3", "s2", "none"},
        {"negative counts as 0", gapped, -50ms, "s1", "s1", "none", "s2"},
        {"after the end", gapped, 15000ms, "none", "s3", "s3", "none"},
        {"before the first words", lateStart, 1000ms, "none", "a", "none", "a"},
        {"overlap: the later start wins", overlapping, 4000ms, "s2", "s2", "s1", "none"},
        {"equal starts", equalStarts, 2000ms, "hi", "hi", "lo", "none"},
        {"sorted copy", shuffled, 3000ms, "b", "b", "a", "e"},
        {"empty segment is most recently finished", shuffled, 5500ms, "none", "e", "e", "c"},
        {"at the empty segment", shuffled, 5000ms, "none", "e", "e", "c"},
    };
    for (const auto& c : cases) {
        // The rows share the same assertion lines, so the name is what tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(Timeline::segmentContaining(c.segments, c.position)), c.containing);
        EXPECT_EQ(idOf(Timeline::activeSegment(c.segments, c.position)), c.active);
        EXPECT_EQ(idOf(Timeline::previousSegment(c.segments, c.position)), c.previous);
        EXPECT_EQ(idOf(Timeline::nextSegment(c.segments, c.position)), c.next);
    }
    EXPECT_EQ(shuffled[0].id, "c") << "the caller's list keeps its order";

    // With no segments there is nothing to fall back on, so the lookups return nothing, including
    // those that otherwise settle for the first segment.
    const QList<Segment> empty;
    EXPECT_FALSE(Timeline::segmentContaining(empty, 0ms));
    EXPECT_FALSE(Timeline::activeSegment(empty, 0ms));
    EXPECT_FALSE(Timeline::previousSegment(empty, 0ms));
    EXPECT_FALSE(Timeline::nextSegment(empty, 0ms));
    EXPECT_FALSE(Timeline::firstSegmentOnPage(empty, 0));
    EXPECT_FALSE(Timeline::citationStartSegment(empty, QString("x"), 0, 3));
}

TEST(PlanTaskNarrationSegmentTimeline, NextAndPreviousGoByTheFirstSegmentWithTheCurrentId)
{
    // A repeated id: the neighbours are those of its first place in the order.
    const QList<Segment> repeated = {segment("x", 0, 1000), segment("y", 1000, 2000), segment("x", 2000, 3000),
                                     segment("z", 3000, 4000)};
    // At 2500 the second x is playing. Its id is first found at the start of the order, so next is
    // y instead of z, and previous is none instead of y.
    EXPECT_EQ(idOf(Timeline::nextSegment(repeated, 2500ms)), "y");
    EXPECT_EQ(idOf(Timeline::previousSegment(repeated, 2500ms)), "none");
}

TEST(PlanTaskNarrationSegmentTimeline, PagesAndCitations)
{
    const QString cell = "Cell division splits one cell into two daughter cells.";
    // The list order differs from the audio order on purpose: the first entry starts at 9000, and
    // the earliest on page index 2 is the third entry.
    const QList<Segment> segments = {
        segment("p2-late", 9000, 9500, 0, 2, "Mitosis has four phases in all."),
        segment("p1", 1000, 2000, 0, 1, "Proteins fold into shapes."),
        segment("p2-early", 3000, 4000, 0, 2, "Something else entirely here."),
        segment("p2-cell", 5000, 6000, 0, 2, cell),
        segment("p3", 7000, 8000, 0, 3, "Short one."),
    };
    EXPECT_EQ(idOf(Timeline::firstSegmentOnPage(segments, 2)), "p2-early") << "earliest in the audio";
    EXPECT_EQ(idOf(Timeline::firstSegmentOnPage(segments, 9)), "none");

    // The two numbers are the first and last page index, both included. A match within those pages
    // wins; failing that, the earliest segment on the first page is taken, and failing that the
    // earliest one in the range. With pages 0 to 2 and no segment on page 0, this gives p1. If the
    // last page lies below the first, as in 2 to 0, just page 2 is searched.
    const struct {
        const char* name;
        std::optional<QString> excerpt;
        qint64 first;
        qint64 last;
        const char* start;
    } cases[] = {
        {"matching text", "CELL-DIVISION splits one cell, into two daughter cells!", 1, 3, "p2-cell"},
        {"no excerpt: first on the first page", std::nullopt, 2, 3, "p2-early"},
        {"no match: first on the first page", "nothing like it", 1, 3, "p1"},
        {"last below first searches the first page", cell, 2, 0, "p2-cell"},
        {"first page has none: first candidate", "nothing", 0, 2, "p1"},
        {"no candidates", cell, 5, 6, "none"},
        // "Short one." has 8 letters, so 5 shingles: never enough to match, even verbatim.
        {"too short to match", "Short one.", 2, 3, "p2-early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(Timeline::citationStartSegment(segments, c.excerpt, c.first, c.last)), c.start);
    }
}

TEST(PlanTaskNarrationSegmentTimeline, ShinglesCountScalarsAndUseShortRunsForIdeographsAndKana)
{
    using Set = QSet<QString>;
    // Space and punctuation are dropped and letters lowered first, leaving "celldivision". Its 12
    // letters give 12 - 4 + 1 = 9 runs of 4.
    EXPECT_EQ(Timeline::textShingles(u"Cell division!", 4),
              (Set{"cell", "elld", "lldi", "ldiv", "divi", "ivis", "visi", "isio", "sion"}));
    // Two letters cannot fill a run of 4, so the set is empty.
    EXPECT_EQ(Timeline::textShingles(u"Ab", 4), Set{});
    EXPECT_EQ(Timeline::textShingles(u"abab", 2), (Set{"ab", "ba"})) << "a repeated run counts once";
    // Extension B ideographs: one scalar each, two UTF-16 units.
    const QString extensionB = extension(0x20000, 3);
    // Three scalars give two runs of 2. Counting UTF-16 units would see six characters and give
    // five runs.
    EXPECT_EQ(Timeline::textShingles(extensionB, 2).size(), 2);
    EXPECT_EQ(Timeline::textShingles(extensionB, 2),
              (Set{QString::fromUcs4(U"\U00020000\U00020001"), QString::fromUcs4(U"\U00020001\U00020002")}));

    // Only the text matters for this comparison, so the id, times and page are fillers.
    const auto matches = [](const QString& text, const QString& excerpt) {
        return Timeline::segmentTextMatches(segment("s", 0, 1, 0, 0, text), excerpt);
    };
    // The segment's text needs at least 8 shingles: 10 Latin letters give 7 and fail even when
    // identical, while 11 give 8 and pass. The shared ones are measured against the segment's
    // shingles, so a shorter excerpt can still match: six ideographs give 5 runs, and 5 of 8 is
    // enough. The mixed rows show how the run length is chosen: 5 kana among 10 characters take
    // runs of 2, but 2 among 9 take runs of 4.
    const struct {
        const char* name;
        QString text;
        QString excerpt;
        bool matches;
    } cases[] = {
        // Latin: 12 letters, 9 shingles of 4; 6 shared (0.67) match, 5 (0.56) do not.
        {"latin, all shared", "Cell division!", "cell division", true},
        {"latin, 6 of 9", "Cell division!", "xx celldivis", true},
        {"latin, 5 of 9", "Cell division!", "xx celldivi", false},
        {"latin, 10 letters", "Cell divisi", "cell divisi", false},
        {"latin, 11 letters", "Cell divisio", "cell divisio", true},
        // Han: 9 ideographs give 8 shingles of 2; 5 shared is 0.625, 4 is 0.5.
        {"han", "細胞分裂生物学研究", "細胞分裂生物学研究", true},
        {"han, 5 of 8", "細胞分裂生物学研究", "細胞分裂生物", true},
        {"han, 4 of 8", "細胞分裂生物学研究", "細胞分裂生", false},
        {"han, too short", "細胞分裂", "細胞分裂", false},
        // Ideographic, not Script=Han: Tangut takes runs of 2 as well.
        {"tangut", extension(0x17000, 9), extension(0x17000, 9), true},
        // Extension B ideographs are scalars, not pairs of UTF-16 units: 8 scalars give 7 shingles.
        {"extension b, 9 scalars", extension(0x20000, 9), extension(0x20000, 9), true},
        {"extension b, 8 scalars", extension(0x20000, 8), extension(0x20000, 8), false},
        {"hiragana", "さいぼうぶんれつです", "さいぼうぶんれつです", true},
        // Mixed: at least half ideographic or kana takes runs of 2 (9 here), less takes runs of 4 (6).
        {"mixed, half kana", "abcdeさいぼうぶ", "abcdeさいぼうぶ", true},
        {"mixed, mostly latin", "abcdefgさい", "abcdefgさい", false},
        {"case and punctuation do not count", "The Cell Cycle, Briefly.", "the cell-cycle briefly", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches(c.text, c.excerpt), c.matches);
    }
    // Without an excerpt there is nothing to share, so a long enough text does not match either.
    EXPECT_FALSE(Timeline::segmentTextMatches(segment("s", 0, 1, 0, 0, "Cell division splits"), std::nullopt));
}
