/*
 * Gives tests Google Mock doubles for the domain's repository interfaces in two layers: a class
 * that overrides an interface's operations, and an alias at the end that wraps that class in
 * NiceMock. A test sets expectations or actions on the double and hands it over as the interface,
 * so the code under test gets the prepared answers. The mocked methods share no state: a write
 * through one does not show in what another reads. NiceMock quiets only methods without an
 * expectation; once a method has an EXPECT_CALL, a call whose arguments match none still fails the
 * test.
 */
#pragma once

// Implementations of the repository ports that supply only the operations without a default body,
// as mocks: whatever a test does not expect answers an empty value. Defaults are left to the ports.

#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

using Attachments = std::optional<QList<ChatAttachment>>;
using IntervalPreviews = QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>;

// Declaring a mocked sendMessage hides the base overloads of that name, so the using line brings
// them back. The one with the mocked parameters is overridden here; the others run the port's own
// code.
class ChatRepositoryMock : public ChatRepository {
public:
    using ChatRepository::sendMessage;
    MOCK_METHOD(QList<ChatThread>, listConversations, (const QString&), (override));
    // Without an action this answers the same empty string each time, so a test that creates two
    // conversations and tells them apart has to supply the answers.
    MOCK_METHOD(QString, createConversation, (const QString&, const std::optional<QString>&), (override));
    MOCK_METHOD(ChatThread, renameConversation, (const QString&, const QString&, const QString&), (override));
    MOCK_METHOD(void, deleteConversation, (const QString&, const QString&), (override));
    MOCK_METHOD(QList<ChatMessage>, listMessages, (const QString&, const QString&), (override));
    // Attachments is only another name for the optional list, so this still overrides the port's
    // signature. To a matcher, nullopt and an empty list are different values.
    MOCK_METHOD(ChatMessage, logMessage,
                (const QString&, const QString&, const std::optional<ChatRole>&, const QString&, const Attachments&,
                 const std::optional<ChatMessagePayload>&),
                (override));
    // Expectations are set on this five-parameter form. The last argument has three states: a
    // matcher for false does not match nullopt.
    MOCK_METHOD(ChatSendResult, sendMessage,
                (const QString&, const QString&, const QString&, const Attachments&, std::optional<bool>), (override));
    // The four leading strings have the same type, so an expectation with two of them swapped
    // compiles and then does not match.
    MOCK_METHOD(ChatSendResult, editMessage,
                (const QString&, const QString&, const QString&, const QString&, const Attachments&), (override));
    MOCK_METHOD(ChatMessageUiUpdate, updateMessageUi,
                (const QString&, const QString&, const QString&, const std::optional<ChatMessagePayload>&),
                (override));
};

class DocumentsRepositoryMock : public DocumentsRepository {
public:
    // Answered apart from fetchDocument: a document put in this list is not found there unless the
    // test prepares both.
    MOCK_METHOD(QList<SetDocumentListItem>, listDocuments, (const QString&), (override));
    MOCK_METHOD(SetDocument, fetchDocument, (const QString&, const QString&), (override));
    MOCK_METHOD(SetDocument, createDocument, (const QString&, const CreateSetDocumentInput&), (override));
    MOCK_METHOD(SetDocument, updateDocument, (const QString&, const QString&, const UpdateSetDocumentInput&),
                (override));
    // Does nothing by default, and listDocuments goes on answering what the test set. A test of
    // removal prepares both answers, for example one WillOnce with the list before and a second
    // with the list after.
    MOCK_METHOD(void, deleteDocument, (const QString&, const QString&), (override));
    MOCK_METHOD(void, deleteUploadedFile, (const QString&, const QString&), (override));
    // The default is an empty set, so a lookup of any hash in it fails until a test supplies some.
    MOCK_METHOD(QSet<QString>, fetchExcludedFileHashes, (const QString&), (override));
    MOCK_METHOD(void, applyDetectedFileRole, (const QString&, const QString&), (override));
};

class FlashcardSetsRepositoryMock : public FlashcardSetsRepository {
public:
    MOCK_METHOD(QList<FlashcardSet>, fetchFlashcardSets, (), (override));
    MOCK_METHOD(CreatedFlashcardSet, createFlashcardSet, (const QString&), (override));
};

// The inherited constructors let the double take the port's constructor arguments, which NiceMock
// passes through. The second using line keeps the other loadReviewSession overloads visible beside
// the mocked two-parameter one.
class FlashcardsRepositoryMock : public FlashcardsRepository {
public:
    using FlashcardsRepository::FlashcardsRepository;
    using FlashcardsRepository::loadReviewSession;
    MOCK_METHOD(QList<Flashcard>, fetchFlashcards, (const QString&), (override));
    MOCK_METHOD(FlashcardReviewSession, loadReviewSession, (const QString&, qint64), (override));
    MOCK_METHOD(QuickStats, fetchCachedQuickStats, (const QString&), (override));
    // The default is nullopt, which is not the same answer as a target of 0; a test of zero has to
    // return it explicitly.
    MOCK_METHOD(std::optional<qint64>, fetchTargetNewCardsPerDay, (const QString&), (override));
    // The optional duration counts seconds as a double: 1500 ms arrives as 1.5. A matcher for a
    // value that a double cannot hold exactly needs a tolerance.
    MOCK_METHOD(void, submitReview, (const QString&, const QString&, FlashcardReviewRating, std::optional<std::chrono::duration<double>>),
                (override));
    MOCK_METHOD(void, changeCardState, (const QString&, const QList<QString>&, const FlashcardStateChange&),
                (override));
    MOCK_METHOD(void, deleteCard, (const QString&, const QString&), (override));
    MOCK_METHOD(FlashcardSaveResult, saveCard, (const QString&, const QString&, const QString&, const QList<QString>&),
                (override));
    // The return type needs its alias: the commas inside QMap and std::pair stand in no
    // parentheses, so the macro would split the type into several arguments. By default the map is
    // empty and holds no entry for any rating.
    MOCK_METHOD(IntervalPreviews, previewIntervals, (const QString&, const QString&, const QDateTime&), (override));
};

class FlashcardMediaRepositoryMock : public FlashcardMediaRepository {
public:
    // The default is an empty string, not one of the arguments passed through. A test that goes on
    // to look at the resulting text has to set an action.
    MOCK_METHOD(QString, hydrateHTML, (const QString&, const QString&), (override));
};

class LibraryRepositoryMock : public LibraryRepository {
public:
    MOCK_METHOD(LibraryState, fetchLibrary, (), (override));
    // A folder created here does not turn up in fetchLibrary; the test prepares the reply and any
    // later library state separately.
    MOCK_METHOD(LibraryWriteReply, createFolder, (const QString&, const std::optional<QString>&), (override));
    MOCK_METHOD(LibraryWriteReply, renameFolder, (const QString&, const QString&), (override));
    MOCK_METHOD(LibraryWriteReply, placeLibraryItem, (const LibraryPlacementRequest&), (override));
    MOCK_METHOD(LibraryWriteReply, deleteFolder, (const QString&), (override));
};

class MasteryRepositoryMock : public MasteryRepository {
public:
    MOCK_METHOD(SubjectMasterySnapshot, fetchMasterySnapshot, (const QString&), (override));
    MOCK_METHOD(QuizLoProgress, fetchQuizLoProgress, (const QString&, const QString&), (override));
};

class OnboardingRepositoryMock : public OnboardingRepository {
public:
    MOCK_METHOD(OnboardingResponse, fetchOnboarding, (), (override));
    // An expectation for a submission without a tutor has to match nullopt in the second argument,
    // which differs from a default-constructed OnboardingTutor.
    MOCK_METHOD(OnboardingResponse, submitOnboarding,
                (const OnboardingAnswers&, const std::optional<OnboardingTutor>&), (override));
};

// No mock is declared for saveQuizAttemptCompletion: the using line names the port's version, so
// calls to it run the port's code.
class QuizzesRepositoryMock : public QuizzesRepository {
public:
    using QuizzesRepository::saveQuizAttemptCompletion;
    using SubmitResult = std::optional<QuizAttemptAnswerSubmitResult>;
    MOCK_METHOD(QList<Quiz>, listQuizzes, (const QString&), (override));
    MOCK_METHOD(Quiz, readQuiz, (const QString&, const QString&), (override));
    MOCK_METHOD(QuizAttemptReadResult, readAttempt, (const QString&, const QString&, const QuizAttemptAuthorityContext&),
                (override));
    // By default this and the two submissions below answer nullopt, so a test that follows what
    // happens after a result arrives has to return one.
    MOCK_METHOD(SubmitResult, submitAnswer,
                (const QString&, const QString&, const QString&, const QuizAttemptUserAnswer&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&, const QuizAttemptCursor&),
                (override));
    // Nothing links this to gradeLongAnswer: a grade prepared there does not change the answer
    // here.
    MOCK_METHOD(SubmitResult, submitLongAnswer,
                (const QString&, const QString&, const QString&, const QString&, const QString&, std::optional<qint64>,
                 const std::optional<QString>&, const std::optional<QuestionRubric>&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&, const QuizAttemptCursor&),
                (override));
    // Unlike the two submissions above, the cursor is optional here. The default action only
    // returns a value and does not use the progress handler; a test of progress reaches it as
    // argument 11, counted from zero.
    MOCK_METHOD(SubmitResult, submitImageAnswer,
                (const QString&, const QString&, const QString&, const QString&, const QString&, std::optional<qint64>,
                 const std::optional<QString>&, const std::optional<QuestionRubric>&,
                 const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&,
                 const std::optional<QuizAttemptCursor>&, const UploadProgressHandler&),
                (override));
    // The default is a value-initialised outcome, so a test whose path depends on the outcome does
    // better to name it.
    MOCK_METHOD(QuizAttemptCursorWriteOutcome, writeCursor,
                (const QString&, const QString&, const QuizAttemptCursorCommand&), (override));
    MOCK_METHOD(QuizAttemptResetResult, resetAttempt, (const QString&, const QString&, const QuizAttemptResetCommand&),
                (override));
    MOCK_METHOD(LongAnswerGrade, gradeLongAnswer,
                (const QString&, const QString&, std::optional<qint64>, const std::optional<QString>&,
                 const std::optional<QuestionRubric>&),
                (override));
};

class SetFilesRepositoryMock : public SetFilesRepository {
public:
    // The two reads differ when left alone: this one answers nullopt, the file list below an empty
    // list.
    MOCK_METHOD(std::optional<SubjectBuildMetadata>, fetchSubjectBuildMetadata, (const QString&), (override));
    MOCK_METHOD(QList<SetFile>, fetchSetFilesWithPlanConfig, (const QString&), (override));
};

class StudyActivityRepositoryMock : public StudyActivityRepository {
public:
    MOCK_METHOD(void, recordEvent, (const StudyActivityEvent&), (override));
    // Events passed to recordEvent are not kept for this call; it answers only what the test set.
    MOCK_METHOD(QList<StudyActivityEvent>, loadRecentEvents, (qint64), (override));
};

// The mocked two-parameter skipTask would hide its base overloads without the using line. No mock
// is declared for resetProgressWithBarrier, so that name leads to the port's code.
class SubjectPlanRepositoryMock : public SubjectPlanRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;
    using Snapshot = std::optional<SubjectPlanSnapshot>;
    using StartResult = std::optional<PlanTaskStartResult>;
    // Snapshot shortens the optional that many operations here return. Left alone they answer
    // nullopt, so code under test sees no plan rather than an empty one.
    MOCK_METHOD(Snapshot, fetchPlanSnapshot, (const QString&, bool), (override));
    // A test that delivers snapshots over time has to supply the channel itself; the answers of
    // fetchPlanSnapshot are not sent through it.
    MOCK_METHOD(Channel<SubjectPlanSnapshot>, watchPlan, (const QString&), (override));
    MOCK_METHOD(Snapshot, completeTask, (const QString&, const QString&, const std::optional<CompletePlanTaskInput>&),
                (override));
    MOCK_METHOD(Snapshot, finalizeAttempt,
                (const QString&, const QString&, const QString&, const FinalizePlanTaskAttemptInput&), (override));
    MOCK_METHOD(StartResult, startNextTask, (const QString&, const std::optional<StartNextPlanTaskInput>&), (override));
    MOCK_METHOD(Snapshot, skipTask, (const QString&, const QString&), (override));
    MOCK_METHOD(Snapshot, recomputePlan, (const QString&), (override));
    MOCK_METHOD(Snapshot, resetProgress, (const QString&), (override));
    MOCK_METHOD(Snapshot, requestMoreTasks, (const QString&), (override));
    MOCK_METHOD(std::optional<CoverageActivityResult>, reportCoverageActivity,
                (const QString&, const CoverageActivityRequest&), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, fetchQuizArtifact, (const QString&, const QString&), (override));
    // Preparing does not change what fetchQuizArtifact answers; a test that goes from one to the
    // other sets both.
    MOCK_METHOD(PlanTaskQuizArtifactPreparationResult, prepareQuizArtifact,
                (const QString&, const QString&, const QString&, std::optional<bool>), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, fetchNarrationArtifact, (const QString&, const QString&), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, prepareNarrationArtifact,
                (const QString&, const QString&, const QString&, std::optional<bool>), (override));
};

// None of the headers included above carries this port's name; its declaration comes in through
// one of them.
class PlannerHomeRepositoryMock : public PlannerHomeRepository {
public:
    MOCK_METHOD(PlannerHomeResponse, fetchPlannerHome, (const QString&, const QString&), (override));
    MOCK_METHOD(Channel<PlannerHomeResponse>, watchPlannerHome, (const QString&, const QString&), (override));
};

class UploadsRepositoryMock : public UploadsRepository {
public:
    // The default action returns without using the progress handler; a test of progress reaches it
    // as argument 2, counted from zero.
    MOCK_METHOD(UploadedPdf, uploadPdf, (const QString&, const QString&, const UploadProgressHandler&), (override));
    MOCK_METHOD(QString, downloadPdf, (const QString&), (override));
    MOCK_METHOD(QList<PdfChapter>, fetchChapters, (const QString&, const QString&), (override));
    MOCK_METHOD(QList<PdfChapter>, fetchOutlines, (const QString&, const QString&), (override));
    MOCK_METHOD(PdfViewUrl, fetchPdfURL, (const QString&, const QString&), (override));
    // Left alone this answers nullopt, a cache miss, while fetchOcrBundle answers a
    // default-constructed bundle.
    MOCK_METHOD(std::optional<OcrBundle>, cachedOcrBundle, (const QString&, const QString&), (override));
    MOCK_METHOD(OcrBundle, fetchOcrBundle, (const QString&, const QString&), (override));
    MOCK_METHOD(UploadSemanticSearchResult, searchFile,
                (const QString&, const QString&, const QString&, std::optional<qint64>), (override));
};

class DurableUploadCoordinatingMock : public DurableUploadCoordinating {
public:
    // The const qualifier is part of the signature: without it the method would not override the
    // port's and would not compile.
    MOCK_METHOD(QList<DurableUploadSnapshot>, snapshots, (), (const, override));
    // The default is a null pointer. A unique_ptr cannot be copied, so an action that serves
    // several calls has to make a new subscription each time, as a lambda can.
    MOCK_METHOD(std::unique_ptr<DurableUploadSnapshotsSubscription>, snapshotsPublisher, (QObject*, SnapshotsReceiver),
                (override));
    // The default is a null QUuid, the same for each upload and not taken from the argument; a
    // test that tells uploads apart returns its own.
    MOCK_METHOD(QUuid, enqueueUpload, (const QString&, const QString&, const UploadIntent&, const QUuid&), (override));
    // This, retryUpload and removeUpload leave the answer of snapshots as it was; the test
    // supplies the changed list.
    MOCK_METHOD(void, cancelUpload, (const QUuid&), (override));
    MOCK_METHOD(void, retryUpload, (const QUuid&), (override));
    MOCK_METHOD(void, removeUpload, (const QUuid&), (override));
    MOCK_METHOD(void, reconcileUploads, (), (override));
};

// Uninteresting calls answer the default action silently.
using MockChatRepository = ::testing::NiceMock<ChatRepositoryMock>;
using MockDocumentsRepository = ::testing::NiceMock<DocumentsRepositoryMock>;
using MockFlashcardSetsRepository = ::testing::NiceMock<FlashcardSetsRepositoryMock>;
using MockFlashcardsRepository = ::testing::NiceMock<FlashcardsRepositoryMock>;
using MockFlashcardMediaRepository = ::testing::NiceMock<FlashcardMediaRepositoryMock>;
using MockLibraryRepository = ::testing::NiceMock<LibraryRepositoryMock>;
using MockMasteryRepository = ::testing::NiceMock<MasteryRepositoryMock>;
using MockOnboardingRepository = ::testing::NiceMock<OnboardingRepositoryMock>;
using MockQuizzesRepository = ::testing::NiceMock<QuizzesRepositoryMock>;
using MockSetFilesRepository = ::testing::NiceMock<SetFilesRepositoryMock>;
using MockStudyActivityRepository = ::testing::NiceMock<StudyActivityRepositoryMock>;
using MockSubjectPlanRepository = ::testing::NiceMock<SubjectPlanRepositoryMock>;
using MockPlannerHomeRepository = ::testing::NiceMock<PlannerHomeRepositoryMock>;
using MockUploadsRepository = ::testing::NiceMock<UploadsRepositoryMock>;
using MockDurableUploadCoordinating = ::testing::NiceMock<DurableUploadCoordinatingMock>;

} // namespace sorvel::testing
