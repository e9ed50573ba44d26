/*
 * Follows a formula from its LaTeX source to an image: the rewriting of the source, the cache key,
 * the engine, the image cache in memory and on disk, and the sandbox that runs TeX. The rewrite,
 * key and isolation tests only compare strings or flags; the fixture tests are skipped when
 * texSkipReason gives a reason. The fixture gives each test a fresh folder for its caches, which
 * is why the exact counts of TeX runs hold. Hostile sources go straight to the sandbox, so no
 * cached image can answer for them.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMarkdown/Math/MathTypesetter.h"

#include "TexTesting.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace sorvel {
namespace {

namespace MT = MathTypesetter;

TEST(MathTypesetterRewrite, Table)
{
    // A percent sign is escaped only if it is still bare: in "\\%" the two backslashes form a pair
    // of their own, so the percent gets its own backslash. Wrappers such as \boxed go only when
    // their braces balance and follow directly; otherwise the source stays as it was. In the last
    // row the double backslash does not escape the brace after it, so the group ends there and
    // "b}" is left over.
    const std::pair<QString, QString> cases[] = {
        {"50%", "50\\%"},
        {"\\%", "\\%"},
        {"\\\\%", "\\\\\\%"},
        {"\\dfrac{a}{b}", "\\frac{a}{b}"},
        {"\\tfrac{a}{b}", "\\frac{a}{b}"},
        {"\\dfrac12", "\\frac12"},
        {"\\operatorname{sin} x", "\\mathrm{sin} x"},
        {"\\boxed{x+1}", "{x+1}"},
        {"\\boxed{\\boxed{x}}", "{{x}}"},
        {"\\boxed {x}", "\\boxed {x}"},
        {"\\boxed{x", "\\boxed{x"},
        {"a\\boxed{", "a\\boxed{"},
        {"\\cancel{a} + \\underbrace{b}_{c}", "{a} + {b}_{c}"},
        {"x = 1 \\tag{1}", "x = 1 "},
        {"\\tag{\\{}", ""}, // escaped braces do not count
        {"\\boxed{a\\}b}", "{a\\}b}"},
        {"\\boxed{a\\\\}b}", "{a\\\\}b}"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(MT::rewrite(source), expected) << source.toStdString();
}

TEST(MathTypesetterKey, HoldsEveryInputAndTheExactColour)
{
    const MT::Request base{"\\dfrac{a}{b}", 17, QColor(0x1A, 0x1B, 0x2E), false, 1};
    // Each 8-bit channel is widened to 16 bits by doubling it, so 0x1A gives 1a1a; alpha comes
    // last, ffff when opaque. Sizes and ratios keep at least one decimal, so 17 is written 17.0.
    EXPECT_EQ(MT::cacheKey(base), QStringLiteral("\\dfrac{a}{b}|17.0|#1a1a1b1b2e2effff|false|1.0"));
    auto other = base;
    other.latex = "\\frac{a}{b}";
    EXPECT_NE(MT::cacheKey(other), MT::cacheKey(base));
    other = base;
    // Rounded to one decimal this would read 15.0 and share a key with another size.
    other.fontSize = 14.96;
    EXPECT_TRUE(MT::cacheKey(other).contains(u"|14.96|"));
    other = base;
    other.display = true;
    EXPECT_NE(MT::cacheKey(other), MT::cacheKey(base));
    other = base;
    other.devicePixelRatio = 2;
    EXPECT_NE(MT::cacheKey(other), MT::cacheKey(base));
    other = base;
    other.color.setAlphaF(0.5);
    EXPECT_NE(MT::cacheKey(other), MT::cacheKey(base));
    other = base;
    other.color = QColor::fromRgbF(0x1A / 255.0, 0x1B / 255.0, 0x2E / 255.0).toHsv(); // same colour, other spec
    EXPECT_EQ(MT::cacheKey(other), MT::cacheKey(base));
}

// Fixture for tests that run the real TeX tools.
class TexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (const auto reason = testing::texSkipReason())
            GTEST_SKIP() << *reason;
        ASSERT_TRUE(folder.isValid());
    }

    // Two calls with the same name give engines that share one disk cache, which the test of a
    // later engine relies on.
    MathTypesetEngine::Options options(const QString& cacheName = QStringLiteral("cache"))
    {
        MathTypesetEngine::Options o;
        o.cacheFolder = folder.filePath(cacheName);
        o.temporaryRoot = folder.path();
        return o;
    }

    // Being a fixture member, it outlives the engines and caches local to a test body and is
    // deleted after them.
    QTemporaryDir folder;
};

TEST_F(TexTest, RendersFormulasWithTheirDepth)
{
    MathTypesetEngine engine(Clock::system(), options());
    // Each formula has something below the baseline, such as a denominator, a lower matrix row or
    // the tail of the y, so a descent above 1 can be asked of all four.
    const QString formulas[] = {"\\frac{a}{b}", "\\int_0^1 x^2\\,dx", "\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}",
                                "\\hat{x}+\\vec{v}+\\bar{y}"};
    QList<MT::Request> requests;
    for (const auto& f : formulas)
        requests.append({f, 17, Qt::black, false, 1});
    engine.request(requests); // one batch for the three that may share a run
    for (const auto& request : requests) {
        const auto rendered = engine.render(request);
        ASSERT_TRUE(rendered) << request.latex.toStdString();
        EXPECT_GT(rendered->size().width(), 8);
        EXPECT_GT(rendered->size().height(), 8);
        EXPECT_LT(rendered->size().height(), 80);
        EXPECT_GT(rendered->descent, 1) << request.latex.toStdString();
        EXPECT_LT(rendered->descent, rendered->size().height());
    }
    // One run per formula would make four, so a limit of three proves that some of them shared a
    // run.
    EXPECT_LE(engine.texRuns(), 3);

    // Twice the pixels at ratio 2, the same size in points.
    const auto one = engine.render({"\\frac{a}{b}", 17, Qt::black, false, 1});
    const auto two = engine.render({"\\frac{a}{b}", 17, Qt::black, false, 2});
    ASSERT_TRUE(one && two);
    EXPECT_NEAR(two->image.width(), 2 * one->image.width(), 3);
    EXPECT_NEAR(two->size().height(), one->size().height(), 1.5);
    EXPECT_NEAR(two->descent, one->descent, 1);
}

TEST_F(TexTest, ColourAndOpacityReachThePixels)
{
    MathTypesetEngine engine(Clock::system(), options());
    // A solid glyph: its centre pixel is fully covered, so the alpha read there is the requested
    // 128 and not the softening of an edge.
    const auto rendered = engine.render({"\\blacksquare", 40, QColor(255, 0, 0, 128), false, 1});
    ASSERT_TRUE(rendered);
    const QImage image = rendered->image.convertToFormat(QImage::Format_ARGB32);
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(centre.red(), 240);
    EXPECT_LT(centre.green(), 15);
    EXPECT_NEAR(centre.alpha(), 128, 4);
}

TEST_F(TexTest, TypesetsOncePerKeyAndNeverCachesFailures)
{
    MathTypesetEngine engine(Clock::system(), options());
    const MT::Request request{"x^2", 17, Qt::black, false, 1};
    ASSERT_TRUE(engine.render(request));
    ASSERT_TRUE(engine.render(request));
    EXPECT_TRUE(engine.cached(request));
    EXPECT_EQ(engine.texRuns(), 1);
    // The unary plus turns each lambda into a plain function pointer; without it the list elements
    // would have different types and the loop would not compile.
    for (auto change : {+[](MT::Request& r) { r.display = true; }, +[](MT::Request& r) { r.fontSize = 20; },
                        +[](MT::Request& r) { r.color = Qt::red; }}) {
        auto changed = request;
        change(changed);
        EXPECT_FALSE(engine.cached(changed));
        ASSERT_TRUE(engine.render(changed));
    }
    // One run for the first request and one for each of the three changes; the repeated render
    // added none.
    EXPECT_EQ(engine.texRuns(), 4);

    const MT::Request bad{"\\notacommand{x}", 17, Qt::black, false, 1};
    EXPECT_FALSE(engine.render(bad));
    EXPECT_FALSE(engine.render(bad));
    EXPECT_FALSE(engine.cached(bad));
    // Both failed attempts ran TeX, taking the count from 4 to 6. A remembered failure would have
    // left it at 5.
    EXPECT_EQ(engine.texRuns(), 6);

    // A later engine over the same folder finds the images on disk.
    MathTypesetEngine again(Clock::system(), options());
    EXPECT_TRUE(again.render(request));
    EXPECT_EQ(again.texRuns(), 0);
}

TEST_F(TexTest, ABatchWithOneBadFormulaStillRendersTheOthers)
{
    MathTypesetEngine engine(Clock::system(), options());
    QList<MT::Request> requests;
    // The unclosed fraction sits in the middle, so formulas both before and after it have to
    // survive its failure.
    for (const auto& f : {"a+b", "\\sqrt{2}", "\\frac{1}{", "\\alpha", "x_{i}"})
        requests.append({QString::fromLatin1(f), 17, Qt::black, false, 1});
    engine.request(requests);
    for (const auto& request : requests)
        EXPECT_EQ(engine.render(request).has_value(), request.latex != "\\frac{1}{") << request.latex.toStdString();
}

TEST_F(TexTest, MemoryAndDiskStayWithinTheirBounds)
{
    // File times come from the real system, so the manual clock starts at the present; otherwise
    // fresh files could already look older than the one-hour limit.
    auto clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    MathImageCache cache(folder.filePath("bounded"), clock, {64 * 1024, 3, std::chrono::hours(1)});
    // 64 × 64 pixels at 4 bytes make 16,384 bytes, so four images fill the 64 KiB allowance and
    // the eight stored below need twice that.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied); // 16 KiB
    image.fill(Qt::black);
    for (int k = 0; k < 8; ++k)
        cache.store(QString::number(k), {image, 1.5});
    EXPECT_LE(cache.memoryBytes(), 64 * 1024);
    cache.pruneDisk();
    EXPECT_EQ(QDir(folder.filePath("bounded")).entryList({"*.png"}, QDir::Files).size(), 3);

    // Old files go whatever the count.
    const QString old = QDir(folder.filePath("bounded")).entryInfoList({"*.png"}, QDir::Files).constFirst().filePath();
    QFile file(old);
    // setFileTime works only on an open file, and ReadWrite does not truncate the image.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Three files are within the count limit, so only the age of this one, a day against an hour,
    // can have it removed; two remain.
    file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
    file.close();
    cache.pruneDisk();
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_EQ(QDir(folder.filePath("bounded")).entryList({"*.png"}, QDir::Files).size(), 2);

    // Another cache over the folder reads the image, its descent and density back by exact key.
    image.setDevicePixelRatio(2);
    cache.store("fresh", {image, 2.25});
    // Starts with nothing in memory, so what it loads must come from the files the first cache
    // wrote.
    MathImageCache reader(folder.filePath("bounded"), clock);
    const auto loaded = reader.load("fresh");
    ASSERT_TRUE(loaded);
    // 2.25 has an exact binary form, so the descent can be compared for equality after its trip
    // through the file.
    EXPECT_EQ(loaded->descent, 2.25);
    EXPECT_EQ(loaded->image.devicePixelRatio(), 2);
    // A key that merely begins with a stored one must miss.
    EXPECT_FALSE(reader.load("fresh|"));
}

class HostileTex : public TexTest {};

TEST_F(HostileTex, AnAbortKillsTheRunningChildAtOnce)
{
    // Neither limit would end the loop soon: only the abort can.
    LatexSandbox sandbox;
    std::atomic<bool> abort{false};
    sandbox.setAbortFlag(&abort);
    // The delay lets typeset get its child process going first, so the flag is raised during a run
    // and not before it.
    std::thread aborter([&abort] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort = true;
    });
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto result = sandbox.typeset({{QStringLiteral("\\def\\x{\\x}\\x"), false}}, {17, Qt::black, 1}, &error);
    // Joined before any check: destroying a thread that is still joinable terminates the whole
    // program.
    aborter.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(error.startsWith(QStringLiteral("latex: stopped"))) << error.toStdString();
    // Covers the 300 ms wait plus the time to start and kill the child.
    EXPECT_LT(timer.elapsed(), 2500);
}

TEST_F(HostileTex, IsRefusedOrKilledWithinTheLimitAndWritesNothingOutside)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("escaped.txt");
    // Holds the sandbox's run folders and nothing else, so anything left in it comes from a run. A
    // write to ../escaped.txt from a run folder would land here.
    QTemporaryDir runs;
    LatexSandbox::Limits limits;
    limits.wallTime = std::chrono::seconds(4);
    // Shorter than the wall time, so a loop that keeps the processor busy can be stopped by either
    // limit.
    limits.cpuTime = std::chrono::seconds(2);
    LatexSandbox sandbox(limits);
    sandbox.setTemporaryRoot(runs.path());

    struct Case {
        const char* name;
        QString source;
        bool mayRender; // typesets, but without the side effect
    };
    // The endless loop expands to itself without growing, so only a time limit ends it, whereas
    // the growing loop adds an x at every turn and uses up memory too.
    const Case cases[] = {
        {"input", "\\input{/etc/passwd}", false},
        {"input relative", "\\input{../../../../../../etc/hostname}", false},
        {"openin", "\\immediate\\openin5=/etc/passwd \\read5 to\\x \\x", false},
        {"write18", QStringLiteral("x\\immediate\\write18{touch %1}").arg(target), true},
        {"openout", QStringLiteral("\\immediate\\openout3=%1 \\immediate\\write3{x}").arg(target), false},
        {"openout parent", "\\immediate\\openout3=../escaped.txt \\immediate\\write3{x}", false},
        {"endless loop", "\\def\\x{\\x}\\x", false},
        {"growing loop", "\\def\\x{x\\x}\\x", false},
        {"leaves math", "x$ \\end{document}", true},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto result = sandbox.typeset({{c.source, false}}, {17, Qt::black, 1}, &error);
        // The wall limit of 4 seconds plus 2 seconds for starting, killing and clearing up.
        EXPECT_LT(timer.elapsed(), 4000 + 2000) << c.name;
        // Where rendering is allowed, success is not demanded; only the missing side effects are
        // checked.
        if (!c.mayRender) {
            EXPECT_FALSE(result) << c.name;
        }
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        EXPECT_FALSE(QFile::exists(runs.filePath("escaped.txt"))) << c.name;
        // Each run's private folder is gone afterwards.
        EXPECT_TRUE(QDir(runs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) << c.name;
    }
}

TEST(LatexSandboxIsolation, SourcesThatCouldReachOtherFormulasRunAlone)
{
    // These could act beyond their own formula: a dollar or \end can close what surrounds it,
    // \gdef and \global outlast the group, and \csname or the ^^5c notation for a backslash can
    // spell such a command indirectly.
    for (const auto& source : {"a$b", "\\end{preview}", "\\begin{matrix}1\\end{matrix}", "\\gdef\\frac{x}",
                               "\\global\\let\\frac\\relax", "\\csname gdef\\endcsname", "^^5cgdef", "\\aftergroup\\x",
                               "\\catcode`\\|=0"})
        EXPECT_TRUE(LatexSandbox::needsOwnRun(QString::fromLatin1(source))) << source;
    // Near misses that may share a run: "\\global" is a line break followed by letters, \endash is
    // a different command from \end, and a plain \def ends with its group.
    for (const auto& source : {"\\frac{a}{b}", "\\\\global", "x^2", "\\endash", "\\def\\y{1}\\y"})
        EXPECT_FALSE(LatexSandbox::needsOwnRun(QString::fromLatin1(source))) << source;
}

} // namespace
} // namespace sorvel
