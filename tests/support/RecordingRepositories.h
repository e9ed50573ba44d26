/*
 * Test doubles for the repository ports, paired with tables of calls to run against them. A test
 * puts a double beneath a decorator, passes the decorator to each row of the matching table as a
 * plain port reference, and then compares the labels in the double's `calls` with the labels of
 * the rows. A label missing from `calls` means the decorator did not pass that operation on; one
 * that is there twice, or out of order, shows up as well. The list lives in the double and no
 * method declared here clears it, so a test that looks at one row at a time starts from a new
 * double or empties the list itself.
 */
#pragma once

// One recording repository per port, answering every operation (those with a default body too)
// with an empty value and noting its label, and the table of every operation of the port: what the
// decorators' tests use to see that each call reaches the repository under them. An operation added
// to a port gets its recording here (a pure one will not compile until it does) and its row in the
// port's table.

#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/SupportRepository.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sorvel::testing {

// One operation of `Port`, called with placeholder arguments; overloads are labelled "name#2" on.
template <class Port> struct RepositoryCall {
    // This has to be the same text the double notes for the operation, since the two strings are
    // what a test compares. For a name with four overloads that takes four labels: `sendMessage`,
    // `sendMessage#2`, `sendMessage#3` and `sendMessage#4`. If two overloads shared a label, a
    // decorator that forwards one of them to the other would look correct.
    QString label;
    // Takes the port and not the double, so the same row can run against a decorator or against
    // the bare double, and overloads are picked from the port's own declarations. Whatever the
    // operation returns is dropped, so a row shows that a call arrived and nothing about its
    // answer. A row left without a function throws `std::bad_function_call` when it is run.
    std::function<void(Port&)> call;
};

// The subject of every call that takes one.
inline const QString calledSubject = QStringLiteral("called-subject");

// The doubles below all follow this shape. `calls` is public so that a test can read it directly,
// and it holds labels without arguments, so checking that a decorator hands its arguments on
// unchanged takes something more than this list. `override` on each operation makes a signature
// that has drifted from the port fail to compile, where it would otherwise become a new method
// that the port never calls.
class CallRecordingAccountRepository : public AccountRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    // A const operation still has to add to `calls`, which is why that list is `mutable`. Without
    // it the const overrides here and in the other doubles could not note anything.
    std::optional<QString> currentSessionId() const override;
    void bootstrapAccount(const std::optional<InfluencerAttribution>& attribution) override;
    void registerSession() override;
    AccountProfile fetchProfile() override;
    void updateProfile(const AccountProfileUpdate& update) override;
    QList<AccountSession> listSessions() override;
    void revokeSession(const QString& sessionId) override;
    void revokeOtherSessions() override;
    AccountTwoFactorStatus fetchTwoFactorStatus() override;
    AccountTwoFactorEnrollment startTwoFactorEnrollment() override;
    QList<QString> confirmTwoFactor(const QString& code) override;
    // Both codes are optional, and both are `std::optional<QString>`, so swapping them compiles.
    // Nothing in the signature rules out passing neither.
    void disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode) override;
    void sendPasswordReset(const QString& email) override;
    void deleteAccount() override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<AccountRepository>> everyCallOfAccountRepository();

// `sendMessage` has four overloads and all four are overridden. Leaving one out would still
// compile if the port gives it a body: a call through the port would then run that body in place
// of a recording, and a call through this class would not find the overload at all, because the
// names declared here hide those of the base.
class CallRecordingChatRepository : public ChatRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<ChatThread> listConversations(const QString& setId) override;
    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    // An absent attachment list and a present but empty one are different arguments, so a
    // decorator has to pass the optional on as it got it and not unwrap it into a list.
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    // The shortest of the four, with five parameters. The others add a client message id, a
    // teaching style, or both, which makes six, six and seven.
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    // This overload and the next both take six arguments and part ways at the fourth: a `QString`
    // here, an optional attachment list there. `std::nullopt` in that place can only mean the next
    // one, while a bare `{}` fits either type, so a call has to spell out the type there to be
    // certain which overload it runs.
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    // Takes both additions, the client message id in fourth place and the teaching style last. A
    // decorator that forwards to a shorter overload loses one of them, and the differing labels
    // are what makes that visible.
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                               const QString& text, const std::optional<QList<ChatAttachment>>& attachments) override;
    ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override;
    AnyCodable::Object proposeAssessment(const QString& setId, const QString& conversationId,
                                         const AnyCodable::Object& command) override;
    AnyCodable::Object commitAssessment(const QString& setId, const QString& conversationId,
                                        const AnyCodable::Object& command) override;
    ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& conversationId,
                                           const QString& messageId, const QString& choiceId,
                                           const ChatFileChoicePick& pick, bool dontAskAgain) override;
    ChatActionDecisionResult decideAction(const QString& setId, const QString& conversationId, const QString& messageId,
                                          const ChatActionDecision& decision) override;
    ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                const QString& contentType) override;
    QString imageURL(const QString& setId, const QString& fileHash) override;
    ChatScopeCapabilities fetchCapabilities() override;
    // The empty answer is an optional without a value, which is not the same as an optional
    // holding an empty string: `has_value()` is false for the first and true for the second. The
    // same goes for the other notes and refusals in these doubles that return
    // `std::optional<QString>`.
    std::optional<QString> replyNote() const override;
    std::optional<QString> photoRefusal() const override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<ChatRepository>> everyCallOfChatRepository();

// `setId` comes first in every operation of this port, so each of its rows has a place for
// `calledSubject`. Many of the operations take a second `QString` straight after it, and the
// compiler will not notice if the two are swapped.
class CallRecordingDocumentsRepository : public DocumentsRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId,
                               const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    // Not const, unlike the refusals of the chat, generation and plan ports. The override has to
    // match the port in this too: adding `const` would make it a different function, and
    // `override` would reject it.
    std::optional<QString> fileDeleteRefusal(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool detectedBank) override;
    // Two kinds of empty are possible here, no map at all and a map with no entries. A decorator
    // that acts on the result can treat them differently, so a change of what the double answers
    // can change which of its paths a test runs.
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                             const SetFileSourceEdit& edit) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override;
    std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                              const QSet<QString>& practiceOnly) override;
    // Takes the rows that `addAllToPlan` reports, but that operation may answer with no value. The
    // row for this call therefore has to build its own `AddedPlanRows` and cannot rely on the
    // answer of an earlier row.
    std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString& setId,
                                                                   const AddedPlanRows& added) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<DocumentsRepository>> everyCallOfDocumentsRepository();

// `prewarm` returns nothing, so its label in `calls` is the one trace it leaves here.
// `hydrateHTML` answers with an empty string and not with the markup it was given, so a test
// cannot expect its input back.
class CallRecordingFlashcardMediaRepository : public FlashcardMediaRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QString hydrateHTML(const QString& setId, const QString& html) override;
    void prewarm(const QString& setId, const QList<QString>& htmls) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<FlashcardMediaRepository>> everyCallOfFlashcardMediaRepository();

// Three of these operations do not fit the usual pattern of a subject in first place: listing the
// sets takes no argument, creating one takes a description, and `renameFlashcardSet` puts a name
// after the subject.
class CallRecordingFlashcardSetsRepository : public FlashcardSetsRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<FlashcardSet> fetchFlashcardSets() override;
    // Differs from the operation above by one letter. They are two names and not two overloads, so
    // neither label carries a `#2`, and a mix-up between them is seen as a different label.
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override;
    void attachCorpus(const QString& setId, const QString& vertical) override;
    CreatedFlashcardSet createFlashcardSet(const QString& description) override;
    void deleteFlashcardSet(const QString& setId) override;
    std::optional<QString> deleteRefusal(const QString& setId) override;
    void renameFlashcardSet(const QString& setId, const QString& name) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<FlashcardSetsRepository>> everyCallOfFlashcardSetsRepository();

class CallRecordingFlashcardsRepository : public FlashcardsRepository {
public:
    // The base class wants a pointer when it is constructed, and the double has nothing to give
    // it, since its overrides answer by themselves. An operation left to the base would run with
    // that null pointer, so a new one in the port needs its override here even where the port
    // supplies a body. Declaring this constructor also lets a test create the double without
    // arguments, like the others.
    CallRecordingFlashcardsRepository() : FlashcardsRepository(nullptr) {}
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    QList<CardMeta> listCardMetas(const QString& setId) override;
    void dropCachedCardMetas(const QString& setId) override;
    QList<Flashcard> listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope) override;
    // `loadReviewSession` has three overloads, told apart by how many arguments they take: two
    // here, then three with a file scope, then four with a flag in front of the scope. They need
    // three labels, so that a decorator which answers the longer forms through this one is
    // noticed.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                             const std::optional<FlashcardFileScope>& scope) override;
    // The flag sits between the number and the scope. A call such as `(set, 20, true,
    // std::nullopt)` lands here, while `(set, 20, std::nullopt)` lands on the overload above.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay, bool readsStoredTarget,
                                             const std::optional<FlashcardFileScope>& scope) override;
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    qint64 loadLearnedToday(const QString& setId) override;
    // No value and a target of 0 are different answers. `return {}` gives the first, whereas in
    // `loadLearnedToday`, which returns a plain `qint64`, the same words give 0.
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    // `std::chrono::duration<double>` counts seconds with a fraction, so
    // `std::chrono::milliseconds(1500)` arrives as 1.5. A bare number does not convert to it,
    // which keeps a caller from passing milliseconds by mistake.
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    void changeCardState(const QString& setId, const QList<QString>& cardIds,
                         const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;
    FlashcardDeckShare createOrRefreshShare(const QString& setId, bool refresh) override;
    void revokeShare(const QString& setId) override;
    // No list and an empty list are separate arguments, and a decorator has to keep them apart
    // when it forwards the call.
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    // The empty answer is a map without any rating in it. Code above the double that looks a
    // rating up has to cope with a missing key: `value()` then gives a default pair and `find()`
    // gives `end()`. The time comes in as an argument, so a decorator should hand on the one it
    // received.
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<FlashcardsRepository>> everyCallOfFlashcardsRepository();

// The three start operations have no subject parameter of their own, so `calledSubject` can reach
// them only inside the request. The three refusals are const and are recorded through the
// `mutable` list.
class CallRecordingGenerationRepository : public GenerationRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override;
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override;
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override;
    std::optional<QString> instructionsRefusal() const override;
    // The table calls this once, with one option. A decorator that treats options differently
    // needs further calls of its own, because one row cannot cover each value.
    std::optional<QString> optionRefusal(GenerationOption option) const override;
    std::optional<QString> importRefusal() const override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<GenerationRepository>> everyCallOfGenerationRepository();

class CallRecordingImageOcclusionRepository : public ImageOcclusionRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    // The region is measured on one page, so the page index and the region belong together and
    // have to be forwarded as a pair.
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    // A default `QUrl` is invalid but still fills the optional. The double has to answer with an
    // optional that holds nothing, or a caller that tests `has_value()` would go on with an
    // unusable address.
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& storagePath) override;
    // With an empty hash, `value(page)` gives 0 for whatever key is asked, so a caller sees no
    // cards made and needs no special case. The quiz counts below behave the same way.
    QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) override;
    QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) override;
    // The double keeps no link between this operation and `fetchFiguresWithoutLabels`. Noting a
    // figure and then asking for the set still gives an empty set, so a test that needs the figure
    // to come back needs a repository with memory.
    void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) override;
    QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<ImageOcclusionRepository>> everyCallOfImageOcclusionRepository();

// Of these operations only `previewSubjectMove` names a set directly, as its target. The rest take
// folder ids, proposal ids, a request object or nothing, so most rows of this port run without
// `calledSubject`.
class CallRecordingLibraryRepository : public LibraryRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    LibraryState fetchLibrary() override;
    // An absent parent and a parent whose id is an empty string are different arguments. A
    // decorator has to forward the optional itself.
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<LibraryRepository>> everyCallOfLibraryRepository();

// Two of the reads can answer with no value and two cannot. For `fetchMasterySnapshot` and
// `fetchQuizLoProgress` the double has to return a default object, which a caller cannot tell from
// a real one by looking for a missing value.
class CallRecordingMasteryRepository : public MasteryRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) override;
    QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) override;
    std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId) override;
    std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<MasteryRepository>> everyCallOfMasteryRepository();

// Several operations here run before a subject exists and take typed input, a curriculum id or a
// name instead. Only those with a `setId` parameter have a place for `calledSubject`.
class CallRecordingOnboardingRepository : public OnboardingRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    OnboardingCurriculumResolution resolveCurriculum(const QString& input) override;
    OnboardingCurriculum confirmCurriculum(const QString& input, const QString& curriculumId) override;
    QList<OnboardingStudyOption> studyOptions() override;
    QString createMaterialSubject(const QString& name) override;
    OnboardingResponse fetchOnboarding() override;
    OnboardingResponse submitOnboarding(const OnboardingAnswers& answers,
                                        const std::optional<OnboardingTutor>& tutor) override;
    // `reviewStartDate` is an optional inside an optional and so has three states: not given,
    // given as no date, and given as a date. Passing `std::nullopt` leaves the outer one empty,
    // while passing an empty `std::optional<QString>` fills the outer one and leaves the inner one
    // empty. A decorator that flattens the two loses the difference between the first state and
    // the second.
    OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                      std::optional<double> targetStudyHoursPerDay,
                                      std::optional<qint64> weeklyStudyDays,
                                      const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                      const std::optional<std::optional<QString>>& reviewStartDate) override;
    // The list is not optional here, unlike in `planPreview`, so an empty list is the one way to
    // say that there are no ranges.
    void saveExcludedPageRanges(const QString& setId, const QList<OnboardingPageRange>& excludedPageRanges) override;
    // Reading can answer that no budget is set, while `saveStudyBudget` has to return a number.
    // The empty answer is therefore no value here and 0 there.
    std::optional<qint64> fetchStudyBudget() override;
    qint64 saveStudyBudget(qint64 minutesPerDay) override;
    UploadIdentity fetchUploadIdentity(const QString& setId) override;
    QMap<QString, double> guideMarks() override;
    void addGuideMarks(const QList<QString>& guideKeys) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<OnboardingRepository>> everyCallOfOnboardingRepository();

// No operation of this port takes a subject, so `calledSubject` has no part in its table. The
// three operations that return nothing can be followed only by their labels.
class CallRecordingPushNotificationRepository : public PushNotificationRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    void registerDevice(const QString& messagingToken) override;
    void unregisterDevice(const QString& messagingToken) override;
    NotificationPreferences fetchPreferences() override;
    // Answers with an empty set of preferences and not with the one passed in. A decorator that
    // keeps the reply of this call will hold default values after it.
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override;
    void reportAuthorization(const QString& authorizationStatus) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<PushNotificationRepository>> everyCallOfPushNotificationRepository();

// Submitting an answer, a long answer and an image answer are three names and not overloads, so
// each has a plain label. Their parameter lists are long and partly alike, and the order has to
// follow the port exactly.
class CallRecordingQuizzesRepository : public QuizzesRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference) override;
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference) override;
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    QList<Quiz> listQuizzes(const QString& setId) override;
    // No value means that there is no count to give, which is a different answer from a count of
    // 0. A caller that uses `value_or(0)` merges the two.
    std::optional<qint64> countQuizzes(const QString& setId) override;
    QList<Quiz> listImportQuizzes(const QString& setId) override;
    QString retryImport(const QString& setId, const QString& quizId, const QString& requestId) override;
    QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId) override;
    Quiz generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId) override;
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    // A separate operation from `readAttempt`, which lacks the `preloaded` result. If a decorator
    // forwards this one to the shorter read, the label in `calls` gives it away.
    QuizAttemptReadResult readQuizAttempt(const QString& setId, const QString& quizId,
                                          const QuizAttemptAuthorityContext& authority,
                                          const std::optional<QuizAttemptReadResult>& preloaded) override;
    std::optional<QuizAttemptAnswerSubmitResult>
    submitAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                 const QuizAttemptUserAnswer& answer, const QuizAttemptAuthorityContext& authority,
                 const QuizAnswerTelemetry& telemetry, const QuizAttemptCursor& cursor) override;
    // Five `QString` parameters stand in a row: set, quiz, question, question text and answer
    // text. Swapping two of them compiles, and the label in `calls` stays the same, so only a
    // check on the arguments would notice.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                     const QString& questionText, const QString& answerText, std::optional<qint64> scoreCount,
                     const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                     const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                     const QuizAttemptCursor& cursor) override;
    // The cursor is optional here, while the other two submissions require one. Code shared
    // between the three has to allow for its absence on this path.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                      const QString& questionText, const QString& imageFileURL, std::optional<qint64> scoreCount,
                      const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                      const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                      const std::optional<QuizAttemptCursor>& cursor, const UploadProgressHandler& onProgress) override;
    QuizAttemptCursorWriteOutcome writeCursor(const QString& setId, const QString& quizId,
                                              const QuizAttemptCursorCommand& command) override;
    QuizAttemptResetResult resetAttempt(const QString& setId, const QString& quizId,
                                        const QuizAttemptResetCommand& command) override;
    void saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                const QList<QuizAttemptAnswerSubmission>& answers,
                                const QuizAttemptAuthorityContext& authority, const QuizAttemptCursor& cursor) override;
    // Takes a cursor command where `saveQuizAttemptAnswers` takes an authority context and a
    // cursor, and may carry a planned completion. Neither returns anything, so the label is what
    // shows which of the two a decorator called.
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                   const QList<QuizAttemptAnswerSubmission>& answers,
                                   const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion) override;
    // The one grading call without a set or a quiz. Its arguments have to carry all that the
    // grading needs, and there is no place in it for `calledSubject`.
    LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) override;
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;
    void prewarmFigureImages(const QString& setId, const QList<QString>& hashes) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<QuizzesRepository>> everyCallOfQuizzesRepository();

// Deleting and updating name an exhibit by three strings in a row: set, file hash and image id.
// `saveExhibit` takes the exhibit alone, so its row can carry `calledSubject` only inside that
// object.
class CallRecordingSavedExhibitsRepository : public SavedExhibitsRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override;
    void saveExhibit(const SavedExhibit& exhibit) override;
    void deleteExhibit(const QString& setId, const QString& fileHash, const QString& imageId) override;
    void updateExhibitTags(const QString& setId, const QString& fileHash, const QString& imageId,
                           const QList<QString>& tags) override;
    // The note is optional while the tags above are a plain list. Without a value and with an
    // empty string are two different notes to forward, whereas for tags the empty list is the only
    // empty form.
    void updateExhibitNote(const QString& setId, const QString& fileHash, const QString& imageId,
                           const std::optional<QString>& note) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<SavedExhibitsRepository>> everyCallOfSavedExhibitsRepository();

// Every operation here takes `setId` first, and four of the six can answer with no value.
// `fetchSetFilesWithPlanConfig` and `readFilesAndPlanConfig` have to return something, so their
// empty answers are an empty list and a default object.
class CallRecordingSetFilesRepository : public SetFilesRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId) override;
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) override;
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) override;
    std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString& setId,
                                                                  const QString& fileHash) override;
    std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId) override;
    // Recorded in its own right, so it leaves one label and not those of the two narrower reads it
    // resembles. A decorator that assembles this answer from those reads would show their labels
    // instead.
    SetFilesAndPlanConfig readFilesAndPlanConfig(const QString& setId) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<SetFilesRepository>> everyCallOfSetFilesRepository();

class CallRecordingStudyActivityRepository : public StudyActivityRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    void recordEvent(const StudyActivityEvent& event) override;
    // Events handed to `recordEvent` do not come back here: the answer is empty whatever the limit
    // is and whatever was recorded before.
    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override;
    StudyActivityResponse fetchStudyActivity(const QString& timeZone) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<StudyActivityRepository>> everyCallOfStudyActivityRepository();

// The widest port of the set, with several operations that come in near twins. Where twins differ
// in their parameters they are overloads and need numbered labels; where they differ only in what
// they return they have names of their own, since C++ cannot overload on the return type.
class CallRecordingSubjectPlanRepository : public SubjectPlanRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) override;
    // An empty `bool` is false, so code that asks this before it reads the plan takes the path for
    // a plan that is not current. Testing the other path takes a double that answers true.
    bool planReadIsCurrent(const QString& setId) override;
    // `std::monostate` has a single value, so an item on this channel says that something happened
    // and carries no data. Whoever listens has to read the plan separately to learn what it now
    // holds.
    Channel<std::monostate> planBeacons(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override;
    // Takes the same arguments as `completeTask` and differs in its result, as
    // `finalizeTaskAttemptWithReceipt` does from `finalizeAttempt`. Forwarding to the twin would
    // lose the richer result, and the label shows it.
    std::optional<PlanTaskCompletionResult>
    completeTaskWithReceipt(const QString& setId, const QString& taskId,
                            const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId,
                                                       const QString& attemptId,
                                                       const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskCompletionResult>
    finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId, const QString& attemptId,
                                   const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override;
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override;
    std::optional<QString> planQuizRefusal() const override;
    // The one refusal of the four here that depends on the subject; the others take no arguments.
    // All four are const and are noted through the `mutable` list.
    std::optional<QString> planBuildRefusal(const QString& setId) const override;
    std::optional<QString> narrationRefusal() const override;
    std::optional<QString> focusRebuildRefusal() const override;
    std::optional<PlanTaskStartResult> resumeAssessmentActivity(const QString& setId, const QString& taskId,
                                                                const std::optional<QString>& quizId) override;
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    // The number of arguments decides between the two: `skipTask(set, task, std::nullopt)` calls
    // this overload even though it gives no generation. A decorator that drops the empty argument
    // ends up in the shorter one, with the other label.
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override;
    // Two flags stand side by side, so `recompute(set, true, false)` and `recompute(set, false,
    // true)` both compile and ask for different things. `recomputePlan` is a separate name with
    // its own label.
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks) override;
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    // The revision and the target are both `qint64` and adjacent. In `(set, 7, 20)` the 7 is the
    // expected revision and the 20 is the target, and the compiler accepts them the other way
    // round.
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    // The review start date is a single optional here and so has two states, against three in the
    // onboarding `planPreview`. A value taken from there cannot be passed on without deciding what
    // "not given" becomes.
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                    const std::optional<QString>& reviewStartDate, const QString& timeZone) override;
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                 const QString& timeZone) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId) override;
    // The overload with a client operation id. A decorator that received an id has to forward to
    // this one: going through the shorter overload would drop the id.
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override;
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) override;
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                 const CoverageActivityRequest& request) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason,
                                                              std::optional<bool> force) override;
    // Close in name to `prepareQuizArtifact` and with the same result type, but it takes one input
    // object in place of a reason and a flag. They are separate names, so neither label has a
    // number.
    PlanTaskQuizArtifactPreparationResult
    preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                const PreparePlanTaskQuizArtifactInput& input) override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                      const QString& reason, std::optional<bool> force) override;
    // Finds the artifact by file and page where `fetchNarrationArtifact` goes by task, so the
    // second string is a file hash here and a task id there.
    PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                         qint64 pageIndex) override;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                     const QList<SectionSchedulePatch>& sections) override;
    // Takes nothing and returns nothing, so its label is the whole evidence that a decorator
    // passed it on.
    void replayPendingStudyWork() override;
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<SubjectPlanRepository>> everyCallOfSubjectPlanRepository();

// The port comes from one of the headers included above, none of which bears its name. It has no
// operation with a subject: the arguments are dates, time zones and an earlier response.
class CallRecordingPlannerHomeRepository : public PlannerHomeRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override;
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone) override;
    // Calling with `std::nullopt` as the third argument still selects this overload and not the
    // shorter one, so the two labels stay distinct even when there is no initial response to pass.
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone,
                                                  const std::optional<PlannerHomeResponse>& initial) override;
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override;
    // The plan port declares an operation of the same name and signature. Each double has its own
    // `calls`, so a test that uses both has to look in the right one: the label alone does not
    // tell which port was reached.
    std::optional<QString> planQuizRefusal() const override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<PlannerHomeRepository>> everyCallOfPlannerHomeRepository();

// `sendMessage` takes just the text here and has no overloads, so its label is the same as the
// first one of the chat port. The lists are separate and the two do not mix.
class CallRecordingSupportRepository : public SupportRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    SupportSnapshot fetchThread() override;
    SupportSendResult sendMessage(const QString& text) override;
    void markRead() override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<SupportRepository>> everyCallOfSupportRepository();

// `fetchProfile` is also declared by the account port, with another return type. One class could
// not override both, which is a reason to keep a double for each port.
class CallRecordingTovoRepository : public TovoRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    QString updateFileChoice(const QString& fileChoice) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<TovoRepository>> everyCallOfTovoRepository();

// The three PDF and deck uploads share a shape, and the onboarding one adds a request id ahead of
// the progress handler. The set, the file and that id are all strings, so their order is for the
// caller to get right.
class CallRecordingUploadsRepository : public UploadsRepository {
public:
    // The operations called on it, by label, in order.
    mutable QStringList calls;

    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL,
                          const UploadProgressHandler& onProgress) override;
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                    const UploadProgressHandler& onProgress) override;
    UploadedPdf importAnki(const QString& setId, const QString& fileURL,
                           const UploadProgressHandler& onProgress) override;
    std::optional<QString> deckImportRefusal() const override;
    std::optional<QString> pdfUploadNote() const override;
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    // Can answer that nothing is cached, while `fetchOcrBundle` has to return a bundle. Code that
    // tries this first and falls back to the other leaves both labels in `calls`, in that order,
    // because the double's empty answer counts as a miss.
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    void clearOcrCache() override;
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;
    QList<PdfUploadPlanStatus> preparationPlans(const QString& setId) override;
    // The request id and the tool are both `std::optional<QString>`, next to each other and able
    // to be absent independently. `(set, hash, std::nullopt, tool)` names a tool only; with the
    // last two swapped it still compiles and names a request.
    void retryPreparation(const QString& setId, const QString& fileHash, const std::optional<QString>& requestId,
                          const std::optional<QString>& tool) override;
    void setQuestionBankMode(const QString& setId, const QString& fileHash, SetFileQuestionBank::Mode mode) override;
};

// Every operation of the port, called once each with `calledSubject` where it takes a subject.
QList<RepositoryCall<UploadsRepository>> everyCallOfUploadsRepository();

} // namespace sorvel::testing
