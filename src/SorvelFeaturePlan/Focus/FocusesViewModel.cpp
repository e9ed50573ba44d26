/*
 * Keeps one subject's study focuses in step with the server and tells its views, through
 * changed(), whenever what they read differs. A load or save starts on the GUI thread, copies what
 * it needs into a Context, makes its repository call on a worker and returns to the model through
 * onModel. The counter writes_ ties the two together: it moves when a save starts and again when
 * it ends, so a load that overlapped either moment can't overwrite newer focuses. The route gate,
 * shared between models by default, stops further fetches once a save learns that the server has
 * no focuses.
 */
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Counted from toastShown(), not from the moment the sentence is posted.
constexpr std::chrono::seconds toastLifetime{4};

// The comment is passed as Qt's disambiguation, which is part of the translation lookup, so
// rewording it can part a sentence from its translation.
QString focusTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Focus", text, comment);
}

QString changedSentence()
{
    return focusTr("Changed on another device.",
                   "Toast when the focuses changed on another device first; the latest now show");
}

} // namespace

const std::shared_ptr<FocusesRouteGate>& FocusesRouteGate::shared()
{
    // One gate for the whole process, made on first use. Nothing sets it back, so once marked
    // missing it stays so until the application ends.
    static const auto gate = std::make_shared<FocusesRouteGate>();
    return gate;
}

// A null gate selects the shared one, so what one model learns about the route holds for the
// others that use it. Passing a gate keeps that knowledge apart.
FocusesViewModel::FocusesViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository,
                                   std::shared_ptr<Clock> clock, std::shared_ptr<FocusesRouteGate> gate, QObject* parent)
    : QObject(parent)
    , setId_(std::move(setId))
    , repository_(std::move(repository))
    , clock_(std::move(clock))
    , gate_(gate ? std::move(gate) : FocusesRouteGate::shared())
{
}

FocusesViewModel::~FocusesViewModel()
{
    // A running save is not in tasks_, so it is not cancelled here and still reaches the server.
    toastTask_.cancel();
    tasks_.cancelAll();
}

// Taken on the GUI thread, so that a worker flow needs no member of the model. The shared pointers
// keep the repository and gate alive, and the QPointer turns null when the model goes.
FocusesViewModel::Context FocusesViewModel::context() { return {this, repository_, gate_, setId_}; }

TaskHandle FocusesViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

void FocusesViewModel::setEditor(std::optional<FocusEditorTarget> target)
{
    if (editor_ == target)
        return;
    editor_ = std::move(target);
    emit changed();
}

void FocusesViewModel::setRead(std::optional<StudyFocuses> read)
{
    // An equal value emits nothing, so a reload that brings the same focuses causes no redraw.
    if (read_ == read)
        return;
    read_ = std::move(read);
    emit changed();
}

void FocusesViewModel::setSaving(bool saving)
{
    if (saving_ == saving)
        return;
    saving_ = saving;
    emit changed();
}

// Runs on a worker. A failed fetch leaves the focuses already held in place, and a closed gate
// skips the request.
void FocusesViewModel::loadFlow(const Context& context, qint64 remembered)
{
    if (context.gate->isMissing())
        return;
    StudyFocuses reply;
    try {
        reply = context.repository->fetchStudyFocuses(context.setId);
    } catch (const CancellationError&) {
        // Cancellation goes on to the caller, so the steps after loadFlow, such as load's done,
        // are skipped too.
        throw;
    } catch (...) {
        return;
    }
    // The step captures locals by reference, so it relies on onModel having finished before it
    // returns.
    onModel(context.model, [&](FocusesViewModel& model) {
        // Drops a reply that a save has overtaken. A load started at writes_ 0 and answered after
        // a save began finds 1 and is ignored.
        if (model.writes_ == remembered)
            model.setRead(reply);
    });
}

void FocusesViewModel::load(std::function<void()> done)
{
    spawn([context = context(), remembered = writes_, done = std::move(done)] {
        loadFlow(context, remembered);
        // Reached after a failed fetch or a closed gate as well, since loadFlow returns normally
        // from both. A cancelled load, or a model that is gone, gets no done.
        if (done)
            onModel(context.model, [&](FocusesViewModel&) { done(); });
    });
}

void FocusesViewModel::save(QList<StudyFocusInput> inputs, SaveDone done)
{
    // A second save is refused, not queued, and its inputs are dropped; the caller learns this
    // before save returns.
    if (saving_) {
        if (done)
            done(FocusSaveOutcome::busy());
        return;
    }
    setSaving(true);
    ++writes_;
    // The digest names the state these inputs were based on, which lets the server answer that the
    // focuses changed meanwhile. It is absent when nothing was read.
    const StudyFocusesWrite write{std::move(inputs), read_ ? read_->digest : std::nullopt};
    // Copied here because read_ belongs to the GUI thread. The state built from a save's answer
    // takes its sources from this copy.
    const QList<StudyFocusSource> sourcesBefore = read_ ? read_->sources : QList<StudyFocusSource>();
    // The focuses are sent to their end even when the plan home closes first; only what the screen
    // shows waits for the model.
    spawnOutlivingFlow(this, [context = context(), write, sourcesBefore, remembered = writes_, done = std::move(done)] {
        FocusSaveOutcome outcome = FocusSaveOutcome::saved();
        try {
            const StudyFocuses reply = context.repository->saveStudyFocuses(context.setId, write);
            onModel(context.model, [&](FocusesViewModel& model) {
                model.setRead(StudyFocuses{reply.focuses, reply.digest, true, sourcesBefore});
                ++model.savedRevision_;
                // setRead is silent when the reply equals what is held, but savedRevision_ has
                // still moved, so the signal is sent here as well.
                emit model.changed();
                model.showToast(model.savedSentence());
            });
        } catch (const CancellationError&) {
            throw;
        } catch (const StudyFocusesSaveError& error) {
            switch (error.errorCase()) {
            case StudyFocusesSaveError::Case::unavailable:
                context.gate->markMissing();
                onModel(context.model, [](FocusesViewModel& model) { emit model.changed(); });
                outcome = FocusSaveOutcome::failed(
                    focusTr("Focuses aren't available yet.", "Toast when the server does not offer focuses yet"));
                break;
            case StudyFocusesSaveError::Case::changed:
                // The error may carry the newer focuses, which saves a second request; without
                // them they are fetched.
                if (const auto& focuses = error.focuses()) {
                    const StudyFocuses latest{*focuses, error.digest(), true, sourcesBefore};
                    onModel(context.model, [&](FocusesViewModel& model) { model.setRead(latest); });
                } else {
                    // Still accepted, because writes_ moves again only in the last step below and
                    // so equals remembered here.
                    loadFlow(context, remembered);
                }
                outcome = FocusSaveOutcome::failed(changedSentence());
                break;
            case StudyFocusesSaveError::Case::rejected:
                loadFlow(context, remembered);
                outcome = FocusSaveOutcome::failed(
                    errorText(error.codes().isEmpty() ? std::nullopt : std::optional(error.codes().first())));
                break;
            }
        } catch (...) {
            loadFlow(context, remembered);
            outcome = FocusSaveOutcome::failed(errorText(std::nullopt));
        }
        // Success and handled failures both end here. Saving is switched off before done runs, so
        // done may start another save without getting busy.
        onModel(context.model, [&](FocusesViewModel& model) {
            model.setSaving(false);
            // Outdates loads begun during the save, whose replies may predate the write. Such a
            // load remembered 1 and now finds 2.
            ++model.writes_;
            if (done)
                done(outcome);
        });
    });
}

void FocusesViewModel::addSectionToFocus(const CoverageUnit& unit, const QString& sourceId, const QString& focusId,
                                         SaveDone done)
{
    QList<StudyFocusInput> inputs;
    // A save replaces the whole list, so every focus is sent along and the one with focusId gets
    // the section. When adding() returns nothing, its members go unchanged.
    for (const StudyFocus& focus : read_ ? read_->focuses : QList<StudyFocus>()) {
        StudyFocusInput input = focus.asInput();
        if (focus.id == focusId)
            if (auto members = FocusEditorModel::adding(unit, sourceId, input.members))
                input.members = std::move(*members);
        inputs.append(std::move(input));
    }
    save(std::move(inputs), std::move(done));
}

QString FocusesViewModel::savedSentence() const
{
    if (const std::optional<QString> why = repository_->focusRebuildRefusal())
        return focusTr("Focuses saved. %1", "Toast after the focuses were saved when today is not rebuilt; %1 says why").arg(*why);
    return focusTr("Focuses saved. Today is being rebuilt.", "Toast after the focuses were saved");
}

void FocusesViewModel::showToast(const QString& sentence)
{
    toast_ = sentence;
    // The old expiry would otherwise clear the new sentence: with A shown at 0 s and B posted at 3
    // s, B would vanish at 4 s.
    toastTask_.cancel();
    toastTimed_ = false;
    ++toastPosts_;
    emit changed();
}

void FocusesViewModel::toastShown()
{
    // The learner's time runs from when they can see it.
    if (!toast_ || toastTimed_)
        return;
    // Later calls for the same toast return early, so a host that reports it twice does not extend
    // its time.
    toastTimed_ = true;
    restartExpiry<FocusesViewModel>(this, tasks_, toastTask_, clock_, toastLifetime, [](FocusesViewModel& m) {
        m.toast_.reset();
        emit m.changed();
    });
}

QString FocusesViewModel::errorText(const std::optional<QString>& code)
{
    // A missing code and one not listed below both end at the general sentence.
    const QString key = code.value_or(QString());
    if (key == QLatin1String("too_many_focuses"))
        return focusTr("You can have up to 8 focuses.", "Toast when a ninth focus is added");
    if (key == QLatin1String("title_invalid"))
        return focusTr("Give the focus a name of up to 60 characters.", "Toast when a focus name is empty or too long");
    if (key == QLatin1String("focus_empty"))
        return focusTr("Pick at least one file or section.", "Toast when a focus has nothing in it");
    if (key == QLatin1String("member_not_studyable"))
        return focusTr("One of these files isn't in your plan anymore, so it can't be part of a focus.",
                       "Shown when a focus names a file the plan does not read; the list then shows only files in the plan");
    if (key == QLatin1String("member_range_invalid"))
        return focusTr("Those pages are not in the file.", "Toast when a focus page range is outside its file");
    if (key == QLatin1String("member_duplicate"))
        return focusTr("The same pages are in this focus twice.", "Toast when a focus repeats pages");
    if (key == QLatin1String("finish_by_past"))
        return focusTr("Pick a finish-by date from today on.");
    if (key == QLatin1String("finish_by_after_exam"))
        return focusTr("Pick a date on or before your exam.");
    return focusTr("Couldn't save your focuses. Try again.", "Toast when saving focuses fails");
}

std::optional<QString> FocusesViewModel::sourceIdForFile(const QString& fileHash,
                                                         const QList<CoverageUnitsFile>& files) const
{
    for (const CoverageUnitsFile& file : files) {
        if (file.fileHash != fileHash)
            continue;
        if (file.sourceId)
            return file.sourceId;
        // The first file with this hash decides. If it has no source id, the sources last read are
        // tried instead of further files.
        break;
    }
    if (read_)
        for (const StudyFocusSource& source : read_->sources)
            if (source.fileHash && *source.fileHash == fileHash)
                return source.id;
    return std::nullopt;
}

// False when there are no files at all. With three files and one of them study material this is
// false, while someFilesOutOfPlan() is true.
bool FocusesViewModel::allFilesOutOfPlan() const
{
    const QList<StudyFocusSource> sources = read_ ? read_->sources : QList<StudyFocusSource>();
    const bool anyFile = std::any_of(sources.cbegin(), sources.cend(), [](const auto& s) { return s.hasFile(); });
    const bool anyStudy = std::any_of(sources.cbegin(), sources.cend(), [](const auto& s) { return s.isStudyMaterial(); });
    return anyFile && !anyStudy;
}

bool FocusesViewModel::someFilesOutOfPlan() const
{
    const QList<StudyFocusSource> sources = read_ ? read_->sources : QList<StudyFocusSource>();
    return std::any_of(sources.cbegin(), sources.cend(),
                       [](const auto& s) { return s.hasFile() && !s.isStudyMaterial(); });
}

} // namespace sorvel

#include "moc_FocusesViewModel.cpp"
