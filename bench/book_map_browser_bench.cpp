// The book map browser over the 5,000-section sample map beside a bare QTreeView of the same
// chapters and rows, offscreen and in wall-clock time: from the screen being made to its first rows
// painted (the bare side fills a QStandardItemModel with the same lines and opens the same
// chapters), then one search keystroke to the next paint (the bare side filters through a proxy
// model and opens every chapter left, as the browser does while searching). The browser's 120 ms
// wait runs on a manual clock moved at once. The first keystroke of a browser makes the search
// forms of every title; the second one reuses them. Both sides alternate over the rounds.
//
// Usage: book_map_browser_bench [rounds]   (default 15)
#include "BenchSupport.h"
#include "BookMapSample.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapToolbar.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "book_map_browser_bench: %s\n", what);
    std::exit(1);
}

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct Times {
    double firstPaint = 0;
    double firstKeystroke = 0;
    double nextKeystroke = 0;
};

Times ours(const BookMap& map, ManualClock& clock)
{
    QElapsedTimer timer;
    timer.start();
    SorvelBookMapBrowser browser(map, SorvelBookMapMode::browse, QStringLiteral("bench"), QTimeZone::utc());
    browser.resize(520, 900);
    browser.show();
    QCoreApplication::processEvents();
    browser.repaint();
    Times times;
    times.firstPaint = elapsedMs(timer);
    QLineEdit* search = browser.toolbar()->searchField();
    const auto keystroke = [&](Qt::Key key, const char* query) {
        QElapsedTimer keyTimer;
        keyTimer.start();
        QTest::keyClick(search, key);
        if (!clock.waitForSleepers(1))
            fail("the search never waited");
        clock.advance(std::chrono::milliseconds(120));
        if (!processEventsUntil([&] { return browser.needle() == QLatin1String(query); }, std::chrono::seconds(30)))
            fail("the search never applied");
        browser.repaint();
        return elapsedMs(keyTimer);
    };
    times.firstKeystroke = keystroke(Qt::Key_7, "7");
    times.nextKeystroke = keystroke(Qt::Key_3, "73");
    if (browser.shownCount() == 0 || browser.shownCount() >= map.counts.all)
        fail("the search did not narrow the map");
    return times;
}

Times bare(const BookMap& map)
{
    QElapsedTimer timer;
    timer.start();
    const QSet<QString> open = BookMapModel::openChapterIds(map);
    QStandardItemModel model;
    QList<QModelIndex> opened;
    for (const BookMapFile& file : map.files) {
        for (const BookMapChapter& chapter : file.chapters) {
            auto* header = new QStandardItem(chapter.title);
            for (const BookMapRow& row : chapter.rows)
                header->appendRow(new QStandardItem(row.title));
            model.appendRow(header);
            if (open.contains(chapter.id))
                opened.append(header->index());
        }
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&proxy);
    for (const QModelIndex& chapter : opened)
        view.expand(proxy.mapFromSource(chapter));
    view.resize(520, 900);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    Times times;
    times.firstPaint = elapsedMs(timer);
    const auto keystroke = [&](const char* query) {
        QElapsedTimer keyTimer;
        keyTimer.start();
        proxy.setFilterFixedString(QString::fromLatin1(query));
        view.expandAll();
        view.repaint();
        return elapsedMs(keyTimer);
    };
    times.firstKeystroke = keystroke("7");
    times.nextKeystroke = keystroke("73");
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const auto clock = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(clock);
    const BookMap map = BookMapModel::build(bench::bookMapSampleInput());
    std::printf("sections: %lld\n", static_cast<long long>(map.counts.all));
    ours(map, *clock); // warm-up: fonts, symbols
    bare(map);
    std::vector<double> paint, first, next, oursPaint, barePaint, oursFirst, bareFirst, oursNext, bareNext;
    for (const auto& [mine, theirs] : bench::alternating(rounds, [&] { return ours(map, *clock); }, [&] { return bare(map); })) {
        paint.push_back(mine.firstPaint / theirs.firstPaint);
        first.push_back(mine.firstKeystroke / theirs.firstKeystroke);
        next.push_back(mine.nextKeystroke / theirs.nextKeystroke);
        oursPaint.push_back(mine.firstPaint);
        barePaint.push_back(theirs.firstPaint);
        oursFirst.push_back(mine.firstKeystroke);
        bareFirst.push_back(theirs.firstKeystroke);
        oursNext.push_back(mine.nextKeystroke);
        bareNext.push_back(theirs.nextKeystroke);
    }
    std::printf("%-58s %6s / %6s / %6s   (ours / bare)\n", "ratio", "min", "median", "max");
    bench::printRatios("made to first painted rows", paint);
    std::printf("  median ms: %.1f / %.1f\n", bench::median(oursPaint), bench::median(barePaint));
    bench::printRatios("first search keystroke to the next paint", first);
    std::printf("  median ms: %.1f / %.1f\n", bench::median(oursFirst), bench::median(bareFirst));
    bench::printRatios("next search keystroke to the next paint", next);
    std::printf("  median ms: %.1f / %.1f\n", bench::median(oursNext), bench::median(bareNext));
    return 0;
}
