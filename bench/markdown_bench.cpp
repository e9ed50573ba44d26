// Two costs of showing markdown with math:
//
// 1. Block parsing: the same ~10 MB of markdown cut into blocks by our parser (from the text the
//    views hold) and parsed by md4c (from its UTF-8 bytes, callbacks doing nothing). md4c also
//    parses the inline syntax, which our block pass leaves to the inline views; the ratio is the
//    price of the block pass relative to a well-known fast parser. Median of the rounds.
// 2. Typesetting: 100 distinct formulas through the typesetting engine: cold (TeX runs, batched),
//    warm from the memory cache, and warm from the disk cache (a new engine over the same folder).
//
// Usage: markdown_bench [rounds]
#include "BenchSupport.h"
#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMarkdown/Math/MathTypesetter.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <md4c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace sorvel;
using bench::median;
using SteadyClock = std::chrono::steady_clock;

namespace {

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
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

double parseWithMd4c(const QByteArray& utf8)
{
    MD_PARSER parser{};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    const auto start = SteadyClock::now();
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, nullptr);
    return millisecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const QString markdown = sampleMarkdown();
    const QByteArray utf8 = markdown.toUtf8();
    std::vector<double> ours, md4c, ratios;
    qsizetype blocks = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate the order so neither parser always runs on a warm cache.
        double a = 0, b = 0;
        if (round % 2 == 0) {
            b = parseWithMd4c(utf8);
        }
        const auto start = SteadyClock::now();
        blocks = MarkdownBlock::parse(markdown).size();
        a = millisecondsSince(start);
        if (round % 2 == 1)
            b = parseWithMd4c(utf8);
        ours.push_back(a);
        md4c.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("block parsing, %.1f MB (%lld blocks), median of %d rounds\n", utf8.size() / 1e6, qlonglong(blocks), rounds);
    std::printf("  ours  %8.1f ms\n  md4c  %8.1f ms\n  ratio %8.2fx (target <= 2x)\n\n", median(ours), median(md4c),
                median(ratios));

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
