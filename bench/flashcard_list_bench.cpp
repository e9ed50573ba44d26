// The card list of 5,000 cards beside a bare QListView of the same previews, offscreen: from the
// screen being shown to its first rows painted (the bare side strips the same HTML into a string
// model), then one search keystroke to the next paint (the bare side filters through a proxy
// model). Both sides alternate over the rounds; the ratios ours / bare are printed in wall-clock
// time and in processor time of the whole process (the list builds its items on a worker thread),
// the steadier figure on a loaded machine.
//
// Usage: flashcard_list_bench [rounds]   (default 5)
#include "BenchSupport.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

constexpr int cardCount = 5000;

QList<Flashcard> deck()
{
    QList<Flashcard> cards;
    for (int i = 0; i < cardCount; ++i) {
        Flashcard card;
        card.id = QStringLiteral("card-%1").arg(i);
        card.questionHTML = QStringLiteral("<p>What does step <b>%1</b> of the Krebs cycle make from citrate?</p>").arg(i);
        card.answerHTML = QStringLiteral("<p>Isocitrate, then α-ketoglutarate and NADH (%1).</p>").arg(i);
        CardMeta meta;
        meta.id = card.id;
        meta.tags = QList<QString>{QStringLiteral("Biology::Metabolism"), QStringLiteral("Chapter %1").arg(i % 40)};
        card.meta = meta;
        cards.append(card);
    }
    return cards;
}

class DeckRepository : public FlashcardsRepository {
public:
    explicit DeckRepository(QList<Flashcard> cards) : FlashcardsRepository(Clock::system()), cards_(std::move(cards)) {}
    QList<Flashcard> fetchFlashcards(const QString&) override { return cards_; }
    FlashcardReviewSession loadReviewSession(const QString&, qint64) override { return {}; }
    QuickStats fetchCachedQuickStats(const QString&) override { return {}; }
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString&) override { return std::nullopt; }
    void submitReview(const QString&, const QString&, FlashcardReviewRating, std::optional<std::chrono::duration<double>>) override {}
    void changeCardState(const QString&, const QList<QString>&, const FlashcardStateChange&) override {}
    void deleteCard(const QString&, const QString&) override {}
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> previewIntervals(const QString&, const QString&,
                                                                                     const QDateTime&) override
    {
        return {};
    }

private:
    QList<Flashcard> cards_;
};

void fail(const char* what)
{
    std::fprintf(stderr, "flashcard_list_bench: %s\n", what);
    std::exit(1);
}

// Processor time of every thread of this process, in milliseconds.
double processCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Times {
    double firstPaint = 0;
    double keystroke = 0;
    double firstPaintCpu = 0;
    double keystrokeCpu = 0;
};

// Wall-clock and processor time from the last restart.
struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = 0;
    void restart()
    {
        cpuStart = processCpuMs();
        wall.restart();
    }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return processCpuMs() - cpuStart; }
};

Times ours(const std::shared_ptr<DeckRepository>& repository)
{
    Stopwatch timer;
    timer.restart();
    FlashcardListView view({.dependencies = {.flashcardsRepository = repository}, .setId = "bench", .clock = Clock::system()});
    view.resize(520, 900);
    view.show();
    if (!processEventsUntil([&] { return view.rows()->keys().size() == cardCount && !view.viewModel()->isLoading(); },
                            std::chrono::seconds(60)))
        fail("the list never loaded");
    view.updateNow();
    view.repaint();
    Times times;
    times.firstPaint = timer.wallMs();
    times.firstPaintCpu = timer.cpuMs();
    auto* search = view.findChild<QLineEdit*>("flashcards.list.search");
    timer.restart();
    QTest::keyClick(search, Qt::Key_7);
    view.updateNow();
    view.repaint();
    times.keystroke = timer.wallMs();
    times.keystrokeCpu = timer.cpuMs();
    if (view.rows()->keys().size() >= cardCount || view.rows()->liveRowCount() == 0)
        fail("the search did not narrow the list");
    return times;
}

Times bare(const QList<Flashcard>& cards)
{
    Stopwatch timer;
    timer.restart();
    QStringList previews;
    previews.reserve(cards.size());
    for (const Flashcard& card : cards)
        previews.append(HtmlStripper::strip(card.questionHTML.value_or(QString())));
    QStringListModel model(previews);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.setUniformItemSizes(true);
    view.resize(520, 900);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    Times times;
    times.firstPaint = timer.wallMs();
    times.firstPaintCpu = timer.cpuMs();
    timer.restart();
    proxy.setFilterFixedString(QStringLiteral("7"));
    view.repaint();
    times.keystroke = timer.wallMs();
    times.keystrokeCpu = timer.cpuMs();
    return times;
}

// One figure over the rounds: ours / bare per round, and each side's times.
struct Series {
    std::vector<double> ratios, ours, bare;
    void add(double mine, double theirs)
    {
        ratios.push_back(mine / theirs);
        ours.push_back(mine);
        bare.push_back(theirs);
    }
    void print(const char* label) const
    {
        bench::printRatios(label, ratios);
        std::printf("  median ms: %.1f / %.1f\n", bench::median(ours), bench::median(bare));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const QList<Flashcard> cards = deck();
    const auto repository = std::make_shared<DeckRepository>(cards);
    ours(repository); // warm-up: fonts, symbols, the collator
    bare(cards);
    Series paint, key, paintCpu, keyCpu;
    for (const auto& [mine, theirs] :
         bench::alternating(rounds, [&] { return ours(repository); }, [&] { return bare(cards); })) {
        paint.add(mine.firstPaint, theirs.firstPaint);
        key.add(mine.keystroke, theirs.keystroke);
        paintCpu.add(mine.firstPaintCpu, theirs.firstPaintCpu);
        keyCpu.add(mine.keystrokeCpu, theirs.keystrokeCpu);
    }
    std::printf("min / median / max of %d rounds\n", rounds);
    paint.print("load to first painted rows, 5,000 cards (ours / bare)");
    paintCpu.print("  the same in processor time");
    key.print("one search keystroke to the next paint (ours / bare)");
    keyCpu.print("  the same in processor time");
    return 0;
}
