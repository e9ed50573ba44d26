// Card pages shown one after another through one CardHTMLView (page text, our scheme, the request
// filter, the appearance script and reading the shown text back) beside a bare QWebEnginePage
// given the same pages with setHtml, offscreen. Each side shows every card once after an untimed
// warm-up card; the ratio of the totals is printed.
//
// Usage: card_page_bench [cards]   (default 200)
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardRendering/CardPage.h"
#include "SorvelFeatureFlashcards/CardWebEngineTesting.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

QString card(int index)
{
    return QStringLiteral("<h2>Card %1</h2><p>What does the <b>mitochondrion</b> make? <span data-blank>ATP</span> "
                          "from glucose, step %1 of the cycle.</p><ul><li>one</li><li>two</li></ul>")
        .arg(index);
}

void fail(const char* what)
{
    std::fprintf(stderr, "card_page_bench: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareCardWebEngineForTests();
    QApplication application(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 200;
    if (!CardWebEngine::isAvailable())
        fail("the web engine cannot run here");

    CardHTMLView view;
    view.resize(640, 480);
    view.show();
    const auto showCard = [&](int index) {
        QSignalSpy shown(&view, &CardHTMLView::pageShown);
        view.setHtml(card(index));
        if (!processEventsUntil([&] { return shown.count() > 0; }, std::chrono::seconds(30)))
            fail("a card page never showed");
    };
    showCard(-1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < cards; ++i)
        showCard(i);
    const double ours = double(timer.nsecsElapsed()) / 1e6;

    QWebEngineView bareView;
    bareView.resize(640, 480);
    bareView.show();
    QWebEnginePage* bare = bareView.page();
    const auto showBare = [&](int index) {
        QSignalSpy finished(bare, &QWebEnginePage::loadFinished);
        bare->setHtml(CardPage::pageText(card(index), false, Theme::ColorScheme::light));
        if (!processEventsUntil([&] { return finished.count() > 0; }, std::chrono::seconds(30)))
            fail("a bare page never loaded");
    };
    showBare(-1);
    timer.restart();
    for (int i = 0; i < cards; ++i)
        showBare(i);
    const double plain = double(timer.nsecsElapsed()) / 1e6;

    std::printf("%d cards: CardHTMLView %.1f ms (%.2f ms a card), bare setHtml %.1f ms (%.2f ms a card), ratio %.2fx\n",
                cards, ours, ours / cards, plain, plain / cards, ours / plain);
    return 0;
}
