/*
 * Lets the learner pick a daily study time and leave parts out, shows what that does to the plan,
 * and hands both choices to the host on saving. The unsaved choice lives in hours_ and
 * excludedParts_; their setters redraw at once and then start a new preview load. The load runs as
 * a task, and its answer replaces preview_ and redraws again. The parts page works on this same
 * state through callbacks, so switching pages loses nothing. A successful save asks for the sheet
 * to be closed, while a failed one leaves it open with the choice intact.
 */
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Coverage/DailyStudyTimeSheet.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Coverage/CoverageResultView.h"
#include "SorvelDesignSystem/Coverage/LeavePartsOutView.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

// Ten minutes of pending answers before loadCoveragePreview gives up.
constexpr auto previewTimeLimit = std::chrono::seconds(600);

// While a save runs, Escape and the window's close button leave the sheet open.

} // namespace

// The choice starts out equal to the host's request, read from inputs_ because the parameter has
// been moved from by then. startsOnParts has no effect together with partsOnly, where there is no
// daily page to go back to.
DailyStudyTimeSheet::DailyStudyTimeSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , hours_(inputs_.request.hours)
    , excludedParts_(inputs_.request.excludedParts)
    , preview_(inputs_.loaded)
    , showingParts_(inputs_.startsOnParts && !inputs_.partsOnly)
{
    setObjectName(QStringLiteral("coverage.sheetContent"));
    // A time picked and not saved: a way out asks first, as Escape does.
    new UnsavedWork(this, [this] { return hasUnsavedEdits(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_);
    if (inputs_.partsOnly) {
        partsPage_ = makePartsPage(false);
        stack_->addWidget(partsPage_);
    } else {
        // Made even when the sheet starts on the parts page, so that Back has a page to return to.
        dailyPage_ = makeDailyPage();
        stack_->addWidget(dailyPage_);
        if (showingParts_) {
            partsPage_ = makePartsPage(true);
            stack_->addWidget(partsPage_);
            stack_->setCurrentWidget(partsPage_);
        }
    }
    // Needs the pages made above. It fills them from the preview the host passed in, so there is
    // something to read while the load runs.
    refresh();
    loadPreview(); // every opening asks afresh for the card's request
}

// A load may still be polling, and its answer has no use without the sheet.
DailyStudyTimeSheet::~DailyStudyTimeSheet() { previewTask_.cancel(); }

SorvelSheetHost* DailyStudyTimeSheet::present(QWidget* parent, Inputs inputs, std::function<void()> onDismiss)
{
    auto* content = new DailyStudyTimeSheet(std::move(inputs));
    content->setMinimumHeight(560);
    // Its own bar holds the title, Cancel and Done.
    SorvelSheetHost* host =
        presentTitledSheet(parent, QStringLiteral("coverage.sheet"), QString(), content, std::move(onDismiss), SorvelSheetClose::inContent);
    // Cancel, a successful save and a confirmed leave all end in closeRequested; the host does the
    // actual closing.
    connect(content, &DailyStudyTimeSheet::closeRequested, host, &SorvelSheetHost::dismiss);
    // The host holds this action and the content can go first; the guarded pointer is null from
    // then on.
    host->setEscapeAction([content = QPointer(content)] {
        if (content)
            content->leave();
    });
    return host;
}

// Builds the layout only. Whatever depends on the preview or the choice, such as the parts
// summary, stays empty until refresh fills it.
QWidget* DailyStudyTimeSheet::makeDailyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("coverage.daily"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new SorvelSheetBar({.title = coverageTr("Daily study time"),
                                    .doneText = coverageTr("Done"),
                                    .doneName = QStringLiteral("coverage.done"),
                                    .onDone = [this] { save(); },
                                    .centresTitle = true},
                                   page);
    auto* cancel = new SorvelButton(coverageTr("Cancel"), SorvelTextButtonStyle{});
    cancel->setObjectName(QStringLiteral("coverage.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &DailyStudyTimeSheet::closeRequested);
    bar->addLeadingWayOut(cancel);
    done_ = bar->done();
    column->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    sorvelListBackground(scroll);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);

    auto* time = new QWidget;
    auto* timeColumn = new QVBoxLayout(time);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(10);
    timeColumn->addWidget(new ThemedText(coverageTr("How much can you study a day?"), [] { return T::subheadline().font(); },
                                         C::textSecondary(), time));
    // A new time goes through setHours and so asks for a new preview. Opening the custom entry
    // changes nothing about the plan and only redraws.
    control_ = new DailyStudyTimeControl(Binding<std::optional<double>>{[this] { return hours_; },
                                                                        [this](const std::optional<double>& hours) {
                                                                            setHours(hours);
                                                                        }},
                                         Binding<bool>{[this] { return customOpen_; },
                                                       [this](const bool& open) {
                                                           customOpen_ = open;
                                                           refresh();
                                                       }},
                                         time);
    control_->setObjectName(QStringLiteral("coverage.dailyTime"));
    timeColumn->addWidget(control_);
    result_ = new CoverageResultView(time);
    result_->setContentsMargins(0, 6, 0, 0);
    timeColumn->addWidget(result_);
    failureLine_ = new CoverageSaveFailure(time);
    timeColumn->addWidget(failureLine_);
    stack->addWidget(sorvelSurface(time, 16));

    auto* rowContent = new QWidget;
    auto* rowLine = new QHBoxLayout(rowContent);
    rowLine->setContentsMargins(0, 0, 0, 0);
    rowLine->setSpacing(16);
    auto* rowTexts = new QVBoxLayout;
    rowTexts->setSpacing(2);
    rowTexts->addWidget(new ThemedText(coverageTr("Leave parts out"),
                                       [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                       C::textPrimary(), rowContent));
    partsSummary_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), rowContent);
    partsSummary_->setObjectName(QStringLiteral("coverage.partsRow.summary"));
    rowTexts->addWidget(partsSummary_);
    rowLine->addLayout(rowTexts, 1);
    rowLine->addWidget(new SymbolView(QStringLiteral("chevron.right"), [] { return T::footnote().font(); },
                                      C::textTertiary(), rowContent));
    // The whole row is one button with rowContent as its face. It has no text of its own, so it is
    // given an accessible name.
    auto* partsButton = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    partsButton->setContent(rowContent);
    partsButton->setMinimumHeight(44);
    partsButton->setAccessibleName(coverageTr("Leave parts out"));
    connect(partsButton, &QAbstractButton::clicked, this, [this] { setShowingParts(true); });
    // partsRow_ is the surface around the button, so hiding it takes away the background along
    // with the row.
    partsRow_ = sorvelSurface(partsButton, 16);
    partsRow_->setObjectName(QStringLiteral("coverage.partsRow"));
    partsButton->setObjectName(QStringLiteral("coverage.partsRow.open"));
    stack->addWidget(partsRow_);
    stack->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return page;
}

// A pushed page lies over the daily page and goes back to it; a page that stands alone can only
// cancel the sheet. It receives functions instead of values, so it reads the sheet's state as it
// is when it asks. They capture the sheet, which must therefore outlive the page.
LeavePartsOutView* DailyStudyTimeSheet::makePartsPage(bool pushed)
{
    LeavePartsOutView::Inputs in;
    // A preview written by the page is taken over as it is and starts no load.
    in.preview = {[this] { return preview_; }, [this](const std::optional<CoveragePreviewLoaded>& loaded) {
                      preview_ = loaded;
                      refresh();
                  }};
    in.excludedParts = {[this] { return excludedParts_; },
                        [this](const LeavePartsOutView::Ranges& parts) { setExcludedParts(parts); }};
    in.hours = [this] { return hours_; };
    in.saving = [this] { return saving_; };
    in.failure = [this] { return failure_; };
    in.changesTime = pushed;
    in.onDone = [this] { save(); };
    if (pushed)
        in.onBack = [this] { setShowingParts(false); };
    else
        in.onCancel = [this] { emit closeRequested(); };
    return new LeavePartsOutView(std::move(in));
}

// Only the hours and the parts left out are the learner's to change here; the set, the exam date
// and the rest stay as the host gave them.
CoveragePreviewRequest DailyStudyTimeSheet::currentRequest() const
{
    CoveragePreviewRequest request = inputs_.request;
    request.hours = hours_;
    request.excludedParts = excludedParts_;
    return request;
}

bool DailyStudyTimeSheet::keepsNone() const { return LeavePartsOutView::keepsNone(preview_, excludedParts_); }

void DailyStudyTimeSheet::setHours(std::optional<double> hours)
{
    // An unchanged value is only drawn again, so a running load isn't thrown away for it.
    if (hours == hours_)
        return refresh();
    // Has to be set before loadPreview, which builds its request from this member.
    hours_ = hours;
    refresh();
    loadPreview();
}

void DailyStudyTimeSheet::setExcludedParts(std::optional<QList<OnboardingPageRange>> parts)
{
    // No list and an empty list are different values, so going from one to the other does start a
    // load.
    if (parts == excludedParts_)
        return refresh();
    excludedParts_ = std::move(parts);
    refresh();
    loadPreview();
}

void DailyStudyTimeSheet::setShowingParts(bool showing)
{
    // A parts-only sheet has no daily page to switch to, and asking for the page already shown
    // would build a second one.
    if (inputs_.partsOnly || showing == showingParts_)
        return;
    showingParts_ = showing;
    if (showing) {
        // Each visit gets a new page, filled from the sheet's state by the refresh at the end.
        partsPage_ = makePartsPage(true);
        stack_->addWidget(partsPage_);
        stack_->setCurrentWidget(partsPage_);
    } else if (partsPage_) {
        stack_->setCurrentWidget(dailyPage_);
        stack_->removeWidget(partsPage_);
        partsPage_->hide();
        // The call can come from the page's own Back action, which is still running at this point,
        // so the page may only be deleted later.
        partsPage_->deleteLater();
        // Cleared right away, so that the refresh below doesn't reach a page that is waiting to be
        // deleted.
        partsPage_ = nullptr;
    }
    refresh();
}

void DailyStudyTimeSheet::loadPreview()
{
    // The earlier load is for an older choice, and its answer shouldn't land on top of the newer
    // one.
    previewTask_.cancel();
    // Without a repository or a clock the sheet keeps showing the preview it was given.
    if (!inputs_.repository || !inputs_.clock)
        return;
    // Copied before the task starts: the worker must not read members that the learner can change
    // meanwhile. The repository and clock are shared into the task for the same reason, so it
    // doesn't depend on the sheet for them.
    const CoveragePreviewRequest request = currentRequest();
    previewTask_ = runTask(
        this,
        [repository = inputs_.repository, clock = inputs_.clock, zone = inputs_.deviceTimeZone, request] {
            return loadCoveragePreview(request, *repository, previewTimeLimit, *clock, [zone] {
                return QString::fromUtf8((zone ? zone() : QTimeZone::systemTimeZone()).id());
            });
        },
        [this](const std::optional<CoveragePreviewLoaded>& loaded) {
            // A load that gives nothing leaves the last preview in place and shows no message.
            if (!loaded)
                return;
            preview_ = *loaded;
            refresh();
        },
        "dailyTime.preview.load");
}

void DailyStudyTimeSheet::save()
{
    // A second press during a save is ignored, and so is a choice that leaves no part in the plan.
    if (saving_ || keepsNone())
        return;
    saving_ = true;
    // The message of an earlier attempt goes away as soon as a new one starts.
    failure_.reset();
    refresh();
    if (!inputs_.onDone)
        return;
    // The learner can cancel while the save runs, so its answer may arrive after the sheet is
    // gone.
    const QPointer<DailyStudyTimeSheet> self(this);
    inputs_.onDone(hours_, excludedParts_, [self](std::optional<QString> failure) {
        if (!self)
            return;
        self->saving_ = false;
        if (!failure) {
            emit self->closeRequested();
            return;
        }
        // The choice is left untouched, so Done can be pressed again. The text is announced as
        // well, since nothing else would draw a screen reader to the new line.
        self->failure_ = failure;
        Announcer::shared().announce(*failure);
        self->refresh();
    });
}

bool DailyStudyTimeSheet::hasUnsavedEdits() const
{
    // Values are compared, not edits counted: going from 2 hours to 3 and back to 2 leaves nothing
    // unsaved.
    return hours_ != inputs_.request.hours || excludedParts_ != inputs_.request.excludedParts;
}

void DailyStudyTimeSheet::leave()
{
    // Escape does nothing while a save runs or while the question is already open.
    if (discardQuestion_ || saving_)
        return;
    const QPointer<DailyStudyTimeSheet> self(this);
    discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("coverage.discardChanges"), hasUnsavedEdits(), [self] {
        if (self)
            emit self->closeRequested();
    });
}

// Brings the host, the parts page and the daily page in line with the members. It starts no load
// and no save, so the setters and callbacks can call it after any change.
void DailyStudyTimeSheet::refresh()
{
    // While a save runs only Cancel closes the sheet.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->setInteractiveDismissDisabled(saving_);
    // Comes before the check for the daily page, because a parts-only sheet has nothing else to
    // redraw.
    if (partsPage_)
        partsPage_->refresh();
    if (!dailyPage_)
        return;
    control_->refresh();
    result_->setVisible(preview_.has_value());
    // The view is told it isn't on the parts page and gets no callback, so it shows the detail
    // sentence and leaves out the kept time.
    if (preview_)
        result_->setState({*preview_, isCurrent(), keepsNone(), false, {}});
    failureLine_->setText(failure_);
    const bool listsParts = preview_ && CoverageCopy::partCount(preview_->ready) > 0;
    partsRow_->setVisible(listsParts);
    if (listsParts) {
        const qint64 parts = CoverageCopy::partCount(preview_->ready);
        // A current preview carries the choice in its parts' flags. An outdated one was made for
        // another choice, so the learner's own list is counted instead, or the flags when there is
        // no list.
        const qint64 out = CoverageCopy::leftOutCount(preview_->ready, isCurrent() ? std::nullopt : excludedParts_);
        partsSummary_->setText(out > 0 ? coverageTr("%1 of %2 parts left out").arg(out).arg(parts)
                                       : coverageTr("All %1 parts are in your plan").arg(parts));
    }
    // The same two conditions that save checks, so the button is off whenever a press would be
    // ignored.
    done_->setEnabled(!keepsNone() && !saving_);
}

} // namespace sorvel
