/*
 * Loads the objective preview of one file, draws it and keeps polling. A load ends in received()
 * or failed(): the first stores the reply, reports it, redraws and starts a wait that leads to the
 * next load, the second starts no wait, so polling rests until a retry or a return to the active
 * scene. render() draws from preview_, unavailable_ and the inputs, so these have to be set before
 * it is called. The static functions turn a preview into phases and delays without touching a
 * widget.
 */
#include "SorvelFeatureGeneration/Upload/UploadObjectivePreviewView.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadChapterMapView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using State = UploadObjectivePreview::State;
using Stage = MaterialPreparationStatus::Stage;

// The texts share the translation context "Upload", not the class name.
QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

MaterialPreparationStatus phase(Stage stage, double fraction, const QString& detail, bool failed)
{
    return {.stage = stage, .fraction = fraction, .detail = detail, .failed = failed};
}

// A sheet with a title and "Done" over the host's view (empty when there is none).
QWidget* sheet(const QString& name, const QString& title, QWidget* content)
{
    auto* body = new QWidget;
    body->setObjectName(name);
    auto* column = new QVBoxLayout(body);
    auto* bar = new SorvelSheetBar({.title = title, .doneText = text("Done"), .doneName = name + QStringLiteral(".done")});
    bar->row()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    // The layout makes the content a child of the body, so it is destroyed with the sheet; stretch
    // 1 gives it the height left under the bar.
    if (content)
        column->addWidget(content, 1);
    return body;
}

} // namespace

std::optional<MaterialPreparationStatus> UploadObjectivePreviewView::phaseStatus(const std::optional<UploadObjectivePreview>& preview,
                                                                                 bool unavailable)
{
    // Checked first because a failed load keeps the earlier preview, which would otherwise still
    // give its own status.
    if (unavailable)
        return phase(Stage::preprocessing, 1.0 / 3.0, text("Objective preview unavailable."), true);
    if (!preview)
        return std::nullopt;
    switch (preview->state) {
    case State::processing:
        if (preview->sections.isEmpty())
            return std::nullopt;
        return phase(Stage::processing, 2.0 / 3.0, text("Writing learning objectives"), false);
    case State::finalizing: return phase(Stage::processing, 2.0 / 3.0, text("Publishing objectives"), false);
    case State::ready:
        // Ready alone is not the end: without a published revision the status stays at two thirds
        // with the publishing text.
        if (preview->publishedRevisionId)
            return phase(Stage::ready, 1, text("Objectives ready"), false);
        return phase(Stage::processing, 2.0 / 3.0, text("Publishing objectives"), false);
    case State::empty: return phase(Stage::ready, 1, text("No learning objectives found"), false);
    case State::blocked: return phase(Stage::processing, 2.0 / 3.0, text("Objectives unavailable"), true);
    }
    return std::nullopt;
}

// Differs from phaseStatus in two cases: processing without sections answers starting instead of
// nothing, and a published preview is searched for blocked sections.
std::optional<SorvelObjectivesPhase> UploadObjectivePreviewView::objectivesPhase(const std::optional<UploadObjectivePreview>& preview,
                                                                                 bool unavailable)
{
    using Phase = SorvelObjectivesPhase;
    if (unavailable)
        return Phase::unavailable;
    if (!preview)
        return std::nullopt;
    switch (preview->state) {
    case State::processing: return preview->sections.isEmpty() ? Phase::starting : Phase::writing;
    case State::finalizing: return Phase::publishing;
    case State::ready:
        if (!preview->publishedRevisionId)
            return Phase::publishing;
        // One blocked section is enough: five sections with one blocked give attention, five with
        // none blocked give published.
        return std::any_of(preview->sections.cbegin(), preview->sections.cend(),
                           [](const auto& section) { return section.status == UploadObjectivePreview::Section::Status::blocked; })
                   ? Phase::attention
                   : Phase::published;
    case State::empty: return Phase::empty;
    case State::blocked: return Phase::attention;
    }
    return std::nullopt;
}

std::chrono::seconds UploadObjectivePreviewView::pollDelay(const UploadObjectivePreview& preview)
{
    switch (preview.state) {
    case State::processing:
    case State::finalizing: return std::chrono::seconds(3);
    // Ready without a revision is still being published, hence 30 s instead of 300 s.
    case State::ready: return preview.publishedRevisionId ? std::chrono::seconds(300) : std::chrono::seconds(30);
    case State::empty:
    case State::blocked: break;
    }
    // Empty and blocked previews are polled too, so a later change on the server still shows.
    return std::chrono::seconds(300);
}

UploadObjectivePreviewView::UploadObjectivePreviewView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("upload.objectives"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Built once and set in place at every load: the control the keyboard is on stays where it is.
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    phase_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary());
    phase_->setObjectName(QStringLiteral("upload.objectives.phase"));
    stack->addWidget(phase_);
    retryButton_ = new SorvelButton(text("Retry objective preview"), SorvelSecondaryButtonStyle{});
    retryButton_->setObjectName(QStringLiteral("upload.objectives.retry"));
    // Queued, so retry() runs after the click has been delivered; it hides this very button
    // through load() and render().
    connect(retryButton_, &QAbstractButton::clicked, this, &UploadObjectivePreviewView::retry, Qt::QueuedConnection);
    stack->addWidget(retryButton_, 0, Qt::AlignLeft);
    map_ = new SorvelKeyedSlot;
    stack->addWidget(map_);
    viewAll_ = new SorvelButton(text("View all objectives"), SorvelTextButtonStyle{});
    viewAll_->setObjectName(QStringLiteral("upload.objectives.viewAll"));
    connect(viewAll_, &QAbstractButton::clicked, this, &UploadObjectivePreviewView::showObjectives, Qt::QueuedConnection);
    stack->addWidget(viewAll_, 0, Qt::AlignLeft);
    layout_->addWidget(content_);
    // Joined before the first load, because reportUp() sends under slot_.
    if (in_.report) {
        slot_ = in_.report->join();
        connect(in_.report, &SorvelObjectivesReport::detailShownChanged, this, &UploadObjectivePreviewView::render);
    }
    // Needed besides the render in load(), which returns before drawing when there is no
    // repository; the retry button and the others would then keep their default visibility.
    render();
    load();
}

UploadObjectivePreviewView::~UploadObjectivePreviewView()
{
    // The callbacks of both tasks capture this, so both are cancelled before the members go.
    load_.cancel();
    wait_.cancel();
}

void UploadObjectivePreviewView::setFileReady(bool ready)
{
    if (ready == in_.fileReady)
        return;
    // Redrawing hands the new value to an existing chapter map; openPage() reads it when a page is
    // opened.
    in_.fileReady = ready;
    render();
}

void UploadObjectivePreviewView::setSceneActive(bool active)
{
    if (active == active_)
        return;
    // Set before load(), which does nothing while inactive. An old wait is not resumed: coming
    // back 200 s into a 300 s wait loads at once.
    active_ = active;
    load_.cancel();
    wait_.cancel();
    if (active_)
        load();
}

void UploadObjectivePreviewView::retry()
{
    ++retry_;
    // Cancelling the wait as well as the load keeps a single polling chain; a wait left running
    // would start a second load beside this one.
    load_.cancel();
    wait_.cancel();
    load();
}

void UploadObjectivePreviewView::load()
{
    if (!active_ || !in_.repository)
        return;
    if (preview_ && preview_->fileHash != in_.fileHash)
        preview_.reset();
    // Cleared before the reply arrives, so the retry button hides during the load. The last
    // preview is kept and its sections stay on screen; the row above hears nothing until the load
    // ends.
    unavailable_ = false;
    render();
    // The work captures copies of the repository, set id and hash instead of this, so it reads no
    // member of the view; the two callbacks do.
    load_ = runTask(
        this,
        [repository = in_.repository, setId = in_.setId, hash = in_.fileHash] { return repository->loadObjectivePreview(setId, hash); },
        [this](const std::optional<UploadObjectivePreview>& reply) { received(reply); },
        [this](const std::exception_ptr&) { failed(); });
}

void UploadObjectivePreviewView::failed()
{
    // Set first, since the report and the redraw both read it. The last preview is kept, so its
    // chapter map stays visible beside the retry button.
    unavailable_ = true;
    reportUp();
    render();
}

void UploadObjectivePreviewView::received(const std::optional<UploadObjectivePreview>& reply)
{
    // No reply, or a reply for another file's hash, counts as a failed load and leaves preview_
    // untouched.
    if (!reply || reply->fileHash != in_.fileHash) {
        failed();
        return;
    }
    // Has to run before preview_ is replaced: it compares the old preview with the new one.
    if (const std::optional<QString> landed = UploadChapterMapView::landedAnnouncement(preview_, *reply))
        Announcer::shared().announce(*landed);
    preview_ = reply;
    unavailable_ = false;
    reportUp();
    render();
    // The delay is worked out from this reply: finalizing waits 3 s, a published one 300 s. The
    // next load starts only when the wait ends, so polls do not overlap.
    wait_ = runTask(
        this, [clock = in_.clock, delay = pollDelay(*reply)] { clock->sleep(delay); }, [this] { load(); },
        "upload.objectives.poll");
}

void UploadObjectivePreviewView::reportUp()
{
    if (!in_.report)
        return;
    // After a failure the phase is unavailable while the sections are still those of the last good
    // preview; without any preview no sections are sent.
    in_.report->report(slot_, objectivesPhase(preview_, unavailable_),
                       preview_ ? std::optional(preview_->sortedSections()) : std::nullopt);
}

void UploadObjectivePreviewView::render()
{
    const bool detail = !in_.report || in_.report->detailShown();
    content_->setVisible(detail);
    // Nothing below is updated while the detail is hidden; detailShownChanged calls render()
    // again, which catches up.
    if (!detail)
        return;
    const bool hasSections = preview_ && !preview_->sections.isEmpty();
    const auto status = phaseStatus(preview_, unavailable_);
    // With sections the map carries the headline, so this line steps back unless the load failed.
    // Finalizing with four sections hides it, finalizing with none shows it.
    const bool phaseShown = status && (unavailable_ || !hasSections);
    if (phaseShown) {
        phase_->setText(status->detail);
        phase_->setColor(status->failed ? C::warningText() : C::textSecondary());
    }
    phase_->setVisible(phaseShown);
    retryButton_->setVisible(unavailable_);
    // The chapter map of the file's compilation: brought up to date as the objectives land, made
    // afresh for a new compilation of the file.
    const MaterialPreparationStatus headline = phaseStatus(preview_, false).value_or(MaterialPreparationStatus{});
    // Without sections the slot is given nothing. The headline is computed as if the preview were
    // available, so a failed load shows in the phase line and not in the map.
    map_->setPart(
        hasSections ? preview_ : std::nullopt,
        [](const UploadObjectivePreview& preview) { return preview.compilationInputId.value_or(QString()); },
        [this, headline](const UploadObjectivePreview& preview) {
            // Without a pdfViewer the map gets an empty openPages function. It is set here alone;
            // an update passes just the preview, headline and fileReady.
            return new UploadChapterMapView({.preview = preview,
                                             .headline = headline,
                                             .fileReady = in_.fileReady,
                                             .openPages = in_.pdfViewer ? std::function<void(qint64)>([this](qint64 page) { openPage(page); })
                                                                        : std::function<void(qint64)>()});
        },
        [this, headline](UploadChapterMapView& map, const UploadObjectivePreview& preview) { map.setPreview(preview, headline, in_.fileReady); });
    map_->setVisible(hasSections);
    // Being ready is not enough: a revision must be published and a browser supplied.
    viewAll_->setVisible(preview_ && preview_->state == State::ready && preview_->publishedRevisionId && in_.objectiveBrowser);
}

void UploadObjectivePreviewView::showObjectives()
{
    QWidget* browser = in_.objectiveBrowser ? in_.objectiveBrowser(in_.setId) : nullptr;
    SorvelSheetHost::present(this, sheet(QStringLiteral("upload.objectives.sheet"), text("Learning Objectives"), browser));
}

void UploadObjectivePreviewView::openPage(qint64 pageIndex)
{
    // The last argument is true while the file is not ready, as it stands when the page is opened.
    QWidget* reader = in_.pdfViewer ? in_.pdfViewer(in_.setId, in_.fileHash, pageIndex, !in_.fileReady) : nullptr;
    SorvelSheetHost::present(this, sheet(QStringLiteral("upload.objectives.reader"), QString(), reader));
}

} // namespace sorvel

#include "moc_UploadObjectivePreviewView.cpp"
