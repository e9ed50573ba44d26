#include "SorvelFeatureFlashcards/Shelf/FlashcardTodayBand.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

QWidget* countCell(qint64 count, const QString& label, const QString& name)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* number = new ThemedText(QLocale().toString(count), flashcardsFont(TextStyle::title3, Weight::bold), C::textPrimary());
    number->setWrap(false);
    number->setObjectName(name + QStringLiteral(".count"));
    column->addWidget(number);
    column->addWidget(new ThemedText(label, [] { return Theme::Typography::caption().font(); }, C::textSecondary()));
    column->addStretch(1);
    auto* cell = sorvelSurface(content, 10);
    cell->setObjectName(name);
    cell->setAccessibleName(QLocale().toString(count) + QLatin1Char(' ') + label);
    return cell;
}

SorvelButton* ghost(const QString& title, const QString& symbol, const std::function<void()>& action)
{
    auto* button = new SorvelButton(title, SorvelGhostButtonStyle{});
    button->setSymbol(symbol);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

// The divider between the top row and the actions.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), C::border().current()); }
};

} // namespace

FlashcardTodayCounts::FlashcardTodayCounts(const FlashcardShelf& shelf, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.today.counts"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(countCell(shelf.totals.due, flashcardsText("Due"), QStringLiteral("flashcards.today.due")), 1);
    layout_->addWidget(countCell(shelf.newCardsToday(),
                                 QCoreApplication::translate("Flashcards", "New (to do today)",
                                                             "Flashcards count: new cards today's review introduces"),
                                 QStringLiteral("flashcards.today.newToday")),
                       1);
    layout_->addWidget(countCell(shelf.newCardsLater(),
                                 QCoreApplication::translate("Flashcards", "In Queue",
                                                             "Flashcards count: new cards left for later days"),
                                 QStringLiteral("flashcards.today.queuedNew")),
                       1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChange(this, [this] { relayout(); });
    relayout();
}

bool FlashcardTodayCounts::isStacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

void FlashcardTodayCounts::relayout()
{
    const bool stacked = ThemeEnvironment::shared().isAccessibilitySize();
    layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

FlashcardTodayBand::MainButton FlashcardTodayBand::mainButton(const FlashcardShelf& shelf)
{
    if (shelf.totals.total == 0)
        return MainButton::makeFlashcards;
    if (shelf.cardsToStudyToday() != 0 || shelf.extraNewBatch <= 0)
        return MainButton::review;
    return MainButton::extraReview;
}

bool FlashcardTodayBand::mainButtonEnabled(const FlashcardShelf& shelf)
{
    return mainButton(shelf) != MainButton::review || shelf.cardsToStudyToday() != 0;
}

FlashcardTodayBand::FlashcardTodayBand(const FlashcardShelf& shelf, Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.today"));
    setAccessibleName(flashcardsText("Today"));
    const QuickStats& totals = shelf.totals;
    const qint64 toReview = shelf.cardsToStudyToday();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(16);

    // Left column: headline and main button.
    auto* top = new QHBoxLayout;
    top->setSpacing(32);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    auto* headline = new QVBoxLayout;
    headline->setSpacing(4);
    auto* today = new ThemedText(flashcardsText("TODAY"), flashcardsFont(TextStyle::caption, Weight::bold), C::accentText());
    today->setTracking(1);
    headline->addWidget(today);
    if (totals.total == 0) {
        auto* none = new ThemedText(flashcardsText("No cards yet"), flashcardsFont(TextStyle::title2, Weight::bold),
                                    C::textPrimary());
        none->setObjectName(QStringLiteral("flashcards.today.headline"));
        headline->addWidget(none);
        headline->addWidget(new ThemedText(flashcardsText("Make them from a PDF, write one, or import an Anki deck."),
                                           flashcardsFont(TextStyle::subheadline, Weight::regular), C::textSecondary()));
    } else if (toReview != 0) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* number = new ThemedText(LocaleText::count(toReview), [] { return Theme::Typography::hero().font(); },
                                      C::textPrimary());
        number->setWrap(false);
        number->setObjectName(QStringLiteral("flashcards.today.headline"));
        line->addWidget(number, 0, Qt::AlignBaseline);
        auto* label = new ThemedText(
            flashcardsCounted("%Ln card to review", "%Ln cards to review", toReview),
            flashcardsFont(TextStyle::headline, Weight::semibold), C::textSecondary());
        label->setWrap(false);
        line->addWidget(label, 0, Qt::AlignBottom);
        line->addStretch(1);
        headline->addLayout(line);
    } else {
        auto* done = new ThemedText(flashcardsText("All caught up"), flashcardsFont(TextStyle::title2, Weight::bold),
                                    C::textPrimary());
        done->setObjectName(QStringLiteral("flashcards.today.headline"));
        headline->addWidget(done);
    }
    left->addLayout(headline);

    const auto shared = std::make_shared<Actions>(std::move(actions));
    const auto call = [shared](std::function<void()> Actions::*member) {
        return [shared, member] {
            if ((*shared).*member)
                ((*shared).*member)();
        };
    };
    SorvelButton* main = nullptr;
    switch (mainButton(shelf)) {
    case MainButton::makeFlashcards:
        main = new SorvelButton(flashcardsText("Make Flashcards"), SorvelPrimaryButtonStyle{});
        main->setSymbol(QStringLiteral("sparkles"));
        connect(main, &QAbstractButton::clicked, this, call(&Actions::onGenerate));
        break;
    case MainButton::review:
        main = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
        FlashcardStartReviewLabel::apply(main);
        main->setEnabled(toReview != 0);
        connect(main, &QAbstractButton::clicked, this, call(&Actions::onReview));
        break;
    case MainButton::extraReview:
        main = new SorvelButton(flashcardsText("Extra Review"), SorvelPrimaryButtonStyle{});
        main->setSymbol(QStringLiteral("play.fill"));
        connect(main, &QAbstractButton::clicked, this, call(&Actions::onExtraReview));
        break;
    }
    main->setObjectName(QStringLiteral("flashcards.today.review"));
    // The flashcards' main control: where the keyboard comes back to when a screen over them goes.
    KeyboardConventions::markLanding(main);
    main->setFixedWidth(240);
    main->setMinimumHeight(32);
    left->addWidget(main);
    top->addLayout(left);

    if (totals.total != 0) {
        auto* right = new QVBoxLayout;
        right->setSpacing(10);
        auto* total = new ThemedText(flashcardsCounted("%Ln card in this subject", "%Ln cards in this subject", totals.total),
                                     flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary());
        total->setObjectName(QStringLiteral("flashcards.today.total"));
        right->addWidget(total);
        right->addWidget(new FlashcardBucketBar(totals));
        right->addWidget(new FlashcardBucketCounts(totals));
        if (totals.buried >= 1 || totals.suspended >= 1) {
            QuickStats setAside;
            setAside.buried = totals.buried;
            setAside.suspended = totals.suspended;
            auto* line = new QHBoxLayout;
            line->setSpacing(10);
            const auto font = flashcardsFont(TextStyle::footnote, Weight::semibold);
            QStringList spoken;
            const auto add = [&](const QString& text, const QString& symbol) {
                line->addWidget(new SymbolView(symbol, font, C::textSecondary()));
                auto* words = new ThemedText(text, font, C::textSecondary());
                words->setWrap(false);
                line->addWidget(words);
                spoken << text;
            };
            if (totals.suspended >= 1)
                add(flashcardsText("%Ln buried", int(totals.suspended)), QStringLiteral("archivebox"));
            if (totals.buried >= 1)
                add(flashcardsText("%Ln suspended", int(totals.buried)), QStringLiteral("pause.circle"));
            line->addStretch(1);
            auto* holder = new QWidget;
            holder->setObjectName(QStringLiteral("flashcards.today.setAside"));
            holder->setLayout(line);
            holder->setAccessibleName(spoken.join(QStringLiteral(", ")));
            right->addWidget(holder);
        }
        top->addLayout(right, 1);
    } else {
        top->addStretch(1);
    }
    column->addLayout(top);
    column->addWidget(new Hairline);

    auto* actionsRow = new QHBoxLayout;
    actionsRow->setSpacing(6);
    actionsRow->addStretch(1);
    if (totals.total != 0) {
        auto* make = ghost(flashcardsText("Make Flashcards"), QStringLiteral("sparkles"), call(&Actions::onGenerate));
        make->setObjectName(QStringLiteral("flashcards.today.makeFlashcards"));
        actionsRow->addWidget(make);
    }
    auto* import = ghost(flashcardsText("Import Anki"), QStringLiteral("square.and.arrow.down"), call(&Actions::onImport));
    import->setObjectName(QStringLiteral("flashcards.today.importAnki"));
    actionsRow->addWidget(import);
    if (totals.total == 0) {
        auto* create = ghost(flashcardsText("Create Card"), QStringLiteral("plus"), call(&Actions::onCreate));
        create->setObjectName(QStringLiteral("flashcards.createCard"));
        actionsRow->addWidget(create);
    } else {
        auto* browse = ghost(flashcardsCounted("Browse the %Ln card", "Browse all %Ln cards", totals.total), QStringLiteral("list.bullet"),
                             call(&Actions::onBrowseAll));
        browse->setObjectName(QStringLiteral("flashcards.shelf.browseAll"));
        actionsRow->addWidget(browse);
    }
    column->addLayout(actionsRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content, 0));
}

} // namespace sorvel

#include "moc_FlashcardTodayBand.cpp"
