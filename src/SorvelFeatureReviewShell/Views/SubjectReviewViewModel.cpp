/*
 * Keeps the state of one subject's workspace and fills it from repositories. Reads run as tasks
 * over copies of the dependencies and the set id, and their callbacks write the members on the GUI
 * thread, then emit changed(). A first load runs two reads side by side, title and counts, and
 * joins them through pending_; later count reads go through refreshCountsIfStale, which does
 * nothing until a load has stamped countsReadAt_. Place changes pass through setPlaces, which also
 * saves the last place.
 */
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

constexpr qint64 staleCountsMilliseconds = 30'000;

// What the first read of the subject found.
struct SummaryOutcome {
    // An absent field means the read learned nothing about it, and load then keeps the value it
    // already has.
    std::optional<QString> title;
    std::optional<bool> missing;
    std::optional<QString> errorMessage;
};

SummaryOutcome readSummary(const ReviewFeatureDependencies& dependencies, const QString& setId)
{
    const LoadSubjectNavSummary useCase(dependencies.flashcardSetsRepository, dependencies.setFilesRepository);
    // Without a files repository the subject is never reported missing, since there is nothing to
    // check it against.
    const auto missing = [&] { return dependencies.setFilesRepository && useCase.isSubjectMissing(setId); };
    SummaryOutcome outcome;
    try {
        if (!dependencies.flashcardSetsRepository)
            throw SorvelError::notConfigured(QStringLiteral("fetch-flashcard-set"));
        const SubjectNavSummary summary = useCase.execute(setId);
        // The second lookup runs only for a subject that is not in the list; a listed one leaves
        // the flag absent.
        if (!summary.subjectListed)
            outcome.missing = missing();
        outcome.title = summary.subjectTitle;
    } catch (const CancellationError&) {
        // Must come before the catch-all, or a cancelled read would turn into an error message and
        // start the missing check.
        throw;
    } catch (...) {
        outcome.errorMessage = FeatureLog::userMessage(std::current_exception());
        // A failed read may mean the subject is gone, so the check runs here too. If it throws as
        // well, the whole outcome is lost and the task's failure callback takes over.
        outcome.missing = missing();
    }
    return outcome;
}

// Both figures; a failed or impossible read leaves its figure absent.
SubjectNavCounts readCounts(const ReviewFeatureDependencies& dependencies, const QString& setId)
{
    SubjectNavCounts counts;
    // Each figure has its own guard, so a failure in the flashcards read still lets the quizzes be
    // counted.
    if (dependencies.flashcardsRepository)
        bestEffort("workspace.counts.flashcards.read",
                   [&] { counts.flashcardsDue = dependencies.flashcardsRepository->fetchCachedQuickStats(setId).due; });
    if (dependencies.quizzesRepository)
        bestEffort("workspace.counts.quizzes.read",
                   [&] { counts.quizzes = dependencies.quizzesRepository->countQuizzes(setId); });
    return counts;
}

std::optional<PracticeSide> storedSide(const ReviewFeatureDependencies& dependencies, const QString& setId)
{
    if (!dependencies.tabPreferencesRepository)
        return std::nullopt;
    const std::optional<QString> saved = dependencies.tabPreferencesRepository->practiceSide(setId);
    return saved ? fromRaw<PracticeSide>(*saved) : std::nullopt;
}

} // namespace

// The first load's halves, joined on the GUI thread.
struct SubjectReviewViewModel::PendingLoad {
    QDateTime now;
    bool summaryDone = false;
    std::optional<SubjectNavCounts> counts;
};

SubjectReviewViewModel::SubjectReviewViewModel(ReviewFeatureDependencies dependencies, QString setId,
                                               SubjectTab initialTab, std::optional<SubjectTabPayload> payload,
                                               QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)),
      subjectTitle_(QCoreApplication::translate("SubjectReview", "Subject"))
{
    SubjectLanding landing = SubjectLanding::fromTab(initialTab);
    // An explicit payload wins over the saved place, because it was meant for the documents. A
    // saved word that gives no landing leaves the documents as the opening place.
    if (initialTab == SubjectTab::documents && !payload && dependencies_.tabPreferencesRepository) {
        if (const auto saved = SubjectLanding::fromPlaceWord(dependencies_.tabPreferencesRepository->lastTab(setId_)))
            landing = *saved;
    }
    places_ = SubjectPlaceState::opening(landing, storedSide(dependencies_, setId_));
    // For a chat or settings opening the payload travels inside the overlay and payload_ stays
    // empty, so the place underneath does not receive it.
    if (landing.isPlace())
        payload_ = std::move(payload);
    else
        openingOverlay_ = SubjectOpeningOverlay{landing, std::move(payload)};
}

// A rename on its way is not cancelled: the subject gets its new name whether or not the workspace
// still shows.
SubjectReviewViewModel::~SubjectReviewViewModel() { cancelLoads(); }

void SubjectReviewViewModel::readTitleAgain()
{
    titleTask_ = runTask(
        this, [dependencies = dependencies_, setId = setId_] { return readSummary(dependencies, setId); },
        [this](const SummaryOutcome& outcome) {
            // Only the title is taken from the outcome; an error or a missing flag is ignored
            // here. An unchanged title emits nothing.
            if (!outcome.title || *outcome.title == subjectTitle_)
                return;
            subjectTitle_ = *outcome.title;
            emit changed();
        },
        "workspace.title.read");
}

void SubjectReviewViewModel::setPayload(std::optional<SubjectTabPayload> payload)
{
    payload_ = std::move(payload);
    emit changed();
}

void SubjectReviewViewModel::setPlaces(const SubjectPlaceState& places)
{
    const SubjectPlaceState previous = std::exchange(places_, places);
    // The word is compared as well as the place, so a change that keeps the place but alters its
    // word is still saved.
    const bool save = previous.place != places_.place || previous.placeWord() != places_.placeWord();
    if (save && dependencies_.tabPreferencesRepository)
        dependencies_.tabPreferencesRepository->saveLastTab(places_.placeWord(), setId_);
    emit changed();
}

void SubjectReviewViewModel::show(const SubjectLanding& landing)
{
    SubjectPlaceState next = places_;
    next.apply(landing);
    setPlaces(next);
}

TaskHandle SubjectReviewViewModel::startCounts(std::function<void(const SubjectNavCounts&)> deliver)
{
    return runTask(
        this, [dependencies = dependencies_, setId = setId_] { return readCounts(dependencies, setId); },
        std::move(deliver), "workspace.counts.read");
}

void SubjectReviewViewModel::load(const QDateTime& now)
{
    cancelLoads();
    errorMessage_.reset();
    // Created before either task starts, because both callbacks take a null pending_ to mean that
    // this load was stopped.
    pending_ = std::make_unique<PendingLoad>();
    pending_->now = now;
    countsTask_ = startCounts([this](const SubjectNavCounts& counts) {
        if (!pending_)
            return;
        pending_->counts = counts;
        finishLoadIfReady();
    });
    const auto summaryDone = [this] {
        if (!pending_)
            return;
        pending_->summaryDone = true;
        // Shows the title, error and missing flag at once, without waiting for the counts.
        emit changed();
        finishLoadIfReady();
    };
    summaryTask_ = runTask(
        this, [dependencies = dependencies_, setId = setId_] { return readSummary(dependencies, setId); },
        [this, summaryDone](const SummaryOutcome& outcome) {
            if (outcome.errorMessage)
                errorMessage_ = outcome.errorMessage;
            if (outcome.missing)
                subjectMissing_ = *outcome.missing;
            if (outcome.title)
                subjectTitle_ = *outcome.title;
            summaryDone();
        },
        [summaryDone](const std::exception_ptr&) { summaryDone(); });
    // A failed summary task still counts as done, otherwise the join would never complete and
    // isLoading() would stay true.
    emit changed();
}

void SubjectReviewViewModel::finishLoadIfReady()
{
    // Called by both halves; the later one passes. If the counts arrive first, summaryDone is
    // still false and they wait in pending_ until the summary ends.
    if (!pending_ || !pending_->summaryDone || !pending_->counts)
        return;
    navCounts_ = *pending_->counts;
    countsReadAt_ = pending_->now;
    pending_.reset();
    // The handles are emptied before changed() so that views asking isLoading() from that signal
    // get false.
    summaryTask_ = TaskHandle();
    countsTask_ = TaskHandle();
    emit changed();
}

void SubjectReviewViewModel::refreshCountsIfStale(const QDateTime& now)
{
    // With counts stamped at 10:00:00, a call at 10:00:29.999 gives 29,999 and returns, while one
    // at 10:00:30 gives 30,000 and reads.
    if (!countsReadAt_ || countsReadAt_->msecsTo(now) < staleCountsMilliseconds)
        return;
    // Stamped before the result arrives, so further calls in the next 30 seconds do not restart
    // the read.
    countsReadAt_ = now;
    refreshTask_.cancel();
    refreshTask_ = startCounts([this](const SubjectNavCounts& counts) {
        navCounts_ = counts;
        refreshTask_ = TaskHandle();
        emit changed();
    });
}

void SubjectReviewViewModel::cancelLoads()
{
    summaryTask_.cancel();
    countsTask_.cancel();
    refreshTask_.cancel();
    summaryTask_ = TaskHandle();
    countsTask_ = TaskHandle();
    refreshTask_ = TaskHandle();
    // pending_ still set means the first load had not joined. After a finished load, loaded_ keeps
    // its value and only a refresh can be stopped.
    if (pending_) {
        pending_.reset();
        loaded_ = false;
    }
}

void SubjectReviewViewModel::rename(const QString& name, ActionCompletion done)
{
    runTask(
        this,
        [repository = dependencies_.flashcardSetsRepository, setId = setId_, name] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("rename-flashcard-set"));
            repository->renameFlashcardSet(setId, name);
        },
        [this, name, done] {
            // The title is set from the given name without another read, and changed() goes out
            // before `done`, so the caller finds the new title in place.
            subjectTitle_ = SubjectName::normalized(name);
            emit changed();
            if (done)
                done(nullptr);
        },
        [done](const std::exception_ptr& error) {
            if (done)
                done(error);
        });
}

} // namespace sorvel
