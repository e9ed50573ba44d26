/*
 * Draws the reading progress bars and the floating narration panel, and passes the learner's
 * clicks on to the session model. The panel keeps no playback state: a button calls
 * model_.narration(), and the model's changed() signal leads to refresh(), which sets the title,
 * buttons and transcript anew. The clock's more frequent changed() reaches just refreshTime() and
 * the progress bar, so a tick does not touch the transcript rows. rebuildTranscript() remembers
 * the segment ids and active id it last showed, to leave the rows alone when neither has changed.
 */
#include "SorvelFeaturePlan/Reading/NarrationPanel.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelFeaturePlan/Reading/NarrationClock.h"
#include "SorvelFeaturePlan/Reading/NarrationTimeLabel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"

#include <QPointer>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

using namespace ReadingLooks;
using Timeline = PlanTaskNarrationSegmentTimeline::Position;

namespace {

QString planText(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Plan", text, comment);
}

SorvelButton::LookSource pill()
{
    return filled(Theme::Colors::accentTint(), Theme::Colors::accentText(), QMarginsF(10, 6, 10, 6), TextStyle::caption);
}

// A symbol in a circle: the main control (36, accent) or a side control (30, tinted when enabled).
SorvelButton* control(const QString& symbol, bool main, QWidget* parent)
{
    // The look is computed from the button passed in, so a side control takes its colours from its
    // enabled state at that moment instead of the state it had when created.
    auto* button = new SorvelButton(QString(), [main](const SorvelButton& b) {
        ButtonLook look;
        look.shape = SorvelShape::circle();
        look.fixedSize = main ? QSizeF(36, 36) : QSizeF(30, 30);
        look.textStyle = main ? TextStyle::footnote : TextStyle::caption2;
        look.weight = Weight::bold;
        if (main) {
            look.labelColor = Theme::Colors::onAccent();
            look.fill = Theme::Colors::accent();
            // Off (a session that narrates nothing), it must not look as if Play would work.
            look.dims = true;
        } else {
            look.labelColor = b.isEnabled() ? Theme::Colors::accentText() : Theme::Colors::textSecondary();
            look.fill = b.isEnabled() ? Theme::Colors::accentTint() : Theme::Colors::surfaceMuted();
        }
        return look;
    }, parent);
    button->setSymbol(symbol);
    return button;
}

} // namespace

// MARK: rails

ReadingProgressRail::ReadingProgressRail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.progress"));
    setAccessibleName(planText("Reading progress"));
    setFixedHeight(3);
    // Clicks pass through the bar to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setState(0, false, false);
}

double ReadingProgressRail::fillFraction(double progress)
{
    // NaN needs its own test because its comparisons are all false; without it NaN would fall
    // through to the last line and reach the painter as a width. For ordinary values, -0.2 gives
    // 0, 0.4 stays 0.4 and 1.3 gives 1.
    if (std::isnan(progress) || progress >= 1)
        return 1;
    return progress < 0 ? 0 : progress;
}

void ReadingProgressRail::setState(double progress, bool isPaused, bool isComplete)
{
    // The fraction is limited before it is stored, so the painted bar and the spoken percentage
    // rest on the same value.
    fraction_ = fillFraction(progress);
    isPaused_ = isPaused;
    isComplete_ = isComplete;
    setAccessibleDescription(valueText());
    update();
}

QString ReadingProgressRail::valueText() const
{
    // The percentage is cut, not rounded: a fraction of 0.426 reads as 42 percent.
    return planText("%1 percent").arg(NarrationTimeLabel::percentage(fraction_));
}

void ReadingProgressRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::surfaceMuted().current());
    // Completion wins over a pause, so a finished task stays in the success colour even with its
    // timer paused.
    const ThemeColor& colour = isComplete_ ? Theme::Colors::success()
                               : isPaused_ ? Theme::Colors::warning()
                                           : Theme::Colors::accent();
    // The filled part is measured from the left in fractional pixels: 0.25 of a 200 wide bar is
    // 50.
    painter.fillRect(QRectF(0, 0, std::max(0.0, width() * fraction_), height()), colour.current());
}

NarrationProgressRail::NarrationProgressRail(NarrationClock& clock, QWidget* parent)
    : ReadingProgressRail(parent), clock_(clock)
{
    // A tick brings only a new progress value, so the flags kept in this class are passed along
    // again. The base class has its own private copies, which cannot be read here.
    connect(&clock_, &NarrationClock::changed, this, [this] { setState(clock_.trackedProgress(), isPaused_, isComplete_); });
    // Takes over the clock's present value, as the signal will not come until something changes.
    setState(clock_.trackedProgress(), false, false);
}

void NarrationProgressRail::setFlags(bool isPaused, bool isComplete)
{
    // The flags have to be stored here as well as passed on; otherwise the next tick would call
    // setState() with the old ones and bring the former colour back.
    isPaused_ = isPaused;
    isComplete_ = isComplete;
    setState(clock_.trackedProgress(), isPaused, isComplete);
}

// MARK: panel

NarrationPanel::NarrationPanel(PdfStudySessionViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("reader.narration"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* labels = new QVBoxLayout();
    labels->setSpacing(2);
    // Both labels start empty and get their text from the refresh() at the end of the constructor.
    title_ = text({}, TextStyle::footnote, Weight::semibold, Theme::Colors::textPrimary());
    time_ = text({}, TextStyle::caption2, Weight::medium, Theme::Colors::textSecondary());
    labels->addWidget(title_);
    labels->addWidget(time_);
    header->addLayout(labels, 1);
    undo_ = new SorvelButton(planText("Undo"), pill(), this);
    undo_->setObjectName(QStringLiteral("reader.narration.undo"));
    connect(undo_, &SorvelButton::clicked, this, [this] { model_.narration().undoNarrationPageJump(); });
    // A learner who brought the keyboard to Undo gets to press it: the offer waits for them.
    KeyboardConventions::holdWhileReached(undo_, [narration = QPointer(&model_.narration())](bool held) {
        if (narration)
            narration->holdNarrationPageUndo(held);
    });
    // Tells the narration when the offer comes on screen. refresh() covers the other case, in
    // which a new jump reuses a button that is already visible.
    KeyboardConventions::whenOnScreen(undo_, [narration = QPointer(&model_.narration())] {
        if (narration)
            narration->narrationPageUndoShown();
    });
    transcript_ = new SorvelButton(planText("Transcript"), pill(), this);
    transcript_->setObjectName(QStringLiteral("reader.narration.transcript"));
    connect(transcript_, &SorvelButton::clicked, this,
            [this] { model_.narration().setTranscriptExpanded(!model_.narration().isTranscriptExpanded()); });
    header->addWidget(undo_);
    header->addWidget(transcript_);
    column->addLayout(header);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(16);
    controls->setContentsMargins(0, 2, 0, 0);
    previous_ = control(QStringLiteral("backward.end.fill"), false, this);
    previous_->setObjectName(QStringLiteral("reader.narration.previous"));
    previous_->setAccessibleName(planText("Skip to previous narration section"));
    connect(previous_, &SorvelButton::clicked, this, [this] { skip(false); });
    // Created without a symbol or accessible name: both depend on the playback state, and
    // refresh() fills them in.
    main_ = control(QString(), true, this);
    main_->setObjectName(QStringLiteral("reader.narration.main"));
    connect(main_, &SorvelButton::clicked, this, [this] { model_.narration().toggleNarration(); });
    next_ = control(QStringLiteral("forward.end.fill"), false, this);
    next_->setObjectName(QStringLiteral("reader.narration.next"));
    next_->setAccessibleName(planText("Skip to next narration section"));
    connect(next_, &SorvelButton::clicked, this, [this] { skip(true); });
    controls->addStretch(1);
    controls->addWidget(previous_);
    controls->addWidget(main_);
    controls->addWidget(next_);
    controls->addStretch(1);
    column->addLayout(controls);

    transcriptView_ = new QScrollArea(this);
    transcriptView_->setObjectName(QStringLiteral("reader.narration.transcriptList"));
    // The list follows the width of the view, so the rows are laid out to the space there is and
    // scroll vertically beyond the maximum height.
    transcriptView_->setWidgetResizable(true);
    transcriptView_->setFrameShape(QFrame::NoFrame);
    transcriptView_->setMaximumHeight(170);
    // Without its own background the viewport lets the panel's painted surface show through.
    transcriptView_->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    list->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // The stretch stays the last item and pushes the rows to the top when they are fewer than the
    // view can hold. New rows are inserted ahead of it.
    rows_->addStretch(1);
    transcriptView_->setWidget(list);
    column->addWidget(transcriptView_);

    sorvelShadow(this, Theme::Elevation::medium());
    // Two separate signals: the model's rebuilds the whole panel state, the clock's touches the
    // time text and the skip buttons.
    connect(&model_, &PdfStudySessionViewModel::changed, this, &NarrationPanel::refresh);
    connect(&model_.narrationClock(), &NarrationClock::changed, this, &NarrationPanel::refreshTime);
    // Has to come last, because refresh() uses the labels, buttons and transcript widgets created
    // above.
    refresh();
}

QString NarrationPanel::title(const ReadingNarrationState& state, bool playing, const std::optional<NarrationPageUndo>& undo)
{
    // Failed and unavailable leave the switch and show the message carried by the state. When
    // ready, a pending undo takes precedence over the playing text: after a jump to page 12 the
    // title is "Page 12 from the start" whether or not it plays.
    switch (state.kind) {
    case ReadingNarrationState::Kind::idle:
        return planText("Narration", "Narration panel status: idle");
    case ReadingNarrationState::Kind::preparing:
        return planText("Preparing narration");
    case ReadingNarrationState::Kind::generating:
        return planText("A narration is being generated");
    case ReadingNarrationState::Kind::ready:
        if (undo)
            return planText("Page %1 from the start").arg(undo->pageNumber);
        return playing ? planText("Reading aloud") : planText("Narration ready");
    case ReadingNarrationState::Kind::failed:
    case ReadingNarrationState::Kind::unavailable:
        break;
    }
    return state.message;
}

QString NarrationPanel::titleText() const { return title_->text(); }
QString NarrationPanel::timeText() const { return time_->text(); }

QList<SorvelButton*> NarrationPanel::transcriptRows() const
{
    QList<SorvelButton*> rows;
    // The layout also holds the trailing stretch, which has no widget; the cast then yields null
    // and the item is skipped.
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = qobject_cast<SorvelButton*>(rows_->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

void NarrationPanel::refresh()
{
    const auto& state = model_.narration().narrationState();
    const auto& undo = model_.narration().narrationPageUndo();
    title_->setText(title(state, model_.narration().isNarrationPlaying(), undo));
    refreshTime();
    const bool ready = state.kind == ReadingNarrationState::Kind::ready;
    // Visibility is set before isVisible() is asked below. That call is true only if the panel
    // itself is on screen too, so an offer in a hidden panel does not count as shown.
    undo_->setVisible(ready && undo.has_value());
    // A new jump's Undo where one is on screen already is seen now.
    if (undo && undo_->isVisible())
        model_.narration().narrationPageUndoShown();
    if (undo)
        undo_->setAccessibleName(planText("Undo jump to page %1").arg(undo->pageNumber));
    // Transcript and skip buttons need segments to work on, so without them they are hidden
    // altogether, even if the transcript is still marked as expanded.
    const bool hasSegments = !model_.narration().narrationSegments().isEmpty();
    transcript_->setVisible(hasSegments);
    transcript_->setText(model_.narration().isTranscriptExpanded() ? planText("Hide") : planText("Transcript"));
    previous_->setVisible(hasSegments);
    next_->setVisible(hasSegments);
    previous_->setEnabled(model_.narration().hasPreviousNarrationSegment());
    next_->setEnabled(model_.narration().hasNextNarrationSegment());
    main_->setSymbol(model_.narration().narrationButtonSymbol());
    main_->setAccessibleName(model_.narration().narrationButtonTitle());
    // A failed narration leaves the button enabled, so that the learner can try again; it is off
    // while the state is busy or narration is unavailable.
    main_->setEnabled(!state.isBusy() && state.kind != ReadingNarrationState::Kind::unavailable);
    transcriptView_->setVisible(model_.narration().isTranscriptExpanded() && hasSegments);
    rebuildTranscript();
}

void NarrationPanel::refreshTime()
{
    // Runs on clock ticks as well as from refresh(), so it is limited to cheap updates. A change
    // of the active segment reaches the transcript through the model's signal, not from here.
    time_->setVisible(model_.narration().narrationState().kind != ReadingNarrationState::Kind::unavailable);
    time_->setText(NarrationTimeLabel::text(model_.narrationClock().elapsedMs(), model_.narration().narrationDurationMs(),
                                            model_.narration().narrationState(), model_.narration().isNarrationPlaying()));
    // Skipping depends on the position, which only the clock announces.
    previous_->setEnabled(model_.narration().hasPreviousNarrationSegment());
    next_->setEnabled(model_.narration().hasNextNarrationSegment());
}

void NarrationPanel::rebuildTranscript()
{
    const auto& segments = model_.narration().narrationSegments();
    QStringList ids;
    for (const auto& segment : segments)
        ids.append(segment.id);
    const auto& active = model_.narration().activeNarrationSegment();
    const std::optional<QString> activeId = active ? std::optional(active->id) : std::nullopt;
    // Segments are told apart by id alone. Stopping here spares the rows, and with them the scroll
    // position and keyboard focus, on the many model changes that have nothing to do with the
    // transcript.
    if (ids == shownSegmentIds_ && activeId == shownActiveId_)
        return;
    // Must be worked out before shownActiveId_ is overwritten below. It is false when no segment
    // is active, so the end of playback does not scroll the list.
    const bool activeMoved = activeId && activeId != shownActiveId_;
    shownSegmentIds_ = ids;
    shownActiveId_ = activeId;
    // transcriptRows() returns a separate list, so taking rows out of the layout does not disturb
    // the loop. Deletion is deferred because a rebuild may be running inside a row's own click,
    // and the row is hidden at once since it lives on until the event loop gets to it.
    for (SorvelButton* row : transcriptRows()) {
        rows_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    SorvelButton* activeRow = nullptr;
    int position = 0;
    for (const auto& segment : segments) {
        // With no active segment activeId is empty and equals no id, so no row is highlighted.
        const bool isActive = activeId == segment.id;
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(10, 6, 10, 6);
        column->setSpacing(2);
        // A segment that does not say whether it is a caption is treated as ordinary text.
        if (segment.caption.value_or(false)) {
            auto* figure = text(planText("Figure description"), TextStyle::caption2, Weight::semibold,
                                Theme::Colors::textSecondary());
            figure->setObjectName(QStringLiteral("reader.narration.figure"));
            column->addWidget(figure);
        }
        column->addWidget(text(segment.text, TextStyle::caption, isActive ? Weight::semibold : Weight::regular,
                               isActive ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary()));
        auto* row = new SorvelButton(QString(), [isActive](const SorvelButton&) {
            ButtonLook look;
            look.setsFont = false;
            look.fullWidth = true;
            if (isActive)
                look.fill = Theme::Colors::accentTint();
            look.shape = SorvelShape::roundedRect(12);
            return look;
        });
        row->setContent(content);
        // The button's own label is empty and its text sits in a child widget, so a screen reader
        // needs the name set here.
        row->setAccessibleName(segment.text);
        // The queued scroll below finds its row again by this property.
        row->setProperty("segmentId", segment.id);
        // The segment is captured by value: the list it comes from belongs to the model and may be
        // replaced before the row is clicked.
        connect(row, &SorvelButton::clicked, this, [this, segment] { model_.narration().seekNarration(segment); });
        rows_->insertWidget(position++, row);
        if (isActive)
            activeRow = row;
    }
    // The queued call carries the id rather than a pointer to the row, because another rebuild may
    // delete that row before the call runs. If the id is no longer there, nothing scrolls.
    if (activeMoved && activeRow && transcriptView_->isVisible()) {
        // Centre the spoken row once the list has its new geometry.
        QMetaObject::invokeMethod(this, [this, id = *activeId] {
            // A margin of half the view's height above and below forces the row to the middle: 85
            // in a view 170 high. Near the ends of the list the scroll range limits this.
            for (SorvelButton* row : transcriptRows())
                if (row->property("segmentId").toString() == id)
                    transcriptView_->ensureWidgetVisible(row, 0, transcriptView_->height() / 2);
        }, Qt::QueuedConnection);
    }
}

void NarrationPanel::skip(bool forward)
{
    const auto& segments = model_.narration().narrationSegments();
    // A negative position is treated as the start, so the timeline lookup gets a value of 0 or
    // more.
    const Timeline at(std::max<qint64>(0, model_.narration().narrationElapsedMs()));
    const auto target = forward ? PlanTaskNarrationSegmentTimeline::nextSegment(segments, at)
                                : PlanTaskNarrationSegmentTimeline::previousSegment(segments, at);
    // At either end of the narration there is no target and the press does nothing.
    if (target)
        model_.narration().seekNarration(*target);
}

void NarrationPanel::paintEvent(QPaintEvent*)
{
    // The half-pixel inset of the shape leaves room inside the widget for the outer half of the
    // outline, which the widget's edge would otherwise clip.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clear glass falls back to the plain surface on this desktop; its edge keeps it apart from the
    // page of the same surface it lies over (My copy's cards, in either appearance).
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    // The fill goes first; painted afterwards it would cover the inner half of the outline.
    painter.fillPath(shape, Theme::Colors::surface().current());
    painter.strokePath(shape, outlinePen(Theme::Colors::borderStrong().current()));
}

} // namespace sorvel

#include "moc_NarrationPanel.cpp"
