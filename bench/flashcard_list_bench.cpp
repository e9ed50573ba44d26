// The card list of a deck beside a bare QListView of the same previews, offscreen, at 1,250, 5,000
// and 10,000 cards: from the screen being shown to its first rows painted (the bare side strips the
// same HTML into a string model under a search field), then one search keystroke to the next paint
// showing what it found: typed into each side's search field, what the keystroke left pending run
// as the event loop runs it (the list's scheduled update, the bare view's delayed layout), then the
// window painted; the bare side filters through a proxy model. The older keystroke baseline is
// printed beside it: a proxy filter set directly, with no field, and a repaint that comes before
// the bare view has laid its rows out, so it paints none of them. The list is the all-cards form the
// flashcards tab makes (review and create-card callbacks, the shelf's allowance), and each round
// starts with no row laid out, as when a deck is first opened. Both sides alternate over the rounds;
// the ratios ours / bare are printed in wall-clock time and in processor time of the whole process
// (the list builds its items on a worker thread), the steadier figure on a loaded machine. Both
// sides draw in the program's own style and fonts.
//
// Usage: flashcard_list_bench [rounds] [cards...]   (default 9 rounds of 1250 5000 10000)
#include "BenchSupport.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardRowPreview.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

QList<Flashcard> deck(int count)
{
    QList<Flashcard> cards;
    for (int i = 0; i < count; ++i) {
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

// How a keystroke reaches its paint.
enum class Keystroke {
    // Typed into the search field, then the event loop runs as the program's would until the list
    // has been painted with what the keystroke found.
    typed,
    // The older baseline: the bare side's proxy filter set directly and the view repainted at once.
    filterOnly,
};

// Turns of the event loop, as the program's loop takes them, until `painted` holds.
void runUntil(const bool& painted, const char* what)
{
    for (int turn = 0; !painted; ++turn) {
        if (turn == 100'000)
            fail(what);
        QCoreApplication::processEvents();
    }
}

// Notes a paint of `widget` that shows the keystroke's rows (`shows` holds as it begins).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<bool()> shows) : shows_(std::move(shows)) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && shows_())
            painted = true;
        return false;
    }

private:
    std::function<bool()> shows_;
};

// Qt's item delegate, noting that it painted an item.
class NotingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painted = true;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable bool painted = false;
};

bench::TwoPhases ours(const std::shared_ptr<DeckRepository>& repository, qsizetype count, Keystroke keystroke)
{
    FlashcardRowPreview::dropAll();
    bench::PhaseClock clock;
    FlashcardListView view({.dependencies = {.flashcardsRepository = repository},
                            .setId = QStringLiteral("bench"),
                            .browseNewCardAllowance = 20,
                            .onStartReview = [](const FlashcardShelfTile&) {},
                            .offersCreateCard = true,
                            .clock = Clock::system()});
    view.resize(520, 900);
    view.show();
    bench::waitFor([&] { return view.rows()->keys().size() == count && !view.viewModel()->isLoading(); },
                   "flashcard_list_bench: the list never loaded");
    view.updateNow();
    view.repaint();
    bench::TwoPhases times;
    times.first = clock.lap();
    if (view.rows()->liveRowCount() == 0)
        fail("no row was painted");
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("flashcards.list.search"));
    if (keystroke == Keystroke::typed) {
        const PaintWatch watch(view.rows()->viewport(), [&] { return view.rows()->keys().size() < count; });
        clock.restart();
        QTest::keyClick(search, Qt::Key_7);
        runUntil(watch.painted, "flashcard_list_bench: the list never painted what it found");
        times.second = clock.lap();
    } else {
        clock.restart();
        QTest::keyClick(search, Qt::Key_7);
        view.updateNow();
        view.repaint();
        times.second = clock.lap();
    }
    if (view.rows()->keys().size() >= count || view.rows()->liveRowCount() == 0)
        fail("the search did not narrow the list");
    return times;
}

bench::TwoPhases bare(const QList<Flashcard>& cards, Keystroke keystroke)
{
    bench::PhaseClock clock;
    QStringList previews;
    previews.reserve(cards.size());
    for (const Flashcard& card : cards)
        previews.append(HtmlStripper::strip(card.questionHTML.value_or(QString())));
    QStringListModel model(previews);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    if (keystroke == Keystroke::filterOnly) {
        QListView view;
        view.setModel(&proxy);
        view.setUniformItemSizes(true);
        view.resize(520, 900);
        view.show();
        QCoreApplication::processEvents();
        view.repaint();
        bench::TwoPhases times;
        times.first = clock.lap();
        proxy.setFilterFixedString(QStringLiteral("7"));
        view.repaint();
        times.second = clock.lap();
        return times;
    }
    NotingDelegate delegate; // outlives the view
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* search = new QLineEdit;
    QObject::connect(search, &QLineEdit::textEdited, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    column->addWidget(search);
    auto* view = new QListView;
    view->setModel(&proxy);
    view->setUniformItemSizes(true);
    view->setItemDelegate(&delegate);
    column->addWidget(view, 1);
    window.resize(520, 900);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    bench::TwoPhases times;
    times.first = clock.lap();
    delegate.painted = false;
    clock.restart();
    QTest::keyClick(search, Qt::Key_7);
    runUntil(delegate.painted, "flashcard_list_bench: the bare list never painted what it found");
    times.second = clock.lap();
    if (proxy.rowCount() >= cards.size() || !view->indexAt(QPoint(4, 4)).isValid())
        fail("the bare search did not narrow its list");
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's own style and fonts, as its main window gets them.
    QApplication::setStyle(new ApplicationStyle);
    ThemeEnvironment::shared().applyToApplication();
    const auto [rounds, sizes] = bench::roundsAndSizes(argc, argv, 9, {1250, 5000, 10000});
    const QLocale english(QLocale::English);
    bench::printPhaseHeader(rounds);
    for (const int size : sizes) {
        const QList<Flashcard> cards = deck(size);
        const auto repository = std::make_shared<DeckRepository>(cards);
        // Warm-up: fonts, symbols, the collator.
        for (const Keystroke keystroke : {Keystroke::typed, Keystroke::filterOnly}) {
            ours(repository, size, keystroke);
            bare(cards, keystroke);
        }
        const QString cardsText = english.toString(size);
        const QByteArray first = QStringLiteral("%1 cards to first painted rows").arg(cardsText).toUtf8();
        const QByteArray second = QStringLiteral("%1 cards, a search keystroke to next paint").arg(cardsText).toUtf8();
        bench::compareTwoPhases(
            rounds, [&] { return ours(repository, size, Keystroke::typed); }, [&] { return bare(cards, Keystroke::typed); },
            first.constData(), second.constData());
        bench::CostPairs older;
        for (const auto& [mine, theirs] :
             bench::alternating(rounds, [&] { return ours(repository, size, Keystroke::filterOnly); },
                                [&] { return bare(cards, Keystroke::filterOnly); }))
            older.rounds.emplace_back(mine.second, theirs.second);
        const QByteArray olderLabel = QStringLiteral("%1 cards, keystroke (older: bare paints no row)").arg(cardsText).toUtf8();
        bench::printCosts(olderLabel.constData(), older);
    }
    return 0;
}
