/*
 * Wraps repositories so that a write is followed by a domain event naming the areas and, where
 * there is one, the subject it changed. An override first calls the wrapped base, then posts, then
 * returns the base's own result; if the base throws, the exception passes through and nothing is
 * posted. Methods not overridden here are left to the forwarding base classes. The plan and
 * generation wrappers also carry a mode, set at construction, that decides which events they post.
 * Generation starts read the surrounding GenerationSendScope, so they have to run inside it for
 * their ids to be tied to a pending generation.
 */
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"

namespace sorvel {

namespace {

using Area = SorvelDomainEvent::Area;
using Areas = SorvelDomainEvent::Areas;

// A change of which files the plan covers, or how: the files' list and the plan both show it.
constexpr Areas planOfFiles = Areas(Area::documents) | Area::planSettings;

// The subject is named in the event, so a listener can tell which one of the list was touched.
// Fields not set here keep their defaults.
SorvelDomainEvent subjectsChange(const QString& setId)
{
    return SorvelDomainEvent{.areas = Area::subjects, .subjectIds = {setId}};
}

} // namespace

// ---- subjects ----

SubjectChangePostingRepository::SubjectChangePostingRepository(std::shared_ptr<FlashcardSetsRepository> base,
                                                               std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingFlashcardSetsRepository(std::move(base)), events_(std::move(events))
{
}

// The base may answer with a subject that exists already. Then reused is set and no event goes
// out, since the list of subjects has not changed.
CreatedFlashcardSet SubjectChangePostingRepository::createFlashcardSet(const QString& description)
{
    CreatedFlashcardSet created = base->createFlashcardSet(description);
    if (!created.reused)
        postOn(events_, subjectsChange(created.setId));
    return created;
}

// The event names a subject that is gone by the time it is posted, so a listener must not expect
// to find it.
void SubjectChangePostingRepository::deleteFlashcardSet(const QString& setId)
{
    base->deleteFlashcardSet(setId);
    postOn(events_, subjectsChange(setId));
}

// Posts for each rename the base accepts; the new name is not compared with the old one, and the
// event does not carry it.
void SubjectChangePostingRepository::renameFlashcardSet(const QString& setId, const QString& name)
{
    base->renameFlashcardSet(setId, name);
    postOn(events_, subjectsChange(setId));
}

// ---- chats ----

ChatChangePostingRepository::ChatChangePostingRepository(std::shared_ptr<ChatRepository> base, std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingChatRepository(std::move(base)), events_(std::move(events))
{
}

// The event names the subject, not the new conversation: a listener reads the subject's chats
// again, and only the caller gets the id.
QString ChatChangePostingRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    QString id = base->createConversation(setId, title);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return id;
}

// The result is held in a local so that the event can go out between the write and the return.
ChatThread ChatChangePostingRepository::renameConversation(const QString& setId, const QString& conversationId, const QString& title)
{
    ChatThread renamed = base->renameConversation(setId, conversationId, title);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return renamed;
}

// As with the other chat writes, the event tells only the subject. A screen showing this very
// conversation cannot learn from it which one was deleted.
void ChatChangePostingRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    base->deleteConversation(setId, conversationId);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
}

// Logging changes the chats area like a sent message does, whichever role the message has, or
// none.
ChatMessage ChatChangePostingRepository::logMessage(const QString& setId, const QString& conversationId,
                                                    const std::optional<ChatRole>& role, const QString& text,
                                                    const std::optional<QList<ChatAttachment>>& attachments,
                                                    const std::optional<ChatMessagePayload>& ui)
{
    ChatMessage kept = base->logMessage(setId, conversationId, role, text, attachments, ui);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return kept;
}

// Posted once the base has returned the result, not when the sending begins, so a listener that
// reads the chats at the event does so after the call is complete. The four overloads each forward
// to the base overload with the same parameters; merging them would change which one the base
// sees.
ChatSendResult ChatChangePostingRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle)
{
    ChatSendResult sent = base->sendMessage(setId, conversationId, text, attachments, requestChatTitle);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return sent;
}

// Passes the caller's client message id on unchanged. A new one must not be made here, because the
// base would then be given an id the caller does not know.
ChatSendResult ChatChangePostingRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                                        const QString& clientMessageId,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle)
{
    ChatSendResult sent = base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return sent;
}

// The teaching style goes only to the base; the event is the same as without one.
ChatSendResult ChatChangePostingRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle)
{
    ChatSendResult sent = base->sendMessage(setId, conversationId, text, attachments, requestChatTitle, teachingStyle);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return sent;
}

// Takes both the client message id and the teaching style. The two neighbouring strings, text and
// then the id, have the same type, so the compiler would not notice if they were swapped.
ChatSendResult ChatChangePostingRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                                        const QString& clientMessageId,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle)
{
    ChatSendResult sent =
        base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle, teachingStyle);
    postOn(events_, SorvelDomainEvent::of(Area::chats, setId));
    return sent;
}

// ---- files and notes ----

DocumentChangePostingRepository::DocumentChangePostingRepository(std::shared_ptr<DocumentsRepository> base,
                                                                 std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingDocumentsRepository(std::move(base)), events_(std::move(events))
{
}

// A new document concerns the list of documents and the list of notes, so both areas go into one
// event. Two events would tell listeners of both areas twice.
SetDocument DocumentChangePostingRepository::createDocument(const QString& setId, const CreateSetDocumentInput& input)
{
    SetDocument made = base->createDocument(setId, input);
    // Starting from Areas makes the | build a set of flags instead of combining two plain enum
    // values.
    postOn(events_, SorvelDomainEvent::of(Areas(Area::documents) | Area::notes, setId));
    return made;
}

SetDocument DocumentChangePostingRepository::updateDocument(const QString& setId, const QString& documentId,
                                                           const UpdateSetDocumentInput& input)
{
    // Saved as it is typed (after a pause): the lists of notes read once for all the edits that
    // reached them in one turn or while they were hidden.
    SetDocument saved = base->updateDocument(setId, documentId, input);
    // Only the notes area: editing an existing document neither adds one to the documents nor
    // takes one away, while creating and deleting post both.
    postOn(events_, SorvelDomainEvent::of(Area::notes, setId));
    return saved;
}

// Posts the same two areas as createDocument, so the lists that gained the document also hear that
// it is gone.
void DocumentChangePostingRepository::deleteDocument(const QString& setId, const QString& documentId)
{
    base->deleteDocument(setId, documentId);
    postOn(events_, SorvelDomainEvent::of(Areas(Area::documents) | Area::notes, setId));
}

// The widest event of the document writes: documents, planSettings, cards and planProgress. Unlike
// the source edits below, which post only the first two, removing a file is also announced to the
// listeners of cards and progress.
void DocumentChangePostingRepository::deleteUploadedFile(const QString& setId, const QString& fileHash)
{
    base->deleteUploadedFile(setId, fileHash);
    postOn(events_, SorvelDomainEvent::of(planOfFiles | Area::cards | Area::planProgress, setId));
}

// The role goes with the documents and plan settings areas together, because the file list and the
// plan both show how a file is covered.
void DocumentChangePostingRepository::applyDetectedFileRole(const QString& setId, const QString& fileHash)
{
    base->applyDetectedFileRole(setId, fileHash);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
}

// Whether the file was detected as a bank matters to the base only; the event is the same for both
// values of the flag.
void DocumentChangePostingRepository::includeSource(const QString& setId, const QString& fileHash, bool detectedBank)
{
    base->includeSource(setId, fileHash, detectedBank);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
}

// The reply is not looked at before posting. An empty optional means that no schedules came back,
// and the event still goes out because the call itself did not throw.
std::optional<QMap<QString, SetFileSchedule>> DocumentChangePostingRepository::editSource(const QString& setId, const QString& fileHash,
                                                                                        const SetFileSourceEdit& edit)
{
    std::optional<QMap<QString, SetFileSchedule>> schedules = base->editSource(setId, fileHash, edit);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return schedules;
}

// The patch has no file hash of its own among the parameters, and the event names just the
// subject, so listeners read the schedules of the whole subject again.
SetFileScheduleReply DocumentChangePostingRepository::updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch)
{
    SetFileScheduleReply reply = base->updateSourceSchedule(setId, patch);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return reply;
}

// However many files are added, there is one event, posted even when no added rows come back. The
// returned rows are what undoAddAllToPlan takes, so they have to reach the caller unchanged.
std::optional<AddedPlanRows> DocumentChangePostingRepository::addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                                                           const QSet<QString>& practiceOnly)
{
    std::optional<AddedPlanRows> added = base->addAllToPlan(setId, files, practiceOnly);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return added;
}

// Posts the same areas as the adding did, so that whoever showed the added rows reads again after
// they are taken back.
std::optional<QMap<QString, SetFileSchedule>> DocumentChangePostingRepository::undoAddAllToPlan(const QString& setId,
                                                                                              const AddedPlanRows& added)
{
    std::optional<QMap<QString, SetFileSchedule>> schedules = base->undoAddAllToPlan(setId, added);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return schedules;
}

// ---- the library ----

LibraryChangePostingRepository::LibraryChangePostingRepository(std::shared_ptr<LibraryRepository> base,
                                                               std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingLibraryRepository(std::move(base)), events_(std::move(events))
{
}

// Posts one library event for a finished write and hands the reply on. The subjects named are
// those the caller gives, followed by the set ids of the reply's placements, each added once:
// given s1 and placements of s1, s2 and s2, the event names s1 and s2. With neither, the list is
// empty and the event still goes out.
LibraryWriteReply LibraryChangePostingRepository::posted(LibraryWriteReply reply, QList<QString> subjectIds)
{
    // The reply is the function's own value, yet a Qt container in it may share its data with
    // another copy; as_const keeps the loop from detaching it.
    for (const LibraryPlacement& placement : std::as_const(reply.placements))
        if (!subjectIds.contains(placement.setId))
            subjectIds.append(placement.setId);
    postOn(events_, SorvelDomainEvent{.areas = Area::library, .subjectIds = subjectIds});
    return reply;
}

// The base call is the argument of posted(), so it has finished before any event is built, and a
// throw skips the post.
LibraryWriteReply LibraryChangePostingRepository::createFolder(const QString& name, const std::optional<QString>& parentFolderId)
{
    return posted(base->createFolder(name, parentFolderId));
}

// Gives posted() no subject of its own, since a folder id is not a subject id; only the placements
// in the reply can add some.
LibraryWriteReply LibraryChangePostingRepository::renameFolder(const QString& folderId, const QString& name)
{
    return posted(base->renameFolder(folderId, name));
}

LibraryWriteReply LibraryChangePostingRepository::placeLibraryItem(const LibraryPlacementRequest& placement)
{
    LibraryWriteReply reply = base->placeLibraryItem(placement);
    // A placed subject is named even if the reply's placements leave it out. For another kind of
    // item the id is not a subject's and must not get into subjectIds.
    return posted(std::move(reply), placement.kind == LibraryItemKind::subject ? QList<QString>{placement.id} : QList<QString>{});
}

// No subjects are named up front. Those the reply still places, for example after losing their
// folder, are collected from its placements.
LibraryWriteReply LibraryChangePostingRepository::deleteFolder(const QString& folderId)
{
    return posted(base->deleteFolder(folderId));
}

// ---- cards ----

CardChangePostingRepository::CardChangePostingRepository(std::shared_ptr<FlashcardsRepository> base,
                                                         std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingFlashcardsRepository(std::move(base)), events_(std::move(events))
{
}

// Posts the cards area only. A listener that follows just planProgress hears nothing of a review
// from here.
void CardChangePostingRepository::submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                                               std::optional<std::chrono::duration<double>> timeSpent)
{
    base->submitReview(setId, cardId, rating, timeSpent);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
}

// One event covers the whole batch: changing 40 cards posts once, not 40 times. An empty list of
// cards is not filtered out here and posts as well, if the base accepts it.
void CardChangePostingRepository::changeCardState(const QString& setId, const QList<QString>& cardIds,
                                                  const FlashcardStateChange& change)
{
    base->changeCardState(setId, cardIds, change);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
}

// The card id stays out of the event, so a listener has to read the subject's cards again to find
// out which one is missing.
void CardChangePostingRepository::deleteCard(const QString& setId, const QString& cardId)
{
    base->deleteCard(setId, cardId);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
}

// The event goes out for any result the base returns; the content of the save result is for the
// caller to judge.
FlashcardSaveResult CardChangePostingRepository::saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                                          const QList<QString>& tags)
{
    FlashcardSaveResult saved = base->saveCard(setId, cardId, docJSON, tags);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
    return saved;
}

// ---- uploads ----

UploadChangePostingRepository::UploadChangePostingRepository(std::shared_ptr<UploadsRepository> base,
                                                             std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingUploadsRepository(std::move(base)), events_(std::move(events))
{
}

// Progress goes from the base straight to the caller's handler. The event comes once, after the
// upload has returned, so listeners do not read the documents for each step of it.
UploadedPdf UploadChangePostingRepository::uploadPdf(const QString& setId, const QString& fileURL,
                                                     const UploadProgressHandler& onProgress)
{
    UploadedPdf uploaded = base->uploadPdf(setId, fileURL, onProgress);
    postOn(events_, SorvelDomainEvent::of(Area::documents, setId));
    return uploaded;
}

// The request id is handed to the base as it came. For listeners the outcome is the same as that
// of a plain upload: the subject's documents changed.
UploadedPdf UploadChangePostingRepository::uploadOnboardingPdf(const QString& setId, const QString& fileURL,
                                                               const QString& requestId, const UploadProgressHandler& onProgress)
{
    UploadedPdf uploaded = base->uploadOnboardingPdf(setId, fileURL, requestId, onProgress);
    postOn(events_, SorvelDomainEvent::of(Area::documents, setId));
    return uploaded;
}

// An Anki import brings cards along with the file, so the cards area is posted too, which the PDF
// uploads do not do.
UploadedPdf UploadChangePostingRepository::importAnki(const QString& setId, const QString& fileURL,
                                                      const UploadProgressHandler& onProgress)
{
    UploadedPdf imported = base->importAnki(setId, fileURL, onProgress);
    postOn(events_, SorvelDomainEvent::of(Areas(Area::documents) | Area::cards, setId));
    return imported;
}

// ---- quizzes ----

QuizChangePostingRepository::QuizChangePostingRepository(std::shared_ptr<QuizzesRepository> base,
                                                         std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingQuizzesRepository(std::move(base)), events_(std::move(events))
{
}

// Posts quizzes and planProgress together, whether or not the attempt belongs to a plan task: an
// empty plannedCompletion does not narrow the event.
void QuizChangePostingRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                            const QList<QuizAttemptAnswerSubmission>& answers,
                                                            const QuizAttemptCursorCommand& command,
                                                            const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion)
{
    base->saveQuizAttemptCompletion(setId, quizId, answers, command, plannedCompletion);
    postOn(events_, SorvelDomainEvent::of(Areas(Area::quizzes) | Area::planProgress, setId));
}

// ---- the plan ----

PlanChangePostingRepository::PlanChangePostingRepository(std::shared_ptr<SubjectPlanRepository> base,
                                                         std::shared_ptr<SorvelDomainEventCenter> events, Posts posts)
    : ForwardingSubjectPlanRepository(std::move(base)), events_(std::move(events)), posts_(posts)
{
}

// The gate for writes that are announced by their mere success. In any mode other than
// everyKeptWrite it does nothing, so a method that posts only through it is then silent.
void PlanChangePostingRepository::postKept(const SorvelDomainEvent& event) const
{
    if (posts_ == Posts::everyKeptWrite)
        postOn(events_, event);
}

// Goes by the reply instead of the mode. A receipt with invalidated empty or false posts; a
// receipt with true does not, because a progress reset has voided the completion; without a
// receipt nothing is posted.
void PlanChangePostingRepository::postReceipt(const QString& setId, const std::optional<PlannerCompletionReceipt>& receipt,
                                              const std::optional<bool>& invalidated) const
{
    if (receipt && !invalidated.value_or(false))
        postOn(events_, SorvelDomainEvent::of(Area::planProgress, setId));
}

namespace {

// A missing input counts as completed, and so does any status other than exactly "skipped".
bool skips(const std::optional<CompletePlanTaskInput>& input)
{
    return input && input->status == QStringLiteral("skipped");
}

} // namespace

// Announces the outcome of the task even when no snapshot comes back; skips() tells a skipped task
// from a completed one. The input is only read after the base call, which takes it by const
// reference.
std::optional<SubjectPlanSnapshot> PlanChangePostingRepository::completeTask(const QString& setId, const QString& taskId,
                                                                            const std::optional<CompletePlanTaskInput>& input)
{
    std::optional<SubjectPlanSnapshot> snapshot = base->completeTask(setId, taskId, input);
    postKept(SorvelDomainEvent::outcome(setId, taskId, skips(input)));
    return snapshot;
}

// Posts at most one event. Under everyKeptWrite it is the task's outcome, even for an empty reply;
// otherwise it is plan progress, and only if the reply holds a receipt that counts.
std::optional<PlanTaskCompletionResult>
PlanChangePostingRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                     const std::optional<CompletePlanTaskInput>& input)
{
    std::optional<PlanTaskCompletionResult> reply = base->completeTaskWithReceipt(setId, taskId, input);
    // A plan that keeps the completion tells which task it settled, receipt or not.
    if (posts_ == Posts::everyKeptWrite)
        postOn(events_, SorvelDomainEvent::outcome(setId, taskId, skips(input)));
    else if (reply)
        postReceipt(setId, reply->completionReceipt, reply->progressResetInvalidated);
    return reply;
}

// Posts by the receipt in both modes. A reply without one, or no reply at all, stays unannounced
// here even under everyKeptWrite, unlike a plain completion.
std::optional<PlanTaskCompletionResult>
PlanChangePostingRepository::finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId, const QString& attemptId,
                                                            const FinalizePlanTaskAttemptInput& input)
{
    std::optional<PlanTaskCompletionResult> reply = base->finalizeTaskAttemptWithReceipt(setId, taskId, attemptId, input);
    if (reply)
        postReceipt(setId, reply->completionReceipt, reply->progressResetInvalidated);
    return reply;
}

// Starting a task does not change progress by itself, so the start is not announced. The reply can
// still carry a completion receipt, and then progress has changed.
std::optional<PlanTaskStartResult> PlanChangePostingRepository::startTask(const QString& setId, const QString& taskId,
                                                                         const std::optional<StartPlanTaskInput>& input)
{
    std::optional<PlanTaskStartResult> reply = base->startTask(setId, taskId, input);
    if (reply)
        postReceipt(setId, reply->completionReceipt, reply->progressResetInvalidated);
    return reply;
}

// The reply has the same shape as that of startTask and is treated alike: an admission without a
// receipt posts nothing.
std::optional<PlanTaskStartResult> PlanChangePostingRepository::admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                                                       const AssessmentActivityAdmissionInput& input)
{
    std::optional<PlanTaskStartResult> reply = base->admitAssessmentActivity(setId, activityId, input);
    if (reply)
        postReceipt(setId, reply->completionReceipt, reply->progressResetInvalidated);
    return reply;
}

// The caller does not know beforehand which task will start, and the event does not tell either:
// it names the subject and its progress, and only if a receipt came back.
std::optional<PlanTaskStartResult> PlanChangePostingRepository::startNextTask(const QString& setId,
                                                                             const std::optional<StartNextPlanTaskInput>& input)
{
    std::optional<PlanTaskStartResult> reply = base->startNextTask(setId, input);
    if (reply)
        postReceipt(setId, reply->completionReceipt, reply->progressResetInvalidated);
    return reply;
}

// Always an outcome with the skipped flag set, the same event completeTask posts for an input with
// status "skipped".
std::optional<SubjectPlanSnapshot> PlanChangePostingRepository::skipTask(const QString& setId, const QString& taskId)
{
    std::optional<SubjectPlanSnapshot> snapshot = base->skipTask(setId, taskId);
    postKept(SorvelDomainEvent::outcome(setId, taskId, true));
    return snapshot;
}

// The observed reset generation is only passed on, so the base can compare it. The event is the
// same as in the shorter overload and does not carry the generation.
std::optional<SubjectPlanSnapshot> PlanChangePostingRepository::skipTask(const QString& setId, const QString& taskId,
                                                                        std::optional<qint64> observedProgressResetGeneration)
{
    std::optional<SubjectPlanSnapshot> snapshot = base->skipTask(setId, taskId, observedProgressResetGeneration);
    postKept(SorvelDomainEvent::outcome(setId, taskId, true));
    return snapshot;
}

// Posts progress for the subject as a whole and not an outcome, since a reset concerns no single
// task.
std::optional<SubjectPlanSnapshot> PlanChangePostingRepository::resetProgress(const QString& setId)
{
    std::optional<SubjectPlanSnapshot> snapshot = base->resetProgress(setId);
    postKept(SorvelDomainEvent::of(Area::planProgress, setId));
    return snapshot;
}

// The barrier is part of the result and goes to the caller alone; listeners hear the same progress
// event as after resetProgress.
PlanProgressResetResult PlanChangePostingRepository::resetProgressWithBarrier(const QString& setId)
{
    PlanProgressResetResult reset = base->resetProgressWithBarrier(setId);
    postKept(SorvelDomainEvent::of(Area::planProgress, setId));
    return reset;
}

// Here the caller picks the operation id. It goes to the base unchanged, so a caller that repeats
// the call with the same id gives the base the same id too.
PlanProgressResetResult PlanChangePostingRepository::resetProgressWithBarrier(const QString& setId, const QString& clientOperationId)
{
    PlanProgressResetResult reset = base->resetProgressWithBarrier(setId, clientOperationId);
    postKept(SorvelDomainEvent::of(Area::planProgress, setId));
    return reset;
}

// One event for all the patched sections. It says that the subject's sections changed, not which
// ones, so listeners read all of them.
QList<SectionScheduleSource> PlanChangePostingRepository::saveSectionSchedule(const QString& setId,
                                                                             const QList<SectionSchedulePatch>& sections)
{
    QList<SectionScheduleSource> saved = base->saveSectionSchedule(setId, sections);
    postKept(SorvelDomainEvent::of(Area::sections, setId));
    return saved;
}

PlanActivityResult PlanChangePostingRepository::recordPlanActivity(const QString& setId, const PlanActivityRequest& activity)
{
    PlanActivityResult result = base->recordPlanActivity(setId, activity);
    // Only a section read is announced, since it marks the section and moves the plan's progress.
    // Other kinds of activity are recorded without an event, even under everyKeptWrite.
    if (std::holds_alternative<PlanSectionRead>(activity.activity))
        postKept(SorvelDomainEvent::of(Areas(Area::sections) | Area::planProgress, setId));
    return result;
}

// The expected revision is for the base to check. If the base refuses a stale one by throwing, no
// settings event goes out, so listeners are not sent to read a change that was not made.
LearningPlanSettingsSnapshot PlanChangePostingRepository::updateLearningPlanSettings(const QString& setId,
                                                                                     qint64 expectedPlannerInputRevision,
                                                                                     const LearningPlanConfigUpdate& config)
{
    LearningPlanSettingsSnapshot settings = base->updateLearningPlanSettings(setId, expectedPlannerInputRevision, config);
    postKept(SorvelDomainEvent::of(Area::planSettings, setId));
    return settings;
}

// A change of this single target posts the same area as a change of the whole configuration, so
// listeners need not tell the two apart.
LearningPlanSettingsSnapshot PlanChangePostingRepository::updateTargetNewCardsPerDay(const QString& setId,
                                                                                     qint64 expectedPlannerInputRevision,
                                                                                     qint64 targetNewCardsPerDay)
{
    LearningPlanSettingsSnapshot settings = base->updateTargetNewCardsPerDay(setId, expectedPlannerInputRevision, targetNewCardsPerDay);
    postKept(SorvelDomainEvent::of(Area::planSettings, setId));
    return settings;
}

// Returns nothing, so a listener that shows the dates has to read them again at the event.
void PlanChangePostingRepository::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                             const std::optional<QString>& reviewStartDate, const QString& timeZone)
{
    base->updateLearningPlanSchedule(setId, examDate, reviewStartDate, timeZone);
    postKept(SorvelDomainEvent::of(Area::planSettings, setId));
}

// Posts planSettings like the schedule update above: the basis is part of what the plan is
// computed from, and there is no returned value to take it from.
void PlanChangePostingRepository::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                                          const QString& timeZone)
{
    base->anchorLearningPlanBasis(setId, basis, timeZone);
    postKept(SorvelDomainEvent::of(Area::planSettings, setId));
}

// Hands the base's StudyFocuses to the caller, not the write it was given, so the caller sees what
// was kept.
StudyFocuses PlanChangePostingRepository::saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write)
{
    StudyFocuses saved = base->saveStudyFocuses(setId, write);
    // A focus names the sections it holds, which the Book map marks.
    postKept(SorvelDomainEvent::of(Areas(Area::focuses) | Area::sections, setId));
    return saved;
}

// ---- image occlusion ----

OcclusionChangePostingRepository::OcclusionChangePostingRepository(std::shared_ptr<ImageOcclusionRepository> base,
                                                                   std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingImageOcclusionRepository(std::move(base)), events_(std::move(events))
{
}

// The event names the cards area like the other card writes, so card lists need no special case
// for occlusion cards.
OcclusionCardsResult OcclusionChangePostingRepository::createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request)
{
    OcclusionCardsResult made = base->createOcclusionCards(setId, request);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
    return made;
}

// Takes the same request type as createOcclusionCards but makes a quiz, hence the quizzes area and
// not cards.
OcclusionQuizResult OcclusionChangePostingRepository::createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request)
{
    OcclusionQuizResult made = base->createOcclusionQuiz(setId, request);
    postOn(events_, SorvelDomainEvent::of(Area::quizzes, setId));
    return made;
}

// The returned ids are the cards that could not be deleted. The event goes out whatever they are:
// of 3 cards with 1 failed, 2 are gone and the lists must be read again; with all 3 failed, the
// extra read does no harm.
QList<QString> OcclusionChangePostingRepository::deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds)
{
    QList<QString> failed = base->deleteOcclusionCards(setId, cardIds);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
    return failed;
}

// The counterpart of createOcclusionQuiz, posting the same area so that lists which showed the
// quiz drop it.
void OcclusionChangePostingRepository::deleteOcclusionQuiz(const QString& setId, const QString& quizId)
{
    base->deleteOcclusionQuiz(setId, quizId);
    postOn(events_, SorvelDomainEvent::of(Area::quizzes, setId));
}

// ---- generation ----

OnboardingChangePostingRepository::OnboardingChangePostingRepository(std::shared_ptr<OnboardingRepository> base,
                                                                     std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingOnboardingRepository(std::move(base)), events_(std::move(events))
{
}

// The budget is not tied to one subject, so the event names none. The value returned is the one
// the base reports, which the caller should use in place of the minutes it passed.
qint64 OnboardingChangePostingRepository::saveStudyBudget(qint64 minutesPerDay)
{
    const qint64 saved = base->saveStudyBudget(minutesPerDay);
    postOn(events_, SorvelDomainEvent{.areas = Area::planSettings});
    return saved;
}

GenerationChangePostingRepository::GenerationChangePostingRepository(std::shared_ptr<GenerationRepository> base,
                                                                     std::shared_ptr<SorvelDomainEventCenter> events, Cards cards)
    : ForwardingGenerationRepository(std::move(base)), events_(std::move(events)), cards_(cards)
{
}

// Must be called while the send scope is still open, because the generation id is read from it at
// this moment. With an id g1 in scope, g1 is announced as ended with the given results; with none,
// the same areas are posted as a plain change.
void GenerationChangePostingRepository::endWithTheStart(const QString& setId, SorvelDomainEvent::Areas results) const
{
    // The generation being sent ends by its own id; a start no pending generation follows (one
    // whose row, if any, is ended by its starter) only changes what the lists show.
    if (const std::optional<QString> generation = GenerationSendScope::generationId())
        postOn(events_, SorvelDomainEvent::generationEnded(setId, *generation, results));
    else
        postOn(events_, SorvelDomainEvent::of(results, setId));
}

// In the mode where the cards come later, nothing is posted here at all: a start alone has put no
// cards into the subject. The quiz and study guide starts differ, as they post in both modes.
FlashcardsGenerationStart GenerationChangePostingRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    FlashcardsGenerationStart started = base->startFlashcardsGeneration(request);
    // The scope is told the job ids before any ended event is posted, so they are known to it when
    // listeners react.
    GenerationSendScope::tellJobIds({started.runId});
    // The cards are the subject's already: the generation has ended with them.
    if (cards_ == Cards::withTheStart)
        endWithTheStart(request.setId, Area::cards);
    return started;
}

// Three cases: made with the start and no import, the generation ends; made with the start but an
// import, a plain quizzes change; made later, a plain quizzes change as well. The plain event lets
// the lists show the new quiz while it is still being worked on.
QuizGenerationStart GenerationChangePostingRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    QuizGenerationStart started = base->startQuizGeneration(request);
    // Both ids are told, the request's and the quiz's, so that the job can be recognised by either
    // one.
    GenerationSendScope::tellJobIds({started.requestId, started.quizId});
    // Made with the start, the quiz is the subject's already: the generation has ended with it (an
    // import follows its own status).
    if (cards_ == Cards::withTheStart && request.intent != QLatin1String("import"))
        endWithTheStart(request.setId, Area::quizzes);
    else
        postOn(events_, SorvelDomainEvent::of(Area::quizzes, request.setId));
    return started;
}

// The finished guide counts as a note, so both branches post the notes area; they differ only in
// whether the pending generation is ended too.
StudyGuideGenerationStart GenerationChangePostingRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    StudyGuideGenerationStart started = base->startStudyGuideGeneration(request);
    // Comes before the branch, so the run and document ids are told in either mode.
    GenerationSendScope::tellJobIds({started.runId, started.documentId});
    // The guide is a document of the subject from the start: written already (the demo's), the
    // generation has ended with it; else its document shows while it is built.
    if (cards_ == Cards::withTheStart)
        endWithTheStart(request.setId, Area::notes);
    else
        postOn(events_, SorvelDomainEvent::of(Area::notes, request.setId));
    return started;
}

} // namespace sorvel
