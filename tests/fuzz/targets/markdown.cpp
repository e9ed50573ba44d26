// The markdown readers over any text (UTF-8): the block parser, the math splitter and inline
// markdown, with every U+E000 of the text standing for an embedded object. None fails, and what they
// give keeps the shape they promise.
#include "FuzzSupport.h"

#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelMarkdown/Inline/InlineMarkdown.h"
#include "SorvelMarkdown/Math/MathSegment.h"

#include <QSet>

#include <algorithm>

using namespace sorvel;

namespace {

void blocks(const QString& text)
{
    const QList<MarkdownBlock> parsed = MarkdownBlock::parse(text);
    // A second parse of the same text must give equal blocks, so the result cannot depend on
    // anything left over from the first.
    FUZZ_CHECK(MarkdownBlock::parse(text) == parsed);
    for (const MarkdownBlock& block : parsed) {
        if (block.kind == MarkdownBlock::Kind::heading)
            FUZZ_CHECK(block.level >= 1 && block.level <= 6);
        // Items and table are asked of each block whatever its kind, so both accessors have to
        // work on blocks that are neither lists nor tables.
        for (const MarkdownListItem& item : block.items())
            FUZZ_CHECK(item.depth >= 0 && item.depth <= 3 && !item.marker.isEmpty());
        for (qsizetype row = 0; row < block.table().rowCount(); ++row)
            FUZZ_CHECK(block.table().row(row).size() == block.table().header().size());
    }
}

void math(const QString& text)
{
    const QList<MathSegment> segments = MathSegment::split(text);
    bool anyMath = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        anyMath = anyMath || segments[i].isMath();
        if (!segments[i].isMath()) {
            FUZZ_CHECK(!segments[i].content.isEmpty());
            // Plain text between formulas comes as one piece: two text segments in a row fail,
            // while two math segments may touch.
            FUZZ_CHECK(i == 0 || segments[i - 1].isMath());
        }
    }
    FUZZ_CHECK(MathSegment::containsMath(text) == anyMath);
}

void inlineRuns(const QString& text)
{
    // Positions of the objects in UTF-16 units, ascending. A run's object is an index into this
    // list, not a position: for "a", U+E000, "b" the list is {1} and the object's run carries 0.
    QList<qsizetype> objects;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QChar(0xE000))
            objects.append(i);
    const QList<InlineRun> runs = InlineMarkdown::parse(text, objects);
    QSet<int> seen;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const InlineRun& run = runs[i];
        FUZZ_CHECK(!run.text.isEmpty());
        if (run.object >= 0) {
            FUZZ_CHECK(run.object < objects.size() && !seen.contains(run.object));
            FUZZ_CHECK(run.text == QString(QChar(0xE000)));
            seen.insert(run.object);
        } else if (i > 0) {
            const InlineRun& previous = runs[i - 1];
            // Neighbouring text runs must differ in styles or link, otherwise they should have
            // been one run. A run after an object is exempt.
            FUZZ_CHECK(previous.object >= 0 || previous.styles != run.styles || previous.link != run.link);
        }
    }
    // An upper bound on growth: 10 units of text may give at most 21, and empty text at most 1.
    FUZZ_CHECK(InlineMarkdown::plainText(runs).size() <= text.size() * 2 + 1);
    // The same runs put in a list held in place.
    InlineRuns inPlace;
    InlineMarkdown::parse(SourceText(text), objects, inPlace);
    FUZZ_CHECK(std::ranges::equal(inPlace, runs));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    blocks(text);
    math(text);
    inlineRuns(text);
    return 0;
}
