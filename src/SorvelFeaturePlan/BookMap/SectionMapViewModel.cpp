/*
 * Loads one subject's coverage units and file list on background flows, and turns them into a map
 * that is rebuilt only when its input differs. Flows write their results back through onModel, and
 * changed() tells the view to read the getters again. An action taken in the open sheet is usually
 * parked in sheetAction_ while the selection is cleared, and performSheetAction must be called
 * afterwards to run it. A finished quiz takes the same path if a sheet is open; otherwise it opens
 * at once or waits in readyQuizId_.
 */
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelDomain/Foundation/ModelFlow.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>

namespace sorvel {

namespace {

constexpr std::chrono::seconds toastLifetime{4};

// Without a generation repository there is no starter, and startSectionQuiz then does nothing for
// a section that has no quiz task in the plan.
std::optional<SectionQuizStarter> starterFor(const PlanFeatureDependencies& dependencies, const std::shared_ptr<Clock>& clock)
{
    if (!dependencies.generationRepository)
        return std::nullopt;
    SectionQuizStarter starter;
    starter.generation = dependencies.generationRepository;
    // Throwing here turns a missing repository into a failed read, which the starter's polling
    // loop handles like other read errors.
    starter.readQuiz = [quizzes = dependencies.quizzesRepository](const QString& setId, const QString& quizId) {
        if (!quizzes)
            throw Error(QStringLiteral("No quizzes repository."));
        return quizzes->readQuiz(setId, quizId);
    };
    starter.pollInterval = std::chrono::seconds(4);
    starter.clock = clock;
    // The starter calls these hooks on its worker, so the store is touched only inside a call
    // posted to the application object. The QPointer is tested again there, because the store may
    // be destroyed between posting and running.
    if (const QPointer<PendingGenerationsStore> pending = dependencies.pendingGenerations.get()) {
        starter.recordPending = [pending](const QString& setId, const QString& label, const QString& id) {
            if (QCoreApplication* app = QCoreApplication::instance())
                postCall(app, [pending, setId, label, id] {
                if (pending)
                    pending->begin(setId, PendingGenerationKind::quiz, label, id);
            });
        };
        starter.endPending = [pending](const QString& setId, const QString& id, const std::optional<QString>& error) {
            if (QCoreApplication* app = QCoreApplication::instance())
                postCall(app, [pending, setId, id, error] {
                if (pending)
                    pending->end(setId, id, SorvelDomainEvent::Area::quizzes, error);
            });
        };
    }
    return starter;
}

// Bounds the value before llround, whose result is unspecified when it does not fit: NaN and
// infinities give 0, and the limit of 1e15 fits easily in qint64. Halves round away from zero, so
// 12.5 becomes 13.
qint64 roundedMinutes(double minutes)
{
    if (!std::isfinite(minutes))
        return 0;
    return qint64(std::llround(std::clamp(minutes, -1e15, 1e15)));
}

} // namespace

SectionMapViewModel::SectionMapViewModel(const PlanFeatureDependencies& dependencies, QString setId,
                                         std::function<void(const QString&)> openQuiz, std::shared_ptr<Clock> clock,
                                         QObject* parent)
    : SectionMapViewModel(std::move(setId), dependencies.subjectPlanRepository, dependencies.setFilesRepository,
                          starterFor(dependencies, clock), std::move(openQuiz), clock, parent)
{
    // Set after delegation because the direct constructor takes no preferences; a model built that
    // way keeps a null pointer here.
    preferences_ = dependencies.preferences;
}

SectionMapViewModel::SectionMapViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository,
                                         std::shared_ptr<SetFilesRepository> setFiles,
                                         std::optional<SectionQuizStarter> quizStarter,
                                         std::function<void(const QString&)> openQuiz, std::shared_ptr<Clock> clock,
                                         QObject* parent)
    : QObject(parent)
    , setId_(std::move(setId))
    , repository_(std::move(repository))
    , setFiles_(std::move(setFiles))
    , quizStarter_(std::move(quizStarter))
    , openQuiz_(std::move(openQuiz))
    , clock_(std::move(clock))
{
}

// Stops the quiz wait, the toast timer and the remaining flows. The flows hold the model through a
// QPointer, not a bare this, so one that is still unwinding can find it gone.
SectionMapViewModel::~SectionMapViewModel()
{
    quizTask_.cancel();
    toastTask_.cancel();
    tasks_.cancelAll();
}

TaskHandle SectionMapViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

void SectionMapViewModel::setSelection(std::optional<SectionMapSelection> selection)
{
    // An equal selection emits nothing, so a view that writes back what it has just read does not
    // cause another round of updates.
    if (selection_ == selection)
        return;
    selection_ = std::move(selection);
    emit changed();
}

void SectionMapViewModel::clearReadyQuiz()
{
    if (!readyQuizId_)
        return;
    readyQuizId_.reset();
    emit changed();
}

void SectionMapViewModel::setQuizUnitId(std::optional<QString> id)
{
    if (quizUnitId_ == id)
        return;
    quizUnitId_ = std::move(id);
    emit changed();
}

void SectionMapViewModel::load(std::function<void()> done)
{
    // Each load takes a new number and its answers count only while that number is the latest. If
    // load 2 starts while load 1 is still reading, load 1 finds 2 in loadGeneration_ and changes
    // nothing.
    const qint64 generation = ++loadGeneration_;
    spawn([model = QPointer<SectionMapViewModel>(this), repository = repository_, setFiles = setFiles_,
           setId = setId_, generation, done = std::move(done)] {
        // Runs for superseded and failed reads too, so done means that this load has ended, not
        // that a map is there.
        auto finish = [&] {
            if (done)
                onModel(model, [&](SectionMapViewModel&) { done(); });
        };
        // The file list is read beside the coverage units.
        ChildTask<std::optional<QList<SetFile>>> fileRead([setFiles, setId]() -> std::optional<QList<SetFile>> {
            if (!setFiles)
                return std::nullopt;
            // A failed file list is not fatal: nullopt leaves the names and lists of the previous
            // load in place. Cancellation must pass through, or it would look like such a failure.
            try {
                return setFiles->fetchSetFilesWithPlanConfig(setId);
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                return std::nullopt;
            }
        });
        std::optional<CoverageUnitsResponse> coverage;
        bestEffort("bookMap.coverageUnits.read", [&] { coverage = repository->fetchCoverageUnits(setId); });
        const bool goOn = onModel(model, [&](SectionMapViewModel& m) {
            if (m.loadGeneration_ != generation)
                return false;
            if (coverage) {
                m.phase_ = Phase::loaded(coverage->files);
            } else {
                // A failed refresh keeps the map already on screen; only a model with no loaded
                // map becomes unavailable. Returning false also gives up the file list, so old
                // units are not paired with newer names.
                if (m.phase_.isLoaded())
                    return false;
                m.phase_ = Phase::unavailable();
            }
            // The map is announced before the file list is awaited, so a slow list does not hold
            // it back. The names follow with a second changed().
            emit m.changed();
            return true;
        });
        if (!goOn) {
            fileRead.cancel();
            return finish();
        }
        const std::optional<QList<SetFile>> files = fileRead.get();
        if (files)
            onModel(model, [&](SectionMapViewModel& m) {
                // Checked a second time because a newer load may have started while this one
                // waited for the file list.
                if (m.loadGeneration_ != generation)
                    return;
                m.listedFiles_ = *files;
                m.fileNames_.clear();
                m.questionBankFiles_.clear();
                for (const SetFile& file : *files) {
                    // The first entry wins for a repeated file id: with "a" listed as One and
                    // later as Two, the name stays One.
                    if (!m.fileNames_.contains(file.id))
                        m.fileNames_.insert(file.id, file.fileName);
                    if (file.isQuestionBank == true)
                        m.questionBankFiles_.insert(file.id);
                }
                emit m.changed();
            });
        finish();
    });
}

// Gives the kept map while the input compares equal, so repeated calls from the view are cheap.
// Only the latest input is kept, so switching between two inputs rebuilds each time. Before a
// successful load the file part of the input is empty.
BookMap SectionMapViewModel::bookMap(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn)
{
    const QList<CoverageUnitsFile> files = phase_.isLoaded() ? phase_.files : QList<CoverageUnitsFile>();
    BookMapInput input = bookMapInputForSubject(files, listedFiles_, tasks, due, plannerOn);
    if (builtMap_ && builtMap_->first == input)
        return builtMap_->second;
    BookMap map = BookMapModel::build(input);
    ++buildCount_;
    builtMap_ = std::make_pair(std::move(input), map);
    return map;
}

void SectionMapViewModel::requestSheetAction(const SheetAction& action, const QList<SubjectPlanTask>& tasks,
                                             const StartTask& onStartTask)
{
    // A quiz with no plan task starts right away and leaves the sheet open, where its progress can
    // be followed through quizUnitId_. Other actions lead away from the sheet, so they are parked
    // first and the selection is cleared after.
    if (action.action == SheetAction::Case::quiz && !quizTaskForUnit(action.selection.unit.id, tasks)) {
        startSectionQuiz(action.selection, tasks, onStartTask);
        return;
    }
    sheetAction_ = action;
    setSelection(std::nullopt);
}

void SectionMapViewModel::performSheetAction(const QList<SubjectPlanTask>& tasks, std::optional<qint64> observedGeneration,
                                             const StartTask& onStartTask)
{
    // Emptied before anything runs, so one request is performed at most once, even if a callback
    // leads back here.
    const auto action = std::exchange(sheetAction_, std::nullopt);
    if (!action)
        return;
    switch (action->action) {
    case SheetAction::Case::read: {
        const CoverageUnit& unit = action->selection.unit;
        // A reading task in the plan takes precedence over a free reading of the same section.
        if (const auto task = readTaskForUnit(unit.id, tasks)) {
            if (onStartTask)
                onStartTask(*task);
            return;
        }
        // Page bounds are repaired for the reader: a start below 0 becomes 0, and a section with
        // start 12 and end 10 is read as 12 to 12.
        reading_ = MapSectionRead{action->selection.fileHash,
                                  unit.id,
                                  unit.title,
                                  std::max<qint64>(unit.pageStart, 0),
                                  std::max(unit.pageStart, unit.pageEnd),
                                  roundedMinutes(unit.estimatedMinutes),
                                  unit.mapState.has_value(),
                                  observedGeneration};
        emit changed();
        return;
    }
    case SheetAction::Case::quiz:
        startSectionQuiz(action->selection, tasks, onStartTask);
        return;
    case SheetAction::Case::openQuiz:
        if (openQuiz_)
            openQuiz_(action->quizId);
        return;
    }
}

void SectionMapViewModel::startSectionQuiz(const SectionMapSelection& selection, const QList<SubjectPlanTask>& tasks,
                                           const StartTask& onStartTask)
{
    // Repeated presses for the section whose quiz is being made are ignored; a request for another
    // section goes on and cancels the earlier task below.
    if (quizUnitId_ == selection.unit.id)
        return;
    if (const auto task = quizTaskForUnit(selection.unit.id, tasks)) {
        if (onStartTask)
            onStartTask(*task);
        return;
    }
    if (!quizStarter_)
        return;
    // Set before the flow starts, so that the changed() it emits already shows the section as
    // busy.
    setQuizUnitId(selection.unit.id);
    quizTask_.cancel();
    quizTask_ = spawn([model = QPointer<SectionMapViewModel>(this), starter = *quizStarter_, setId = setId_, selection,
                       wait = quizWait_] {
        const SectionQuizStarter::Outcome outcome = starter.start(setId, selection, wait);
        onModel(model, [&](SectionMapViewModel& m) { m.quizOutcome(outcome); });
    });
}

void SectionMapViewModel::quizOutcome(const SectionQuizStarter::Outcome& outcome)
{
    setQuizUnitId(std::nullopt);
    switch (outcome.outcome) {
    case SectionQuizStarter::Outcome::Case::failed:
        showToast(outcome.text);
        return;
    case SectionQuizStarter::Outcome::Case::stillMaking:
        showToast(QCoreApplication::translate("BookMap", "Your quiz is still being made. It will be in Quizzes."));
        return;
    case SectionQuizStarter::Outcome::Case::ready:
        // With a sheet open, the quiz goes through the parked action so that the sheet closes
        // before the quiz opens. With the map showing and no reading under way it opens directly.
        // Otherwise the id is kept until openReadyQuiz or clearReadyQuiz, so a reader is not
        // interrupted.
        if (selection_) {
            sheetAction_ = SheetAction::openQuiz(outcome.text);
            setSelection(std::nullopt);
        } else if (isShowing_ && !reading_) {
            if (openQuiz_)
                openQuiz_(outcome.text);
        } else {
            readyQuizId_ = outcome.text;
            emit changed();
        }
        return;
    }
}

void SectionMapViewModel::showToast(const QString& text)
{
    toast_ = text;
    // The old timer has to go, or a toast posted 3 seconds into the previous one's time would
    // vanish after 1 second.
    toastTask_.cancel();
    toastTimed_ = false;
    ++toastPosts_;
    emit changed();
}

void SectionMapViewModel::toastShown()
{
    // The learner's time runs from when they can see it.
    if (!toast_ || toastTimed_)
        return;
    // Marks the timer as started, so further toastShown calls for the same toast do not extend its
    // 4 seconds.
    toastTimed_ = true;
    restartExpiry<SectionMapViewModel>(this, tasks_, toastTask_, clock_, toastLifetime, [](SectionMapViewModel& m) {
        m.toast_.reset();
        emit m.changed();
    });
}

void SectionMapViewModel::endReading()
{
    if (!reading_)
        return;
    reading_.reset();
    emit changed();
    // Reads the coverage again after the reading. The phase is not reset to loading, so the
    // earlier map stays visible meanwhile.
    load();
}

void SectionMapViewModel::openReadyQuiz()
{
    if (!readyQuizId_)
        return;
    // Taken out before the callback, so the same ready quiz cannot be opened twice.
    const QString id = *std::exchange(readyQuizId_, std::nullopt);
    emit changed();
    if (openQuiz_)
        openQuiz_(id);
}

} // namespace sorvel

#include "moc_SectionMapViewModel.cpp"
