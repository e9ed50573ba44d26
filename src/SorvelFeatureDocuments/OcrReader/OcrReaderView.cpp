#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"

#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvel {

namespace {

QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

constexpr int columnSpacing = 16;
constexpr double directionThreshold = 4;

// A guess of a card's height before it is built, from its text and images.
int estimatedHeight(const OcrPage& page)
{
    const qsizetype characters = page.markdown.size();
    return 24 * 2 + 24 + int(22 * (characters / 80 + page.markdown.count(u'\n') / 2 + 1)) + int(page.images.size()) * 160;
}

// "READING START" between two bars, as one element for a screen reader.
QWidget* boundaryLabel(const QString& title, const QString& name)
{
    auto* label = new QWidget;
    label->setObjectName(name);
    label->setAccessibleName(title);
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    const auto bar = [] {
        auto* line = new QWidget;
        line->setFixedHeight(2);
        fillWithThemeColor(line, Theme::Colors::textPrimary());
        return line;
    };
    row->addWidget(bar(), 1);
    auto* caption = new ThemedText(title.toUpper(), [] {
        return Theme::Typography::font(Theme::Typography::TextStyle::subheadline, Theme::Typography::Design::default_,
                                       Theme::Typography::Weight::semibold);
    }, Theme::Colors::textPrimary());
    caption->setObjectName(name + QStringLiteral(".title"));
    caption->setWrap(false);
    row->addWidget(caption);
    row->addWidget(bar(), 1);
    return label;
}

} // namespace

struct OcrReaderView::Row {
    qsizetype position = 0;
    qint64 number = 0;
    bool startsReading = false;
    bool endsReading = false;
    // Built once the row comes near the view: the labels and the card, measured for the width.
    QWidget* container = nullptr;
    OcrPageView* page = nullptr;
    // Guessed until built.
    int height = 0;
    int y = 0;
};

OcrReaderView::OcrReaderView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.myCopy"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("reader.myCopy.scroll"));
    // The reader sizes its column itself, so a card built near the view is placed at once.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setFocusPolicy(Qt::NoFocus);
    column_ = new QWidget;
    scroll_->setWidget(column_);
    layout->addWidget(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (updating_)
            return;
        heldPage_.reset();
        const int top = scroll_->verticalScrollBar()->value();
        realizeAround(top, top + scroll_->viewport()->height());
        handlePagePositions();
    });
    connect(scroll_->verticalScrollBar(), &QScrollBar::sliderPressed, this, &OcrReaderView::userTookOver);
    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    // The pages are one Tab stop, the reader itself, which its keys scroll through: Tab comes to
    // the reading where it is and goes on to what follows (a page's text still takes a click).
    KeyboardConventions::makeOneTabStop(this, column_);
}

void OcrReaderView::keyPressEvent(QKeyEvent* event)
{
    if (!scrollByKey(*event))
        QWidget::keyPressEvent(event);
}

bool OcrReaderView::scrollByKey(const QKeyEvent& key)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    const bool shift = key.modifiers() == Qt::ShiftModifier;
    if (key.modifiers() != Qt::NoModifier && !(shift && key.key() == Qt::Key_Space))
        return false;
    switch (key.key()) {
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Space:
        bar->triggerAction(shift ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return true;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return true;
    default:
        return false;
    }
}

OcrReaderView::~OcrReaderView() { tasks_.cancelAll(); }

void OcrReaderView::setBundle(const OcrBundle& bundle, const OcrPageNumbering& numbering)
{
    Content content = content_;
    content.bundle = bundle;
    content.numbering = numbering;
    setContent(std::move(content));
}

void OcrReaderView::setContent(Content content)
{
    const bool structure = !rows_.size() || content.bundle != content_.bundle || content.numbering != content_.numbering ||
                           content.visiblePageRange != content_.visiblePageRange ||
                           content.trackedPageRange != content_.trackedPageRange;
    content_ = std::move(content);
    if (structure) {
        rebuild();
        // New pages open at the page asked for, without animation; the top of the column they
        // stand at for a moment is built and reported only when no page is asked for.
        lastObserved_.reset();
        if (!scrollToTarget(targetPageNumber_, false)) {
            realizeInViewFirst();
            handlePagePositions();
        }
        return;
    }
    updatePages();
}

QList<qint64> OcrReaderView::trackedNumbers() const
{
    return OcrReadingPositions::trackedPageNumbers(shown_, content_.numbering, content_.trackedPageRange);
}

void OcrReaderView::rebuild()
{
    updating_ = true;
    heldPage_.reset();
    for (auto& row : rows_)
        delete row->container;
    rows_.clear();
    const QList<OcrPage>& pages = content_.bundle.document.pages;
    // Made the first time a copy has no pages, then only shown and hidden: it says the same each time.
    if (pages.isEmpty() && !empty_) {
        empty_ = new SorvelEmptyState(docText("My copy is empty"), docText("This document has no text in My copy."),
                                      QStringLiteral("doc.text.magnifyingglass"), {}, column_);
        empty_->setObjectName(QStringLiteral("reader.myCopy.empty"));
    }
    if (empty_)
        empty_->setVisible(pages.isEmpty());
    if (pages.isEmpty()) {
        shown_.clear();
        layoutRows();
        updating_ = false;
        return;
    }
    shown_ = OcrReadingPositions::shownPageIndexes(pages.size(), content_.numbering, content_.visiblePageRange);
    const QList<qint64> tracked = trackedNumbers();
    rows_.reserve(size_t(shown_.size()));
    for (const qsizetype position : shown_) {
        auto row = std::make_unique<Row>();
        row->position = position;
        row->number = content_.numbering.pageNumbers.value(position, position + 1);
        row->startsReading = !tracked.isEmpty() && row->number == tracked.front();
        row->endsReading = !tracked.isEmpty() && row->number == tracked.back();
        row->height = estimatedHeight(pages[position]) + (row->startsReading ? 56 : 0) + (row->endsReading ? 56 : 0);
        rows_.push_back(std::move(row));
    }
    // With a tracked range every card is built, so every one reports where it is.
    if (!tracked.isEmpty()) {
        for (auto& row : rows_)
            realize(*row);
    }
    laidOutWidth_ = -1;
    layoutRows();
    updating_ = false;
}

int OcrReaderView::cardTop(const Row& row) const
{
    return row.page ? row.y + row.page->mapTo(row.container, QPoint(0, 0)).y() : row.y;
}

void OcrReaderView::layoutRows()
{
    const int width = scroll_->viewport()->width();
    const int cardWidth = std::max(width - 32, 100);
    // A new width asks every built row for its height again.
    const bool widthChanged = width != laidOutWidth_;
    laidOutWidth_ = width;
    int y = 16;
    for (auto& row : rows_) {
        if (row->container && widthChanged)
            row->height = row->container->layout()->totalHeightForWidth(cardWidth);
        row->y = y;
        if (row->container)
            row->container->setGeometry(16, y, cardWidth, row->height);
        y += row->height + columnSpacing;
    }
    int height = rows_.empty() ? 0 : y - columnSpacing + 120;
    if (empty_ && !empty_->isHidden()) {
        empty_->setGeometry(0, 0, width, scroll_->viewport()->height());
        height = scroll_->viewport()->height();
    }
    column_->resize(width, std::max(height, scroll_->viewport()->height()));
    // A column resized out of view tells the scroll area only once it is shown, after the first
    // jump would have been cut short: the range follows the column now.
    scroll_->verticalScrollBar()->setRange(0, std::max(0, column_->height() - scroll_->viewport()->height()));
}

OcrPageView* OcrReaderView::realize(Row& row)
{
    if (row.page)
        return row.page;
    const bool trusted = content_.numbering.isTrustworthy;
    const OcrPage& page = content_.bundle.document.pages[row.position];
    OcrPageView::Input input{
        .page = page,
        .pageNumber = row.number,
        .trustedPageNumber = trusted ? std::optional(row.number) : std::nullopt,
        .imageUrls = content_.bundle.imageUrls,
        .searchQuery = content_.searchQuery,
        .narrationHighlightText = trusted && content_.narrationHighlightPageNumber == row.number
                                      ? content_.narrationHighlightText
                                      : std::nullopt,
        .isNarrationPlaying = content_.isNarrationPlaying,
        .savedExhibits = content_.savedExhibits,
        .images = services_.images,
        .nowMs = services_.clock ? services_.clock->now().toMSecsSinceEpoch() : 0,
    };
    row.container = new QWidget(column_);
    row.container->setObjectName(QStringLiteral("reader.myCopy.row.%1").arg(row.number));
    auto* inside = new QVBoxLayout(row.container);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(columnSpacing);
    if (row.startsReading)
        inside->addWidget(boundaryLabel(docText("Reading Start"), QStringLiteral("reader.myCopy.boundary.start")));
    row.page = new OcrPageView(std::move(input),
                               [this](const std::optional<PdfSelectionExcerpt>& excerpt) {
                                   if (callbacks_.onSelectionChanged)
                                       callbacks_.onSelectionChanged(excerpt);
                               },
                               row.container);
    inside->addWidget(row.page);
    if (row.endsReading)
        inside->addWidget(boundaryLabel(docText("Reading End"), QStringLiteral("reader.myCopy.boundary.end")));
    // Shown before it is measured: a layout leaves out what is not shown.
    const int cardWidth = std::max(scroll_->viewport()->width() - 32, 100);
    row.container->setGeometry(16, row.y, cardWidth, row.height);
    row.container->show();
    row.height = inside->totalHeightForWidth(cardWidth);
    row.container->setGeometry(16, row.y, cardWidth, row.height);
    return row.page;
}

void OcrReaderView::realizeAround(int top, int bottom)
{
    realizeWithin(top, bottom, std::max(scroll_->viewport()->height(), 200));
}

void OcrReaderView::realizeInViewFirst()
{
    // Cards built in view take their real heights and move the ones below, which may come into
    // view in turn: built until the view is full.
    for (int pass = 0; pass < 4; ++pass) {
        const int top = scroll_->verticalScrollBar()->value();
        if (!realizeWithin(top, top + scroll_->viewport()->height(), 0))
            break;
    }
    if (std::exchange(bandQueued_, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        bandQueued_ = false;
        const int top = scroll_->verticalScrollBar()->value();
        realizeAround(top, top + scroll_->viewport()->height());
    }, Qt::QueuedConnection);
}

bool OcrReaderView::realizeWithin(int top, int bottom, int reach)
{
    if (rows_.empty())
        return false;
    // Cards built above the view keep what is in view where it was: the row at the top stays at
    // its place in the view, whatever the heights the cards above it take.
    const auto anchor = std::find_if(rows_.cbegin(), rows_.cend(), [&](const auto& row) { return row->y + row->height > top; });
    const Row* anchorRow = anchor == rows_.cend() ? nullptr : anchor->get();
    const int anchorOffset = anchorRow ? top - anchorRow->y : 0;
    bool built = false;
    for (auto& row : rows_) {
        if (row->y > bottom + reach)
            break;
        if (row->page || row->y + row->height < top - reach)
            continue;
        realize(*row);
        built = true;
    }
    if (!built)
        return false;
    updating_ = true;
    layoutRows();
    if (anchorRow)
        scroll_->verticalScrollBar()->setValue(anchorRow->y + anchorOffset);
    updating_ = false;
    return true;
}

void OcrReaderView::updatePages()
{
    const bool trusted = content_.numbering.isTrustworthy;
    const qint64 now = services_.clock ? services_.clock->now().toMSecsSinceEpoch() : 0;
    for (auto& row : rows_) {
        if (!row->page)
            continue;
        OcrPageView::Input input = row->page->input();
        input.searchQuery = content_.searchQuery;
        input.narrationHighlightText =
            trusted && content_.narrationHighlightPageNumber == row->number ? content_.narrationHighlightText : std::nullopt;
        input.isNarrationPlaying = content_.isNarrationPlaying;
        input.savedExhibits = content_.savedExhibits;
        input.nowMs = now;
        row->page->update(input);
    }
}

QString OcrReaderView::text() const
{
    QStringList parts;
    const QList<OcrPage>& pages = content_.bundle.document.pages;
    for (const qsizetype position : shown_)
        parts.append(docText("Page %1").arg(content_.numbering.pageNumbers.value(position, position + 1)) + u'\n' +
                     ocrPlainText(pages[position].markdown));
    return parts.join(QStringLiteral("\n\n"));
}

QList<qint64> OcrReaderView::shownPageNumbers() const
{
    QList<qint64> numbers;
    for (const auto& row : rows_)
        numbers.append(row->number);
    return numbers;
}

OcrPageView* OcrReaderView::pageView(qint64 pageNumber) const
{
    for (const auto& row : rows_) {
        if (row->number == pageNumber)
            return row->page;
    }
    return nullptr;
}

double OcrReaderView::viewportHeight() const { return scroll_->viewport()->height(); }

OcrPageFrames OcrReaderView::frames() const { return framesAt(scroll_->verticalScrollBar()->value()); }

OcrPageFrames OcrReaderView::framesAt(int top) const
{
    OcrPageFrames frames;
    for (const auto& row : rows_) {
        const int y = cardTop(*row) - top;
        const int height = row->page ? row->page->height() : row->height;
        frames.insert(row->number, OcrPageViewportFrame{double(y), double(y + height)});
    }
    return frames;
}

void OcrReaderView::handlePagePositions()
{
    if (!sceneActive_ || rows_.empty())
        return;
    const OcrPageFrames now = frames();
    const double height = viewportHeight();
    const auto current = heldPage_ ? heldPage_ : OcrReadingPositions::currentPageNumber(now, height);
    if (!current)
        return;
    lastObserved_ = current;
    // Positions passing during a jump report nothing and move no anchor.
    if (suppressed_)
        return;
    publishObservedPage();
    reportVisiblePage();
    const QList<qint64> tracked = trackedNumbers();
    if (!tracked.isEmpty() && !trackingPaused_ && callbacks_.onTrackedRangeProgressChange) {
        callbacks_.onTrackedRangeProgressChange(OcrReadingPositions::trackedRangeProgress(now, tracked, height));
        if (callbacks_.onTrackedPagesOnScreen) {
            QList<qint64> onScreen;
            for (const qint64 page : tracked) {
                const auto frame = now.constFind(page);
                if (frame != now.cend() && frame->maxY > 0 && frame->minY < height)
                    onScreen.append(page);
            }
            callbacks_.onTrackedPagesOnScreen(onScreen);
        }
    }
    const auto frame = now.constFind(*current);
    if (anchorPage_ == current && anchorY_ && frame != now.cend()) {
        const double moved = frame->minY - *anchorY_;
        if (std::abs(moved) >= directionThreshold && callbacks_.onScrollDirectionChanged)
            callbacks_.onScrollDirectionChanged(moved < 0 ? PdfReaderScrollDirection::down : PdfReaderScrollDirection::up);
    }
    anchorPage_ = current;
    anchorY_ = frame != now.cend() ? std::optional(frame->minY) : std::nullopt;
}

void OcrReaderView::publishObservedPage()
{
    if (!content_.numbering.isTrustworthy || !sceneActive_ || suppressed_ || !lastObserved_)
        return;
    if (lastObserved_ == lastPublishedObserved_)
        return;
    lastPublishedObserved_ = lastObserved_;
    if (callbacks_.onObservedPageChanged)
        callbacks_.onObservedPageChanged(*lastObserved_);
}

void OcrReaderView::reportVisiblePage()
{
    if (!content_.numbering.isTrustworthy || !sceneActive_ || suppressed_ || trackingPaused_ || !lastObserved_)
        return;
    if (lastObserved_ == lastReported_)
        return;
    lastReported_ = lastObserved_;
    if (callbacks_.onVisiblePageChanged)
        callbacks_.onVisiblePageChanged(*lastObserved_);
}

void OcrReaderView::reevaluatePositions()
{
    if (rows_.empty() || viewportHeight() <= 0)
        return;
    // No direction comes from a jump, a resumed tracking or a reactivation.
    anchorPage_.reset();
    anchorY_.reset();
    handlePagePositions();
}

void OcrReaderView::setTargetPageNumber(std::optional<qint64> pageNumber)
{
    targetPageNumber_ = pageNumber;
    scrollToTarget(pageNumber, true);
}

bool OcrReaderView::scrollToTarget(std::optional<qint64> pageNumber, bool animated)
{
    if (!pageNumber || !sceneActive_)
        return false;
    const auto target = OcrReadingPositions::resolvedScrollTarget(*pageNumber, shown_, content_.numbering);
    if (!target)
        return false;
    if (lastObserved_ == target) {
        reevaluatePositions();
        return true;
    }
    ++programmaticGeneration_;
    suppressed_ = true;
    anchorPage_.reset();
    anchorY_.reset();
    jumpTarget_ = *target;
    placeJumpTarget(*target);
    endProgrammaticScrollAfterDelay(animated);
    return true;
}

void OcrReaderView::placeJumpTarget(qint64 pageNumber)
{
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const auto& row) { return row->number == pageNumber; });
    if (found == rows_.end())
        return;
    Row& row = **found;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int height = scroll_->viewport()->height();
    updating_ = true;
    realize(row);
    layoutRows();
    // Where the page counts as current, so what the reader reports is the page asked for: placed
    // from the heights known, then again once the cards in view there are built and measured (they
    // move it when built above it). A short page at an end of the column, which counts nowhere,
    // stays the current page until the view moves.
    std::optional<int> place;
    for (int pass = 0;; ++pass) {
        place = OcrReadingPositions::scrollCountingAsCurrent(framesAt(0), row.number, height, bar->maximum());
        if (pass == 4)
            break;
        const int top = place.value_or(std::min(cardTop(row), bar->maximum()));
        bool built = false;
        for (auto& other : rows_) {
            if (other->y > top + height)
                break;
            if (other->page || other->y + other->height < top)
                continue;
            realize(*other);
            built = true;
        }
        if (!built)
            break;
        layoutRows();
    }
    heldPage_ = place ? std::nullopt : std::optional(row.number);
    bar->setValue(place.value_or(cardTop(row)));
    updating_ = false;
    realizeInViewFirst();
    handlePagePositions();
}

void OcrReaderView::endProgrammaticScrollAfterDelay(bool animated)
{
    const quint64 generation = programmaticGeneration_;
    const auto settle = [this, generation] {
        if (programmaticGeneration_ != generation || !sceneActive_)
            return;
        suppressed_ = false;
        reevaluatePositions();
    };
    if (!services_.clock) {
        QMetaObject::invokeMethod(this, settle, Qt::QueuedConnection);
        return;
    }
    const auto delay = animated ? std::chrono::milliseconds(320) : std::chrono::milliseconds(80);
    // A cancelled sleep still ends in the same check.
    tasks_.add(runTask(
        this, [clock = services_.clock, delay] { clock->sleep(delay); },
        settle, [settle](std::exception_ptr) { settle(); }));
}

void OcrReaderView::userTookOver()
{
    heldPage_.reset();
    if (!suppressed_)
        return;
    ++programmaticGeneration_;
    suppressed_ = false;
    reevaluatePositions();
}

void OcrReaderView::setSceneActive(bool active)
{
    if (active == sceneActive_)
        return;
    sceneActive_ = active;
    if (!active) {
        ++programmaticGeneration_;
        suppressed_ = false;
        return;
    }
    if (targetPageNumber_) {
        const auto target = OcrReadingPositions::resolvedScrollTarget(*targetPageNumber_, shown_, content_.numbering);
        if (target && lastObserved_ != target)
            return;
    }
    reevaluatePositions();
}

void OcrReaderView::setTrackingPaused(bool paused)
{
    if (paused == trackingPaused_)
        return;
    trackingPaused_ = paused;
    if (!paused)
        reevaluatePositions();
}

void OcrReaderView::relayoutForSize()
{
    updating_ = true;
    layoutRows();
    updating_ = false;
    // A jump made before the reader had its size (given its pages while out of view) still ends
    // at its page.
    if (suppressed_ && jumpTarget_) {
        placeJumpTarget(*jumpTarget_);
        return;
    }
    const int top = scroll_->verticalScrollBar()->value();
    realizeAround(top, top + scroll_->viewport()->height());
    handlePagePositions();
}

void OcrReaderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Cards built while out of view were measured before their texts had a width (each took the
    // height of a narrow column); shown now, the texts have theirs and the cards are measured again.
    if (rows_.empty())
        return;
    laidOutWidth_ = -1;
    relayoutForSize();
}

bool OcrReaderView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        userTookOver();
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            userTookOver();
        break;
    case QEvent::Resize:
        if (watched == scroll_->viewport())
            relayoutForSize();
        break;
    case QEvent::KeyPress:
        if (watched == scroll_ && scrollByKey(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel
