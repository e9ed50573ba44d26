/*
 * Carries what the server reads from uploaded files into the onboarding draft while the learner
 * goes on. schedule() collects what a run needs from the port and starts a worker task; the task
 * fetches off the GUI thread and hands a good reply to apply() through onModel, so the draft is
 * touched only on the GUI thread. The answer of apply() decides whether the loop goes round again.
 * The set of files already taken belongs to one run, so a newly scheduled poll starts with none
 * taken.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingIdentityPoll.h"

#include "SorvelDomain/Core/RetryableFailure.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"

#include <QMap>
#include <algorithm>

namespace sorvel {

OnboardingIdentityPoll::OnboardingIdentityPoll(OnboardingFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

void OnboardingIdentityPoll::pollUploadIdentity(const QPointer<OnboardingIdentityPoll>& part,
                                                const std::shared_ptr<OnboardingRepository>& repository,
                                                const std::shared_ptr<Clock>& clock, const QString& setId,
                                                std::chrono::nanoseconds end, std::chrono::nanoseconds interval)
{
    // Lent to apply() by reference across threads; this holds because onModel gives back the
    // step's result before the loop goes on.
    QSet<QString> applied;
    // The limit is checked only before a fetch. With an interval of 2 s, a window of 120 s and
    // instant replies, fetches start at 0, 2 and so on up to 118 s, 60 in all; slower replies mean
    // fewer, as the interval counts from the reply.
    while (clock->uptime() < end) {
        UploadIdentity identity;
        const std::exception_ptr failure = failureOf([&] { identity = repository->fetchUploadIdentity(setId); });
        if (failure) {
            bool transient = false;
            inspectError(failure, [&](const std::exception& error) { transient = isTransient(error); });
            // A passing failure falls through to the sleep and is tried again; nothing was marked
            // as taken.
            if (!part || !transient)
                return;
        } else {
            const bool pending = onModel(part, [&](OnboardingIdentityPoll& poll) {
                // The draft may have moved to another subject while the request ran; the reply
                // then belongs to files it no longer holds, and the poll ends.
                if (poll.home_.draft().firstUploadedSetId() != setId)
                    return false;
                return poll.apply(identity, applied);
            });
            if (!pending)
                return;
        }
        clock->sleep(interval);
    }
}

void OnboardingIdentityPoll::schedule(std::chrono::nanoseconds interval, std::chrono::nanoseconds window)
{
    // Comes before the checks below, so the old poll ends even when no new one starts, and its
    // handle no longer answers for isScheduled().
    uploadIdentityTask_.cancel();
    uploadIdentityTask_ = TaskHandle();
    const auto& setId = home_.draft().firstUploadedSetId();
    const auto& batch = home_.draft().materialBatch();
    if (!setId || batch.isEmpty())
        return;
    // The poll waits until every file of the batch is on the server.
    if (std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; }))
        return;
    const auto clock = home_.services().clock;
    // Fixed now, not when the task first runs, so time spent waiting for a worker counts against
    // the window.
    const auto end = clock->uptime() + window;
    uploadIdentityTask_ = home_.spawn([part = QPointer(this), repository = home_.dependencies().onboardingRepository, clock,
                                       setId = *setId, end, interval] {
        if (repository)
            pollUploadIdentity(part, repository, clock, setId, end, interval);
    });
}

bool OnboardingIdentityPoll::apply(const UploadIdentity& identity, QSet<QString>& applied)
{
    // Read afresh for each reply: a file removed from the batch since the poll began neither
    // receives results nor keeps the poll going.
    QSet<QString> hashes;
    for (const OnboardingMaterialFile& file : home_.draft().materialBatch())
        if (file.fileHash)
            hashes.insert(*file.fileHash);

    QMap<QString, SyllabusExtractionItem> results;
    for (const UploadIdentity::File& file : identity.files) {
        if (file.state != UploadIdentity::State::ready || !hashes.contains(file.fileHash) || applied.contains(file.fileHash))
            continue;
        // A ready file is taken once; one whose reading failed contributes nothing.
        applied.insert(file.fileHash);
        if (file.result && file.result->status != SyllabusExtractionStatus::error)
            results.insert(file.fileHash, *file.result);
    }

    if (!results.isEmpty()) {
        const QDateTime now = home_.now();
        const QTimeZone& zone = home_.services().zone;
        home_.editDraft([&](OnboardingDraft& draft) {
            QList<OnboardingMaterialFile> batch = draft.materialBatch();
            for (OnboardingMaterialFile& file : batch) {
                // The contains() check also keeps operator[] below from inserting an empty result.
                // The loop does not stop at a match, so two entries with the same hash both get
                // the names.
                if (!file.fileHash || !results.contains(*file.fileHash))
                    continue;
                const SyllabusExtractionItem& result = results[*file.fileHash];
                file.extractedSubject = cleanedText(result.suggestedSubjectName);
                if (!file.extractedSubject)
                    file.extractedSubject = cleanedText(result.courseName);
                file.examName = cleanedText(result.examName);
            }
            draft.setMaterialBatch(batch);

            // Exams dated today or earlier are left out; a date equal to the threshold still
            // counts.
            const QDateTime threshold = startOfTomorrow(now, zone);
            QList<QDateTime> dates;
            for (const SyllabusExtractionItem& result : results)
                for (const AcademicDeadline& deadline : result.deadlines) {
                    if (deadline.kind != AcademicDeadlineKind::exam && deadline.kind != AcademicDeadlineKind::midterm)
                        continue;
                    const auto date = parseDateKey(deadline.date, zone);
                    if (date && *date >= threshold)
                        dates.append(*date);
                }

            // From the track step (index 2) on, or once the focus has a finish-by date, a syllabus
            // loses its claim to the goal date: with identityGoalDate cleared, the test below
            // passes only while no exam date is set.
            const bool focusHasFinishBy = draft.currentFocus && draft.currentFocus->focus() &&
                                          draft.currentFocus->focus()->finishBy.has_value();
            if (draft.lastStepIndex >= 2 || focusHasFinishBy)
                draft.identityGoalDate.reset();

            if (!dates.isEmpty()) {
                // Keys are compared as text below, which relies on their sorting in date order. If
                // a syllabus set the 20th of a month, a later reply naming the 12th moves the
                // goal, while one naming the 25th leaves it.
                const QString key = formatDateKey(*std::min_element(dates.begin(), dates.end()), zone);
                const std::optional<QString> current = draft.primaryExamDate();
                // Only a date a syllabus set may move, and only earlier.
                const bool applies =
                    !current || (draft.identityGoalDate && *draft.identityGoalDate == *current && key < *current);
                if (applies) {
                    draft.syncPrimaryGoal(key, now, zone);
                    // Remembered so that a later reply can tell this date from one the learner
                    // chose: once the two differ, the goal stays put.
                    draft.identityGoalDate = key;
                }
            }
        });
        home_.saveDraft();
    }

    // A file whose reading failed is already in `applied` and is not waited for. With A ready and
    // B pending the answer is true; once B is ready too it is false.
    return std::any_of(identity.files.begin(), identity.files.end(), [&](const UploadIdentity::File& file) {
        return file.state == UploadIdentity::State::pending && hashes.contains(file.fileHash) && !applied.contains(file.fileHash);
    });
}

bool OnboardingIdentityPoll::isTransient(const std::exception& error) { return isRetryableFailure(error); }

} // namespace sorvel
