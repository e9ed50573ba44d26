/*
 * Draws the preparation row of one file and redraws it whenever the file, the objectives report or
 * something the learner opens changes. A new status is stored and goes through a guarded render,
 * which first moves the bar's peak and the read sample on, then builds a fresh content widget in
 * either the collapsed or the step-by-step form. Wording, tones and fractions come from the rules
 * functions; this code turns them into widgets. The overall bar, the objectives view, the toggle
 * and the accessory slot outlive each redraw, so the first two must be taken out of the old
 * content before it is discarded.
 */
#include "SorvelDesignSystem/FilePreparation/PreparationFileView.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/FilePreparation/StageBar.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvel {

namespace {

// The controls Tab stops on inside `area`, in Tab's order.
QList<QWidget*> tabStopsIn(QWidget* area)
{
    QList<QWidget*> stops;
    // The focus chain is a ring, so the walk ends when it comes back to `area`, and widgets
    // outside it are passed over. isVisible() also asks every ancestor, so an area that is not on
    // show yields an empty list.
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled())
            stops << widget;
    return stops;
}

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;
using S::TextStyle;
using S::Weight;
using Rules = PreparationFileRules;
using StepState = MaterialPreparationStep::State;
using Kind = MaterialPreparationStep::Kind;

bool reduceMotion() { return ThemeEnvironment::shared().reduceMotion(); }

// Time comes from the environment's clock, so the read sample and the estimates made from it are
// measured against the same source.
QDateTime now() { return ThemeEnvironment::shared().clock()->now(); }

// A spinner, or the hourglass while motion is reduced.
QWidget* working(const ThemeColor& color)
{
    if (reduceMotion())
        return S::symbol(QStringLiteral("hourglass"), TextStyle::footnote, Weight::semibold, color);
    return new ActivityIndicator(ActivityIndicator::Size::small, color);
}

// No default case: `secondary` leaves the switch for the return below it, and a compiler that
// checks enum switches can still point out a tone added without a colour.
ThemeColor toneColor(Rules::StepTone tone)
{
    switch (tone) {
    case Rules::StepTone::accent: return C::accentText();
    case Rules::StepTone::primary: return C::textPrimary();
    case Rules::StepTone::warning: return C::warningText();
    case Rules::StepTone::danger: return C::dangerText();
    case Rules::StepTone::secondary: break;
    }
    return C::textSecondary();
}

// `state` is the state to display, which stepDisplayState() may have derived from the objectives
// phase, so it is passed beside the step and not read from it. The step itself only decides how a
// failure looks: a highlighted triangle for objectives, a danger circle for the other kinds.
QWidget* stepIcon(const MaterialPreparationStep& step, StepState state)
{
    switch (state) {
    case StepState::queued: return S::symbol(QStringLiteral("circle"), TextStyle::caption, Weight::regular, C::borderStrong());
    case StepState::running: return S::symbol(QStringLiteral("circle.fill"), TextStyle::caption, Weight::regular, C::tint());
    case StepState::finalizing: return working(C::tint());
    case StepState::done: return S::symbol(QStringLiteral("checkmark"), TextStyle::caption, Weight::bold, C::tint().opacity(0.6));
    case StepState::skipped:
        return S::symbol(QStringLiteral("arrow.clockwise"), TextStyle::caption, Weight::bold, C::tint().opacity(0.6));
    case StepState::failed:
        return step.kind == Kind::objectives
                   ? S::symbol(QStringLiteral("exclamationmark.triangle.fill"), TextStyle::footnote, Weight::semibold, C::highlight())
                   : S::symbol(QStringLiteral("exclamationmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::danger());
    case StepState::ended: return S::symbol(QStringLiteral("minus.circle"), TextStyle::caption, Weight::bold, C::textSecondary());
    }
    // A state added to the enum needs its own case above: stepEntry() places the result in a slot
    // as a widget.
    return nullptr;
}

// Centres an icon in a slot of set width, so that icons of different widths leave the text beside
// them at one x. The slot becomes the icon's parent. The step rows use 20, which with their
// spacing of 10 gives the 30 by which notes, cards and the objectives view are indented.
QWidget* fixed(QWidget* content, int width)
{
    auto* slot = new QWidget;
    slot->setFixedWidth(width);
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return slot;
}

} // namespace

// What is made here stays for the life of the row; render() replaces only `dynamic_`, which it
// puts above the actions line.
PreparationFileView::PreparationFileView(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), report_(new SorvelObjectivesReport(this)), bar_(new StageBar({}, this))
{
    setObjectName(QStringLiteral("preparation.row"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    // The bar is a child of the row but in no layout yet. Unless hidden, it would appear with the
    // row, on top of the other content.
    bar_->hide();
    actions_ = new QWidget(this);
    actions_->setObjectName(QStringLiteral("preparation.actions"));
    auto* line = new QHBoxLayout(actions_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    stepsToggle_ = new SorvelButton(S::tr("See every step"), SorvelTextButtonStyle{});
    stepsToggle_->setObjectName(QStringLiteral("preparation.toggleSteps"));
    // Queued, so the button has finished with its click before the render changes its text and the
    // layout around it.
    connect(stepsToggle_, &QAbstractButton::clicked, this, &PreparationFileView::toggleSteps, Qt::QueuedConnection);
    line->addWidget(stepsToggle_, 0, Qt::AlignVCenter);
    accessory_ = new SorvelKeyedSlot;
    line->addWidget(accessory_, 1, Qt::AlignVCenter);
    body_->addWidget(actions_);
    // This may fire in the middle of a render, when the objectives view reports as it is made;
    // render() catches that case.
    connect(report_, &SorvelObjectivesReport::reported, this, &PreparationFileView::render);
    // Comes last, because a render uses the report, the bar, the toggle, the accessory slot and
    // the body layout made above.
    render();
}

// Replaces the file, the batch flag and the rate only; the callbacks and factories stay as given
// to the constructor. The peak, the read sample and whatever the learner has opened carry over
// too, so successive calls should describe the same file.
void PreparationFileView::setFile(const SorvelFilePreparationFile& file, bool batch, std::optional<double> transferRate)
{
    in_.file = file;
    in_.batch = batch;
    in_.transferRate = transferRate;
    render();
}

// A snapshot for the rules, with the clock read at the call. Sections not reported yet are passed
// as an empty list, so the rules see no difference between "none" and "not known".
Rules::Inputs PreparationFileView::ruleInputs() const
{
    return {.transferRate = in_.transferRate,
            .phase = report_->phase(),
            .sections = report_->sections().value_or(QList<UploadObjectivePreview::Section>()),
            .readSample = readSample_,
            .now = now()};
}

// Relies on renderNow() having raised `peak_` with the current status first; the target is worked
// out again from that same status.
double PreparationFileView::displayedFraction() const
{
    return Rules::displayedFraction(peak_, Rules::barTarget(in_.file.status));
}

Rules::StatusLine PreparationFileView::statusLine() const { return Rules::statusLine(in_.file, ruleInputs()); }

void PreparationFileView::toggleSteps()
{
    showSteps_ = !showSteps_;
    render();
}

// Keeps renders from nesting: a nested one would discard the content that the outer one is still
// filling. Requests made during a render fold into one, so three reports in its course set the
// same flag and lead to a single further render.
void PreparationFileView::render()
{
    // An objectives view may report while it is made inside a render: render once more afterwards.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    rendering_ = true;
    renderNow();
    rendering_ = false;
    // The flag is cleared before the next render is arranged, so that one starts clean. The zero
    // timer runs it from the event loop, once this call has returned, and with `this` as its
    // context nothing runs if the row is destroyed first.
    if (std::exchange(renderAgain_, false))
        QTimer::singleShot(0, this, &PreparationFileView::render);
}

// The order matters here: state first, then the keyboard's place, then the rescue of the lasting
// widgets, the discard, the rebuild, and last the showing and the handing back of the keyboard.
void PreparationFileView::renderNow()
{
    const MaterialPreparationStatus& status = in_.file.status;
    // Raised before anything is drawn, since displayedFraction() reads `peak_` further down in the
    // same render.
    peak_ = Rules::raisedPeak(peak_, Rules::barTarget(status));
    // Moved on before ruleInputs() hands it to the rules, so the status line drawn below already
    // works with this poll's sample. There are no pages to pass when no read step is running.
    readSample_ = Rules::nextReadSample(readSample_, Rules::runningReadPages(status), now());

    // The status is drawn anew at every poll: the keyboard on one of its controls goes to the
    // control in the same place of the new one (the same action, as the rows keep their order),
    // else to its first control.
    const KeyboardConventions::KeyboardBefore keyboard(dynamic_);
    // Must be read while the old content still stands. It is -1 when the keyboard is elsewhere or
    // its control is not among the tab stops.
    const qsizetype place = keyboard.held() ? tabStopsIn(dynamic_).indexOf(keyboard.control()) : -1;
    // The bar and the objectives view may sit inside the old content and, as its children, would
    // go with it; moving them to the row saves them. The bar is hidden as well, because only a
    // collapsed row that is still under way places it again.
    bar_->setParent(this);
    bar_->hide();
    if (objectivesView_)
        objectivesView_->setParent(this);
    discardWidget(dynamic_);
    // Made without a parent and filled completely first; insertWidget() near the end gives it to
    // the row.
    dynamic_ = new QWidget;
    auto* stack = new QVBoxLayout(dynamic_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    // The header: a document, the name and what it weighs.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("upload.preparation.file"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(fixed(S::symbol(QStringLiteral("doc"), TextStyle::subheadline, Weight::semibold, C::accentText()), 24),
                         0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = S::label(in_.file.fileName, TextStyle::subheadline, Weight::semibold, C::textPrimary(),
                          QStringLiteral("preparation.fileName"));
    // A long name breaks where it must and ends in "…" past two lines: on one line it held the
    // card, and the upload page with it, wider than the window.
    name->setMaximumLines(2);
    names->addWidget(name);
    const std::optional<QString> size = Rules::sizeLine(status);
    if (size)
        names->addWidget(S::label(*size, TextStyle::caption, Weight::regular, C::textSecondary(), QStringLiteral("preparation.size")));
    headerRow->addLayout(names, 1);
    // The accessible name joins both labels into one phrase, such as "Notes.pdf, 12.0 MB · 240
    // pages", or is the name alone while there is no size line.
    header->setAccessibleName(size ? shownInSentence(in_.file.fileName) + QStringLiteral(", ") + *size
                                   : shownInSentence(in_.file.fileName));
    // The header, the status and the objectives stand together; the parts after them 10 apart.
    auto* top = new QVBoxLayout;
    top->setSpacing(0);
    top->addWidget(header);
    auto* state = new QVBoxLayout;
    // The gap under the header is this layout's own margin, as `top` has no spacing. That lets a
    // folded objectives view add no gap at all, where one between-items spacing would always show.
    state->setContentsMargins(0, 10, 0, 0);
    state->setSpacing(6);
    if (showSteps_)
        renderSteps(state);
    else
        renderCollapsed(state);
    top->addLayout(state);
    stack->addLayout(top);

    if (!status.steps.isEmpty() && in_.objectives) {
        // The view is placed even while the steps are hidden, just without its detail: the phase
        // and the sections that the collapsed form draws reach this row through its report.
        const bool detail = showSteps_ && Rules::objectivesDetailShown(objectivesOpen_, report_->phase());
        // Told before it is made, so a view made folded never draws its detail for a moment.
        report_->setDetailShown(detail);
        // The factory is asked at each render until it returns a view, and may return none. After
        // that the same view is kept, so it is handed the file as it stood at that moment.
        if (!objectivesView_)
            objectivesView_ = in_.objectives(in_.file, *report_);
        if (objectivesView_) {
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(30, detail ? 6 : 0, 0, 0);
            indent->addWidget(objectivesView_);
            // Shown once the layout has given it a parent: shown before, it would flash up as a
            // window of its own and take the keyboard from the learner's window.
            top->addLayout(indent);
            objectivesView_->show();
        }
    } else if (objectivesView_) {
        // The view now belongs to the row but to no layout, so it must not be seen. It is kept,
        // not deleted, and returns once there are steps again.
        objectivesView_->hide();
    }

    if (in_.showsOutputs && status.outputs) {
        auto* outputs = new QWidget;
        outputs->setObjectName(QStringLiteral("preparation.outputs"));
        auto* column = new QVBoxLayout(outputs);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(S::divider());
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(fixed(status.outputs->failed
                                  ? S::symbol(QStringLiteral("exclamationmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::danger())
                                  : working(C::tint()),
                              20));
        line->addWidget(S::label(status.outputs->text, TextStyle::footnote, Weight::semibold,
                                 status.outputs->failed ? C::dangerText() : C::textPrimary()),
                        1);
        column->addLayout(line);
        if (status.outputs->activity) {
            auto* note = S::label(*status.outputs->activity, TextStyle::caption, Weight::regular, C::textSecondary());
            note->setContentsMargins(30, 0, 0, 0);
            column->addWidget(note);
        }
        stack->addWidget(outputs);
    }
    // Drawn in the steps form only; the collapsed form shows what statusLine() makes of the file
    // instead.
    if (showSteps_ && in_.file.error)
        stack->addWidget(S::label(*in_.file.error, TextStyle::footnote, Weight::regular, C::dangerText(), QStringLiteral("preparation.error")));
    // The steps' toggle and the file's actions ("Cancel transfer", a retry, "Dismiss result")
    // share one line: "Cancel transfer" goes when the file has arrived, leaving no empty band
    // and the toggle where the learner aims. Without the toggle the line keeps the room of the
    // tallest action it held.
    // The caller makes its accessory anew for each status: the one in its place takes the keyboard.
    QWidget* given = nullptr;
    // The counter grows with each render, so the key differs from the last one and the part counts
    // as new. `given` is a local filled by reference and read right after the call, so the builder
    // has to run inside setPart(). It stays null when there is no accessory function.
    accessory_->setPart(
        in_.accessory ? std::optional(++accessoryDrawn_) : std::nullopt, [](quint64 drawn) { return QString::number(drawn); },
        [this, &given](quint64) -> QWidget* {
            given = in_.accessory(in_.file);
            // An accessory function may return nothing. The slot then holds an empty widget, and
            // `given` stays null so that it does not count towards the room kept below.
            return given ? given : new QWidget;
        });
    // Only ever grows: an action 32 high followed by one 28 high leaves the room at 32.
    if (given)
        accessoryRoom_ = std::max(accessoryRoom_, given->sizeHint().height());
    const bool toggles = !status.steps.isEmpty();
    stepsToggle_->setText(showSteps_ ? S::tr("Hide steps") : S::tr("See every step"));
    stepsToggle_->setAccessibleDescription(showSteps_ ? S::tr("expanded") : S::tr("collapsed"));
    stepsToggle_->setVisible(toggles);
    actions_->setMinimumHeight(toggles ? 0 : accessoryRoom_);
    // The line goes away only when there are no steps and no accessory has yet taken up any
    // height.
    actions_->setVisible(toggles || accessoryRoom_ > 0);
    // Index 0 keeps the content above the actions line, which stays in the layout throughout.
    body_->insertWidget(0, dynamic_);
    // A layout shows a widget added to it only at the next turn of the event loop; until then the
    // row would measure without its content, and a scrolling column around it would lose its place.
    dynamic_->show();
    // Comes after show(), because tabStopsIn() counts visible controls only. With the keyboard on
    // the third control, `place` is 2: three or more new stops give it the third again, while two
    // stops fail `2 < 2` and it goes to the first.
    if (keyboard.held()) {
        const QList<QWidget*> stops = tabStopsIn(dynamic_);
        keyboard.handTo(place >= 0 && place < stops.size() ? stops.at(place) : KeyboardConventions::firstTabStop(dynamic_));
    }
    // The card and the page around it take the row's new height now, not a few paints later.
    settleLayoutsAbove(dynamic_);
}

// Fills the short form: an icon and title, the overall bar or its room, a second line, then a
// retry button or the sections where they apply.
void PreparationFileView::renderCollapsed(QVBoxLayout* into)
{
    const MaterialPreparationStatus& status = in_.file.status;
    const Rules::StatusLine line = statusLine();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The order of these cases decides: a readable file keeps its checkmark even if the line's
    // tone is failed, and a failure hides the spinner. When none applies, as before the first
    // step, the title stands without an icon.
    if (status.fileReady)
        row->addWidget(S::symbol(QStringLiteral("checkmark.circle.fill"), TextStyle::subheadline, Weight::bold, C::tint().opacity(0.7)));
    else if (line.tone == Rules::StatusTone::failed)
        row->addWidget(S::symbol(QStringLiteral("exclamationmark.circle.fill"), TextStyle::subheadline, Weight::bold, C::danger()));
    else if (!status.steps.isEmpty() && status.studySource && !status.failed)
        row->addWidget(working(C::tint()));
    row->addWidget(S::label(line.title, in_.batch ? TextStyle::subheadline : TextStyle::headline, Weight::bold,
                            line.tone == Rules::StatusTone::failed ? C::dangerText() : C::textPrimary(),
                            QStringLiteral("preparation.status")),
                   1);
    into->addLayout(row);
    if (!status.steps.isEmpty() && status.studySource && !status.fileReady && !status.failed) {
        // Takes the fraction held by the peak, not the raw target, so that the bar keeps to the
        // rule of not moving back within a phase.
        bar_->setValue({.fraction = displayedFraction()});
        bar_->setAccessibleName(S::tr("Preparing %1").arg(shownInSentence(in_.file.fileName)));
        bar_->setAccessibleDescription(line.subtitle.value_or(line.title));
        into->addWidget(bar_);
        // Needed because renderNow() hid the bar explicitly, and such a widget stays hidden when
        // its parent is shown.
        bar_->show();
    } else if (!status.fileReady && !status.failed) {
        // The bar's room while the file waits for its first step: the lines below stay where they
        // are when the bar comes.
        into->addSpacing(bar_->sizeHint().height());
    }
    if (line.subtitle) {
        const ThemeColor color = line.tone == Rules::StatusTone::stale    ? C::warningText()
                                 : line.tone == Rules::StatusTone::failed ? C::dangerText()
                                                                          : C::textSecondary();
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        if (line.tone == Rules::StatusTone::stale)
            second->addWidget(S::symbol(QStringLiteral("clock"), TextStyle::footnote, Weight::regular, color));
        second->addWidget(S::label(*line.subtitle, TextStyle::footnote, Weight::regular, color, QStringLiteral("preparation.detail")), 1);
        into->addLayout(second);
    }
    // Offered only for a failure before the file became readable, and only where the file allows a
    // retry.
    if (status.failed && !status.fileReady && in_.file.canRetryIndexing) {
        auto* retry = new SorvelButton(S::tr("Retry processing"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(QStringLiteral("preparation.retry"));
        // The callback is looked up at the click, not captured when the button is made; where none
        // was given, the click does nothing.
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (in_.onRetryIndexing)
                in_.onRetryIndexing();
        });
        into->addWidget(retry, 0, Qt::AlignLeft);
    }
    // The list belongs to a row that stands alone; in a batch it is left out. The emptiness check
    // keeps a bare heading with a count of zero from appearing.
    if (!in_.batch && status.fileReady && report_->sections() && !report_->sections()->isEmpty())
        into->addWidget(sectionsList());
}

QWidget* PreparationFileView::sectionsList()
{
    const QList<UploadObjectivePreview::Section> sections = report_->sections().value_or(QList<UploadObjectivePreview::Section>());
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("preparation.sections"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->addWidget(S::label(S::tr("In this file"), TextStyle::caption, Weight::bold, C::textSecondary()));
    header->addStretch(1);
    // The count goes in as translate()'s number argument, which chooses the plural form and fills
    // in %Ln in the locale's digits.
    header->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln sections", nullptr, pluralCount(sections.size())), TextStyle::caption, Weight::regular, C::textSecondary()));
    column->addLayout(header);
    constexpr qsizetype limit = 6;
    // Six sections are all shown, with no button. Seven show the first six and "Show all"; after a
    // click all seven are shown, and the button, still there because 7 > 6, reads "Show fewer".
    const qsizetype shown = showAllSections_ || sections.size() <= limit ? sections.size() : limit;
    // The numbers take one column as wide as the widest of them, so every title starts at one x.
    const QFontMetrics numerals(S::font(TextStyle::caption, Weight::bold)());
    // Measured over the shown rows only: with 6 of 12 on show the column is one digit wide, and it
    // widens for "10" to "12" once all are shown.
    int numberWidth = 0;
    for (qsizetype i = 0; i < shown; ++i)
        numberWidth = std::max(numberWidth, numerals.horizontalAdvance(QString::number(i + 1)) + 2);
    for (qsizetype i = 0; i < shown; ++i) {
        column->addWidget(S::divider());
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("preparation.section.") + sections[i].id);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(10);
        auto* number = S::label(QString::number(i + 1), TextStyle::caption, Weight::bold, C::textSecondary(),
                                QStringLiteral("preparation.section.number"));
        number->setFixedWidth(numberWidth);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(number);
        auto* title = S::label(sections[i].title, TextStyle::footnote, Weight::semibold, C::textPrimary(),
                               QStringLiteral("preparation.section.title"));
        title->setWrap(false);
        row->addWidget(title, 1);
        row->addWidget(S::label(sectionPagesText(sections[i]), TextStyle::caption, Weight::regular, C::textSecondary()));
        column->addWidget(line);
    }
    if (sections.size() > limit) {
        auto* more = new SorvelButton(showAllSections_ ? S::tr("Show fewer") : S::tr("Show all"), SorvelTextButtonStyle{});
        more->setObjectName(QStringLiteral("preparation.sections.more"));
        // Queued because this button is part of the content that render() discards: a direct call
        // would take it apart while it is still sending its click.
        connect(more, &QAbstractButton::clicked, this, [this] {
            showAllSections_ = !showAllSections_;
            render();
        }, Qt::QueuedConnection);
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return list;
}

void PreparationFileView::renderSteps(QVBoxLayout* into)
{
    const MaterialPreparationStatus& status = in_.file.status;
    // Before there are steps, the status's own detail text stands in for the list.
    if (status.steps.isEmpty()) {
        into->addWidget(S::label(status.detail, TextStyle::caption, Weight::regular, status.failed ? C::dangerText() : C::textSecondary()));
        return;
    }
    for (const MaterialPreparationStep& step : status.steps)
        into->addWidget(stepEntry(step, step.kind == status.steps.last().kind));
}

// Builds one step from the top down: for objectives the milestone line, then the icon, name and
// status, then either a note or a card. The icon and the name's colour go by the displayed state,
// while the note goes by the step's own state.
QWidget* PreparationFileView::stepEntry(const MaterialPreparationStep& step, bool)
{
    const MaterialPreparationStatus& status = in_.file.status;
    const auto phase = report_->phase();
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("preparation.step.") + toRaw(step.kind).toLower());
    auto* column = new QVBoxLayout(entry);
    // The objectives entry leaves no margin below, since renderNow() sets the gap to the
    // objectives view itself: 6 when open, 0 when folded.
    column->setContentsMargins(0, 0, 0, step.kind == Kind::objectives ? 0 : 4);
    column->setSpacing(6);
    // The mark for the file becoming readable is part of the objectives entry and stands above it,
    // so a status without that step has no such line.
    if (step.kind == Kind::objectives) {
        auto* milestone = new QHBoxLayout;
        milestone->setSpacing(10);
        milestone->addWidget(fixed(S::symbol(status.fileReady ? QStringLiteral("checkmark.circle") : QStringLiteral("lock"),
                                             TextStyle::caption2, Weight::semibold,
                                             status.fileReady ? C::accentText() : C::textSecondary()),
                                   20));
        milestone->addWidget(S::label(status.fileReady ? S::tr("PDF readable") : S::tr("PDF opens here"), TextStyle::caption,
                                      Weight::semibold, C::textSecondary(), QStringLiteral("preparation.milestone")),
                             1);
        column->addLayout(milestone);
    }
    const StepState shownState = Rules::stepDisplayState(step, phase);
    const Rules::StepStatus stepStatus = Rules::stepStatus(step, status, phase);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(fixed(stepIcon(step, shownState), 20));
    line->addWidget(S::label(Rules::stepName(step.kind), TextStyle::subheadline, Weight::semibold,
                             shownState == StepState::queued ? C::textSecondary() : C::textPrimary()));
    line->addStretch(1);
    line->addWidget(S::label(stepStatus.text, TextStyle::caption, Weight::semibold, toneColor(stepStatus.tone),
                             entry->objectName() + QStringLiteral(".status")));
    // The row speaks as one phrase, name and status together, whichever way it is placed below.
    row->setAccessibleName(Rules::stepName(step.kind) + QStringLiteral(", ") + stepStatus.text);
    if (step.kind == Kind::objectives && Rules::objectivesExpandable(phase)) {
        const bool open = Rules::objectivesDetailShown(objectivesOpen_, phase);
        auto* chevron = S::symbol(QStringLiteral("chevron.right"), TextStyle::caption2, Weight::semibold, C::textSecondary());
        line->addWidget(chevron);
        auto* button = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
        button->setContent(row);
        // As wide as the steps above it, so its state stands in their column.
        button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
        button->setObjectName(entry->objectName() + QStringLiteral(".toggle"));
        button->setAccessibleDescription(open ? S::tr("expanded") : S::tr("collapsed"));
        // Stores the opposite of what was drawn, not of `objectivesOpen_`, which may be empty
        // while the phase decides. If it is empty and the detail is drawn open, the first click
        // stores false, and from then on a definite choice is passed to the rules. Queued, as the
        // render discards this button too.
        connect(button, &QAbstractButton::clicked, this, [this, open] {
            objectivesOpen_ = !open;
            render();
        }, Qt::QueuedConnection);
        column->addWidget(button);
    } else {
        column->addWidget(row);
    }
    // Asked before opensCard(), so an ended step with something to say gets a plain note and not a
    // card as well.
    if (step.state == StepState::ended && step.activity) {
        auto* note = S::label(*step.activity, TextStyle::caption, Weight::regular, C::textSecondary());
        note->setContentsMargins(30, 0, 0, 6);
        column->addWidget(note);
    } else if (Rules::opensCard(step, status)) {
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(30, 0, 0, 6);
        indent->addWidget(stepCard(step));
        column->addLayout(indent);
    }
    return entry;
}

// Goes by the step's own state throughout. It leaves out each part that has no data, so a card may
// be as little as a heading and a bar.
QWidget* PreparationFileView::stepCard(const MaterialPreparationStep& step)
{
    const MaterialPreparationStatus& status = in_.file.status;
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("preparation.card.") + toRaw(step.kind).toLower());
    fillWithThemeColor(card, C::surfaceMuted());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    const bool failed = step.state == StepState::failed;
    column->addWidget(S::label(failed ? Rules::stoppedLabel(step.kind) : step.title(), TextStyle::caption, Weight::semibold,
                               C::textSecondary()));
    // `done` and `total` are dereferenced on the strength of hasCounts(), so it has to stay the
    // guard for this whole branch.
    if (step.hasCounts()) {
        auto* counts = new QHBoxLayout;
        counts->setSpacing(8);
        counts->addWidget(S::label(step.formatCount(*step.done) + QStringLiteral(" / ") + step.formatCount(*step.total),
                                   TextStyle::title2, Weight::bold, C::textPrimary(), card->objectName() + QStringLiteral(".counts")));
        counts->addWidget(S::label(step.unitText(), TextStyle::footnote, Weight::regular, C::textSecondary()), 1, Qt::AlignBottom);
        // A layout cannot carry an accessible name, so a widget holds the counts and the unit to
        // have them read as one.
        auto* holder = new QWidget;
        holder->setLayout(counts);
        holder->setAccessibleName(stepCountsLabel(step, *step.done, *step.total));
        column->addWidget(holder);
    } else if (!failed) {
        // Reached only without counts: the placeholder comes first, else the summary. A failed
        // step without counts gets neither, as its heading already says what stopped.
        column->addWidget(S::label(step.placeholder.value_or(step.summary), TextStyle::headline, Weight::semibold, C::textPrimary()));
    }
    // The state overrides the counts at both ends: a queued step stands at 0 and a finalizing one
    // at 1, whatever fraction() would say. In between the value may be empty, and is passed on as
    // such.
    const std::optional<double> fraction = step.state == StepState::queued       ? std::optional(0.0)
                                           : step.state == StepState::finalizing ? std::optional(1.0)
                                                                                 : step.fraction();
    // A bar of the card's own, made anew at each render. It shows this step's fraction directly
    // and is not held by `peak_` as the overall bar is.
    auto* bar = new StageBar({.fraction = fraction, .finalizing = step.state == StepState::finalizing, .failed = failed});
    bar->setAccessibleName(shownInSentence(in_.file.fileName) + QStringLiteral(" · ") + Rules::stepName(step.kind));
    column->addWidget(bar);
    // A copy, since the transfer's figures are added for display and the step in the status stays
    // as it is.
    QList<MaterialPreparationStep::Metric> metrics = step.metrics;
    metrics.append(Rules::transferMetrics(step, in_.transferRate));
    if (!metrics.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        // as_const() keeps the loop from asking a non-const QList for its iterators, which could
        // detach it and copy the elements.
        for (const MaterialPreparationStep::Metric& metric : std::as_const(metrics)) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            cell->addWidget(S::label(metric.label, TextStyle::caption, Weight::regular, C::textSecondary()));
            cell->addWidget(S::label(metric.value, TextStyle::footnote, Weight::semibold, C::textPrimary(),
                                     card->objectName() + QStringLiteral(".metric.") + metric.label));
            row->addLayout(cell);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    if (step.activity)
        column->addWidget(S::label(*step.activity, TextStyle::caption, Weight::regular, failed ? C::dangerText() : C::textSecondary()));
    // The upload card leaves the stale note out; on other cards it stands beneath the step's own
    // activity.
    if (status.staleNote && step.kind != Kind::upload) {
        auto* stale = new QHBoxLayout;
        stale->setSpacing(6);
        stale->addWidget(S::symbol(QStringLiteral("clock"), TextStyle::caption, Weight::regular, C::warningText()));
        stale->addWidget(S::label(*status.staleNote, TextStyle::caption, Weight::regular, C::warningText()), 1);
        column->addLayout(stale);
    }
    // The collapsed form's retry button is not drawn while the steps are shown, so the failed
    // step's card carries one of its own.
    if (failed && in_.file.canRetryIndexing) {
        auto* retry = new SorvelButton(S::tr("Retry processing"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(card->objectName() + QStringLiteral(".retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (in_.onRetryIndexing)
                in_.onRetryIndexing();
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    return card;
}

} // namespace sorvel

#include "moc_PreparationFileView.cpp"
