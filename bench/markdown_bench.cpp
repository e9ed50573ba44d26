// Two costs of showing markdown with math:
//
// 1. Reading: the same ~10 MB of markdown as the views read it (the block pass, then the inline
//    pass with its formulas on every paragraph, heading, quote, list item and table cell, from the
//    text the views hold) and as md4c parses it in full (from its UTF-8 bytes, blocks and inline
//    spans, callbacks doing nothing). Rounds alternate the two; the block pass alone is shown
//    beside them. Wall and processor time (the thread's) of each side, min, median and max of the
//    ratios in the common form of BenchSupport.h (goal <= 1.3). Offscreen unless told otherwise.
// 2. Typesetting: 100 distinct formulas through the typesetting engine: cold (TeX runs, batched),
//    warm from the memory cache, and warm from the disk cache (a new engine over the same folder).
//
// Usage: markdown_bench [rounds] [--reading-only]
#include "BenchSupport.h"
#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMarkdown/Math/MathTypesetter.h"
#include "SorvelMarkdown/Views/MarkdownInlineText.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <md4c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace sorvel;
using bench::median;
using SteadyClock = std::chrono::steady_clock;

namespace {

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// CPU time of this thread.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A tutor-answer-like mix of every block kind, repeated with varying numbers up to ~10 MB.
QString sampleMarkdown()
{
    QString text;
    text.reserve(10'500'000);
    for (int n = 0; text.size() < 10'000'000; ++n) {
        text += QStringLiteral("## Section %1\n\n").arg(n);
        text += QStringLiteral("The derivative of $x^%1$ is $%1x^{%2}$, so the slope grows *quickly*. "
                               "A price of $5 and $10 stays text, and `code $x$` too.\n"
                               "A second line of the same paragraph with **strong** text and a [link](https://example.com/%1).\n\n")
                    .arg(n % 9 + 2)
                    .arg(n % 9 + 1);
        text += QStringLiteral("1. First step\n2. Second step with $a_%1$\n   - nested detail\n     continued here\n"
                               "   - another detail\n3. Third step\n\n")
                    .arg(n);
        text += QStringLiteral("> A quoted remark\n> over two lines\n\n");
        text += QStringLiteral("$$\n\\int_0^{%1} x^2\\,dx = \\frac{%1^3}{3}\n$$\n\n").arg(n % 50 + 1);
        text += QStringLiteral("| Term | Value |\n|:--|--:|\n| alpha | %1 |\n| beta | $\\beta_%1$ |\n\n").arg(n);
        text += QStringLiteral("```python\nfor i in range(%1):\n    print(i)\n```\n\n---\n\n").arg(n % 20);
    }
    return text;
}

[[gnu::noinline]] void parseWithMd4c(const QByteArray& utf8)
{
    MD_PARSER parser{};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, nullptr);
}

// As the views hand their texts over: stretches of the markdown they show.
qsizetype inlineRuns(const SourceText& text)
{
    return MarkdownInlineText::attributedText(text).runs.size();
}

// The block pass and the inline pass of every text a view shows inline (code and display math
// are shown as they are); the number of inline runs.
[[gnu::noinline]] qsizetype readAsTheViews(const QString& markdown)
{
    qsizetype runs = 0;
    for (const auto& block : MarkdownBlock::parse(markdown)) {
        switch (block.kind) {
        case MarkdownBlock::Kind::paragraph:
        case MarkdownBlock::Kind::heading:
        case MarkdownBlock::Kind::quote: runs += inlineRuns(block.text); break;
        case MarkdownBlock::Kind::list:
            for (const auto& item : block.items())
                runs += inlineRuns(item.text);
            break;
        case MarkdownBlock::Kind::table:
            for (const auto& cell : block.table().header())
                runs += inlineRuns(cell);
            for (qsizetype row = 0; row < block.table().rowCount(); ++row)
                for (const auto& cell : block.table().row(row))
                    runs += inlineRuns(cell);
            break;
        case MarkdownBlock::Kind::code:
        case MarkdownBlock::Kind::math:
        case MarkdownBlock::Kind::rule: break;
        }
    }
    return runs;
}

} // namespace

int main(int argc, char** argv)
{
    // The math engine draws with fonts: offscreen when no platform is named, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const QString markdown = sampleMarkdown();
    const QByteArray utf8 = markdown.toUtf8();
    std::vector<double> blockTimes;
    qsizetype blocks = 0, runs = 0;
    for (int round = 0; round < rounds; ++round) {
        const double start = cpuMilliseconds();
        blocks = MarkdownBlock::parse(markdown).size();
        blockTimes.push_back(cpuMilliseconds() - start);
    }
    // Interleaved, so neither side always runs on a warm cache.
    const bench::CostPairs reading = bench::interleavedCosts(
        rounds, 1, [&] { runs = readAsTheViews(markdown); }, [&] { parseWithMd4c(utf8); }, bench::threadCpuMilliseconds);
    std::printf("reading %.1f MB of markdown (%lld blocks, %lld inline runs); the block pass alone %.1f ms (median)\n",
                utf8.size() / 1e6, qlonglong(blocks), qlonglong(runs), median(blockTimes));
    bench::printCostsHeader(rounds, 1);
    bench::printCosts("markdown as the views read it / md4c full parse", reading);
    std::printf("\n");
    if (argc > 2 && QByteArray(argv[2]) == "--reading-only")
        return 0;

    QTemporaryDir folder;
    MathTypesetEngine::Options options;
    options.cacheFolder = folder.filePath(QStringLiteral("cache"));
    options.temporaryRoot = folder.path();
    QList<MathTypesetter::Request> requests;
    for (int k = 0; k < 100; ++k)
        requests.append({QStringLiteral("\\frac{%1}{x_{%2}} + \\sqrt{%3} \\int_0^{%1} t^2\\,dt").arg(k).arg(k % 7).arg(k * 3),
                         14.96, QColor(0x1A, 0x1B, 0x2E), k % 4 == 0, 2});
    auto typesetAll = [&](MathTypesetEngine& engine) {
        const auto start = SteadyClock::now();
        engine.request(requests);
        int failed = 0;
        for (const auto& request : requests)
            failed += engine.render(request) ? 0 : 1;
        return std::pair{millisecondsSince(start), failed};
    };
    {
        MathTypesetEngine engine(sorvel::Clock::system(), options);
        const auto [cold, coldFailed] = typesetAll(engine);
        const auto [warm, warmFailed] = typesetAll(engine);
        std::printf("typesetting 100 distinct formulas (%d workers, batches of up to %d)\n", options.workers,
                    options.batchSize);
        std::printf("  cold          %8.1f ms (%d TeX runs, %d failed)\n", cold, engine.texRuns(), coldFailed);
        std::printf("  warm, memory  %8.3f ms (%d failed)\n", warm, warmFailed);
    }
    {
        MathTypesetEngine engine(sorvel::Clock::system(), options);
        const auto [disk, diskFailed] = typesetAll(engine);
        std::printf("  warm, disk    %8.1f ms (%d TeX runs, %d failed)\n", disk, engine.texRuns(), diskFailed);
    }
    return 0;
}
