/*
 * Shows the figures found in a PDF as tickable rows with a search field above and a Start bar
 * below. The constructor builds the fixed widgets once; after that renderState(), renderList() and
 * renderBar() each refill their own part when the model values they watch change. Clicks and
 * typing go to the model, and the screen takes what is picked and listed from it. Pictures take a
 * separate path: loadVisibleThumbnails() asks for those of rows near the viewport, and the
 * loader's changed() signal leads to refreshPictures(), which hands them to the rows.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionPickView.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionPdfThumbnails.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"


#include <QBoxLayout>
#include <QSet>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using IndexKind = OcclusionFlowViewModel::IndexState::Kind;

} // namespace

// A candidate's picture fitted into its frame on the muted surface, or the photo symbol.
class CandidatePicture final : public QWidget {
public:
    explicit CandidatePicture(QImage image) : image_(std::move(image)) { setFixedSize(88, 60); }

    void setImage(const QImage& image)
    {
        // refreshPictures() passes every row its picture whenever one arrives, so an unchanged
        // image must not cause a repaint. The cache key identifies the image data without
        // comparing pixels, and is 0 for any null image.
        if (image.cacheKey() == image_.cacheKey())
            return;
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip comes first so that the fill and the picture both get the rounded corners.
        painter.setClipPath(continuousRoundedRect(QRectF(rect()), 10));
        painter.fillRect(rect(), Theme::Colors::surfaceMuted().current());
        if (image_.isNull()) {
            // Centres the 24 by 24 symbol in the 88 by 60 frame: (88 - 24) / 2 = 32 and (60 - 24)
            // / 2 = 18.
            IconProvider::paint(painter, QRectF(QPointF(32, 18), QSizeF(24, 24)), QStringLiteral("photo"),
                                Theme::Colors::textSecondary().current());
            return;
        }
        // A 480 by 320 image becomes 88 by about 58.7, since full height would need a width of 90;
        // the 1.3 left over is split above and below.
        QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

namespace {

// A candidate's row, made once per candidate of the index: its tick, its picture and its page
// texts, drawn on the accent tint while picked.
class CandidateRow final : public SorvelButton {
public:
    CandidateRow(OcclusionFlowViewModel* model, const OcclusionFigureCandidate& candidate, const QImage& image)
        : SorvelButton(QString(), [](const SorvelButton& button) {
              // The look is worked out from the checked state, so setChecked() is what switches
              // the tint and outline.
              const bool picked = button.isChecked();
              ButtonLook look;
              look.setsFont = false;
              look.fullWidth = true;
              look.padding = {8, 8, 8, 8};
              look.minimumSize = {0, 44};
              look.shape = SorvelShape::roundedRect(14);
              look.fill = picked ? Theme::Colors::accentTint() : Theme::Colors::surface();
              look.outline = picked ? Theme::Colors::tint().opacity(0.5) : Theme::Colors::border();
              return look;
          })
    {
        const QString key = OcclusionFlowViewModel::pickKey(candidate);
        auto* content = new QWidget;
        auto* layout = row(content, 12);
        tick_ = new SymbolView(QStringLiteral("circle"), [] { return Theme::Typography::font(TextStyle::title3); },
                               Theme::Colors::borderStrong());
        layout->addWidget(tick_, 0, Qt::AlignVCenter);
        picture_ = new CandidatePicture(image);
        layout->addWidget(picture_);
        auto* texts = new QWidget;
        auto* textColumn = column(texts, 4);
        auto* title = label(OcclusionQueueRules::pageText(candidate), TextStyle::subheadline, Theme::Colors::textPrimary(),
                            Weight::semibold);
        title->setMaximumLines(2);
        textColumn->addWidget(title);
        textColumn->addWidget(label(pageText(candidate.pageIndex), TextStyle::caption, Theme::Colors::textSecondary()));
        // Picked again, the figure makes a second set beside the cards it has.
        if (const qint64 made = model->cardsMadeBefore(candidate.pageIndex); made > 0) {
            // Counted by page, not by figure, so two candidates of one page show the same number.
            auto* has = label(counted("Already has %Ln card", "Already has %Ln cards", made), TextStyle::caption,
                              Theme::Colors::textSecondary(), Weight::semibold);
            has->setObjectName(QStringLiteral("occlusion.pick.hasCards"));
            textColumn->addWidget(has);
        }
        if (const qint64 quizzes = model->quizzesMadeBefore(candidate.pageIndex); quizzes > 0) {
            auto* has = label(counted("Already has %Ln quiz", "Already has %Ln quizzes", quizzes), TextStyle::caption,
                              Theme::Colors::textSecondary(), Weight::semibold);
            has->setObjectName(QStringLiteral("occlusion.pick.hasQuizzes"));
            textColumn->addWidget(has);
        }
        if (model->hadNoLabels(candidate)) {
            auto* none = label(OcclusionViews::text("Dropped before: it had no labels"), TextStyle::caption, Theme::Colors::textSecondary(),
                               Weight::semibold);
            none->setObjectName(QStringLiteral("occlusion.pick.noLabels"));
            textColumn->addWidget(none);
        }
        layout->addWidget(texts, 1, Qt::AlignVCenter);
        setContent(content);
        setCheckable(true);
        setAccessibleName(OcclusionQueueRules::pageText(candidate));
        // The number is one-based, so page index 4 gives occlusion.pick.5. Figures of one page
        // share this name; the property below holds the key that rows are matched by.
        setObjectName(QStringLiteral("occlusion.pick.%1").arg(candidate.pageIndex + 1));
        // loadVisibleThumbnails() reads this property to find the row's candidate, and skips
        // buttons without it.
        setProperty("occlusion.pickKey", key);
        // The model says what is picked: a click asks it, and the row shows its answer.
        connect(this, &SorvelButton::clicked, model, [this, model, candidate, key] {
            // A checkable button has already flipped itself when clicked is emitted, so if the
            // model does not take the pick, setChecked() puts the old state back. The tick symbol
            // is not touched here: it follows through renderList() and setPicked() once the picked
            // set changes.
            model->togglePick(candidate);
            setChecked(model->picked().contains(key));
        });
    }

    // The symbol and the checked state are set together, because the row's fill and outline read
    // only the latter.
    void setPicked(bool picked)
    {
        tick_->setSymbol(picked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        tick_->setColor(picked ? Theme::Colors::tint() : Theme::Colors::borderStrong());
        setChecked(picked);
        update();
    }
    void setImage(const QImage& image) { picture_->setImage(image); }

private:
    SymbolView* tick_ = nullptr;
    CandidatePicture* picture_ = nullptr;
};

QWidget* progress(const QString& title)
{
    auto* box = new QWidget;
    box->setMinimumHeight(160);
    auto* layout = column(box, 8);
    layout->addStretch(1);
    layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignHCenter);
    auto* caption = label(title, TextStyle::footnote, Theme::Colors::textSecondary());
    caption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption);
    layout->addStretch(1);
    return box;
}

} // namespace

// Builds every state page and label up front, including those for states that may not occur, so
// later renders find them ready and only the figure rows are made afterwards. The watchers are
// connected once the widgets they fill exist, and the three render calls at the end draw the first
// state.
OcclusionPickView::OcclusionPickView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.pick"));
    OcclusionFlowViewModel* model = inputs_.viewModel;
    // Owned by this view through its parent. The pixel ratio is read once, here, and every picture
    // is drawn for it.
    thumbnails_ = new OcclusionPdfThumbnails(
        {.uploadsRepository = model->dependencies().uploadsRepository,
         .setId = model->setId(),
         .fileHash = model->fileHash(),
         .cacheDirectory = inputs_.pdfCacheDirectory,
         .clock = inputs_.clock,
         .pixelRatio = devicePixelRatioF()},
        this);

    auto* body = new QWidget;
    auto* bodyLayout = column(body, 16);
    bodyLayout->setContentsMargins(24, 10, 24, 24);
    header_ = label({}, TextStyle::subheadline, Theme::Colors::textSecondary());
    header_->setObjectName(QStringLiteral("occlusion.pickHeader"));
    bodyLayout->addWidget(header_);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("occlusion.search"));
    search_->setPlaceholderText(text("Find a figure by caption, heading or page"));
    // textEdited reports only the user's typing, not setText() calls from code.
    connect(search_, &QLineEdit::textEdited, model, [model](const QString& query) { model->setQuery(query); });
    searchArea_ = new SorvelFieldStyle(search_);
    bodyLayout->addWidget(searchArea_);
    states_ = new Pages;
    loading_ = progress(text("Finding figures…"));
    failed_ = new QWidget;
    auto* failedBox = column(failed_, 10);
    failure_ = label({}, TextStyle::footnote, Theme::Colors::dangerText());
    failure_->setObjectName(QStringLiteral("occlusion.indexError"));
    failedBox->addWidget(failure_);
    failedBox->addWidget(button(text("Try again"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.tryAgain"),
                                [model] { model->loadIndex(); }),
                         0, Qt::AlignLeft);
    noStoredPdf_ = new QWidget;
    auto* lostBox = column(noStoredPdf_, 10);
    auto* lost = label(text("This PDF was uploaded before figure cards existed. Re-upload it to make figure "
                            "cards."),
                       TextStyle::subheadline, Theme::Colors::textPrimary());
    lost->setObjectName(QStringLiteral("occlusion.noStoredPdf"));
    lostBox->addWidget(lost);
    // Without a callback the page explains the situation but offers no button.
    if (inputs_.onReupload) {
        auto* reupload = button(text("Re-upload"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.reupload"),
                                inputs_.onReupload);
        reupload->setSymbol(QStringLiteral("arrow.up.doc"));
        lostBox->addWidget(reupload, 0, Qt::AlignLeft);
    }
    noFigures_ = label(text("No figures were found in this PDF."), TextStyle::footnote, Theme::Colors::textSecondary());
    noFigures_->setObjectName(QStringLiteral("occlusion.noFigures"));
    for (QWidget* page : {loading_, failed_, noStoredPdf_, noFigures_})
        states_->add(page);
    auto* stateHolder = new QWidget;
    column(stateHolder, 8)->addWidget(states_);
    bodyLayout->addWidget(stateHolder);
    list_ = new QWidget;
    QBoxLayout* listColumn = column(list_, 8);
    noMatch_ = label({}, TextStyle::footnote, Theme::Colors::textSecondary());
    noMatch_->setObjectName(QStringLiteral("occlusion.noMatch"));
    noMatch_->hide();
    listColumn->addWidget(noMatch_);
    // A row that goes or a search hides while the keyboard is on it (the index read again) hands
    // it to the row now in its place, else the search.
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(8);
    rows_->setEmptyStop(search_);
    // The figures are one Tab stop that the arrows walk, so Start is a Tab away.
    KeyboardConventions::makeRowsOneTabStop(rows_);
    listColumn->addWidget(rows_);
    // Stays hidden until renderList() finds a loaded index with at least one candidate.
    list_->hide();
    auto* listHolder = new QWidget;
    column(listHolder, 8)->addWidget(list_);
    bodyLayout->addWidget(listHolder);
    bodyLayout->addStretch(1);

    scroll_ = scrollArea(body);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadVisibleThumbnails(); });

    auto* layout = column(this, 0);
    // The scroll area takes all spare height and the bar sits outside it, so Start stays in view
    // however long the list is.
    layout->addWidget(scroll_, 1);
    auto* barHolder = new QWidget;
    auto* barLayout = column(barHolder, 0);
    auto* barContent = new QWidget;
    auto* barColumn = column(barContent, 8);
    notice_ = label({}, TextStyle::caption, Theme::Colors::warningText());
    notice_->setObjectName(QStringLiteral("occlusion.pickNotice"));
    notice_->hide();
    barColumn->addWidget(notice_);
    repeat_ = label({}, TextStyle::caption, Theme::Colors::warningText());
    repeat_->setObjectName(QStringLiteral("occlusion.pickHasCards"));
    repeat_->hide();
    barColumn->addWidget(repeat_);
    summary_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    summary_->setObjectName(QStringLiteral("occlusion.pickSummary"));
    barColumn->addWidget(summary_);
    start_ = fillWidth(button({}, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.start"), [model] { model->start(); }));
    barColumn->addWidget(start_);
    bar_ = glassBar(barContent);
    barLayout->addWidget(bar_);
    layout->addWidget(barHolder);

    const auto state = [model] {
        return std::tuple(model->indexState(), model->candidates(), model->fileName());
    };
    // Each part is redrawn for changes in its own tuple, so typing a query does not touch the bar
    // and a new notice does not touch the rows. A renderer that comes to depend on another model
    // value needs it in its tuple.
    onPartChanged(model, this, state, [this] { renderState(); });
    onPartChanged(model, this, [model] { return std::tuple(model->indexState(), model->visibleCandidates(), model->picked(), model->query()); },
                  [this] { renderList(); });
    onPartChanged(model, this, [model] { return std::tuple(model->indexState(), model->picked(), model->pickNotice()); },
                  [this] { renderBar(); });
    connect(thumbnails_, &OcclusionPdfThumbnails::changed, this, [this] { refreshPictures(); });
    renderState();
    renderList();
    renderBar();
}

OcclusionPickView::~OcclusionPickView() = default;

void OcclusionPickView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Waits for the event loop, because rows have no final positions until the layout has run.
    QTimer::singleShot(0, this, [this] { loadVisibleThumbnails(); });
}

// A taller view uncovers rows without any scrolling, so the pictures are checked here as well.
void OcclusionPickView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    loadVisibleThumbnails();
}

// Fills the header and chooses what stands above the list: a spinner, an error, a notice or
// nothing. The search field shows only when there are figures to search.
void OcclusionPickView::renderState()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const auto& state = model->indexState();
    const bool noStoredPdf = state.kind == IndexKind::noStoredPdf;
    header_->setVisible(!noStoredPdf);
    header_->setText(counted("%1 · %Ln figure found. It is read on its own, in about %2 s. You start deciding as soon as "
                             "it is read.",
                             "%1 · %Ln figures found. Each figure is read on its own, about %2 s, one after another. You "
                             "start deciding as soon as the first one is read.",
                             model->candidates().size())
                         .arg(shownInSentence(model->fileName()))
                         .arg(OcclusionQueueRules::secondsPerFigure));
    const bool searches = state.kind == IndexKind::loaded && !model->candidates().isEmpty();
    if (searches)
        searchArea_->show();
    else
        searchArea_->hide();
    // Stays null for a loaded index with candidates: then no state page is wanted and renderList()
    // shows the rows.
    QWidget* next = nullptr;
    switch (state.kind) {
    case IndexKind::loading:
        next = loading_;
        break;
    case IndexKind::failed:
        failure_->setText(state.message);
        next = failed_;
        break;
    case IndexKind::noStoredPdf:
        next = noStoredPdf_;
        break;
    case IndexKind::loaded:
        if (model->candidates().isEmpty())
            next = noFigures_;
        break;
    }
    states_->showPage(next);
}

// Lines the rows up with the model's search result and picks. Rows are matched to candidates by
// pickKey() alone, so a kept row is updated in place rather than rebuilt.
void OcclusionPickView::renderList()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    if (model->indexState().kind != IndexKind::loaded || model->candidates().isEmpty()) {
        list_->hide();
        return;
    }
    // One row per candidate of the index, kept across searches and picks: a search only shows
    // and hides them, those it lists first and in its order.
    const QList<OcclusionFigureCandidate> visible = model->visibleCandidates();
    // With candidates A, B and C and a search that finds C, then A, the list becomes C, A, B and B
    // is hidden. B stays in the list because leaving it out would drop its row.
    QList<OcclusionFigureCandidate> listed = visible;
    QSet<QString> shown;
    for (const OcclusionFigureCandidate& candidate : visible)
        shown.insert(OcclusionFlowViewModel::pickKey(candidate));
    for (const OcclusionFigureCandidate& candidate : model->candidates())
        if (!shown.contains(OcclusionFlowViewModel::pickKey(candidate)))
            listed.append(candidate);
    noMatch_->setText(text("Nothing matches “%1”.").arg(model->query()));
    noMatch_->setVisible(visible.isEmpty());
    rows_->setRows(
        listed, OcclusionFlowViewModel::pickKey,
        [&](const OcclusionFigureCandidate& candidate) {
            const QString key = OcclusionFlowViewModel::pickKey(candidate);
            // A picture loaded earlier goes straight into the new row; otherwise value() gives a
            // null image and the photo symbol shows.
            auto* row = new CandidateRow(model, candidate, thumbnails_->images().value(key));
            row->setPicked(model->picked().contains(key));
            // Made hidden when the search leaves it out; the list shows the rest.
            if (!shown.contains(key))
                row->hide();
            return row;
        },
        [&](CandidateRow& row, const OcclusionFigureCandidate& candidate) {
            const QString key = OcclusionFlowViewModel::pickKey(candidate);
            row.setPicked(model->picked().contains(key));
            row.setVisible(shown.contains(key));
        });
    // No room for rows a search hides all of under its line.
    rows_->setVisible(!visible.isEmpty());
    // Shown before the pictures are asked for, since loadVisibleThumbnails() returns at once while
    // the list is hidden.
    list_->show();
    refreshPictures();
    // Put off so that rows just added or moved are laid out before their positions are measured.
    QTimer::singleShot(0, this, [this] { loadVisibleThumbnails(); });
}

void OcclusionPickView::refreshPictures()
{
    // Goes over all rows because changed() does not say which picture arrived.
    for (const QString& key : rows_->keys())
        if (auto* row = rows_->row<CandidateRow>(key))
            row->setImage(thumbnails_->images().value(key));
}

// Refreshes the notice, the warning about cards already made, the summary and the Start button
// from the model. Without a stored PDF there is nothing to pick from, so the bar is hidden and its
// texts wait for the next call.
void OcclusionPickView::renderBar()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    if (model->indexState().kind == IndexKind::noStoredPdf) {
        bar_->hide();
        return;
    }
    const int picked = int(model->picked().size());
    const auto& notice = model->pickNotice();
    notice_->setText(notice.value_or(QString()));
    notice_->setVisible(notice.has_value());
    const qsizetype repeated = model->pickedWithCards();
    repeat_->setText(counted("%Ln picked figure already has cards: making it again adds a second set beside them.",
                             "%Ln picked figures already have cards: making them again adds a second set beside them.",
                             repeated));
    repeat_->setVisible(repeated > 0);
    summary_->setText(picked > 0 ? counted("%Ln figure picked · %1", "%Ln figures picked · %1", picked).arg(OcclusionQueueRules::readingNote(picked))
                                 : text("Pick the figures you want cards for."));
    start_->setText(picked > 0 ? counted("Start with %Ln figure", "Start with %Ln figures", picked) : text("Pick figures to start"));
    // With nothing picked the button is disabled, so a click cannot reach model->start() with an
    // empty choice.
    setEnabledKeepingKeyboard(start_, picked > 0);
    bar_->show();
}

// Asks the loader for the pictures of rows on or near the screen, so a long PDF does not draw
// pages nobody scrolls to. It runs on every scroll step, resize and list change, which is cheap to
// repeat because load() ignores keys already drawn or in progress.
void OcclusionPickView::loadVisibleThumbnails()
{
    if (!list_->isVisible() || !isVisible())
        return;
    // Looks 200 pixels past both edges so pictures start before their rows scroll in. In a
    // viewport 600 high, a row at 750 is loaded and one at 900 is not.
    const QRect viewport = scroll_->viewport()->rect().adjusted(0, -200, 0, 200);
    for (auto* rowButton : list_->findChildren<SorvelButton*>()) {
        if (!rowButton->isVisible())
            continue;
        const QVariant key = rowButton->property("occlusion.pickKey");
        if (!key.isValid())
            continue;
        const QRect area(rowButton->mapTo(scroll_->viewport(), QPoint(0, 0)), rowButton->size());
        if (!viewport.intersects(area))
            continue;
        // load() needs the whole candidate, and the row carries only its key as a property, so the
        // candidate is looked up here.
        for (const OcclusionFigureCandidate& candidate : inputs_.viewModel->candidates())
            if (OcclusionFlowViewModel::pickKey(candidate) == key.toString())
                thumbnails_->load(candidate, key.toString());
    }
}

} // namespace sorvel

#include "moc_OcclusionPickView.cpp"
