#pragma once

#include "SorvelDomain/Chat/TovoProfile.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What each feature receives: its repositories, platform clients, providers of the signed-in
// session's live state, and view factories through which one feature shows another's screen without
// depending on it. A feature reaches nothing else.
//
// Bundles are plain values with public fields, filled by the session's feature factory and written
// with designated initializers in field order. Repositories are shared, so every copy reaches the
// same data; an optional repository may be null, and the feature then does without it. A view
// factory that is empty is not offered; one that is set returns a new widget without parent, which
// the caller takes over (or null where it shows nothing). Everything in a bundle is called on the GUI
// thread.
namespace sorvel {

class AccountRepository;
class Clock;
class ChatRepository;
class DocumentsRepository;
class DurableUploadCoordinating;
class FlashcardMediaRepository;
class FlashcardSetsRepository;
class FlashcardsRepository;
class GenerationRepository;
class ImageOcclusionRepository;
class MasteryRepository;
class MoveTracker;
class OnboardingDraftRepository;
class OnboardingRepository;
class PendingGenerationsStore;
class PlannerHomeRepository;
class PlannerHomeStore;
class PreferencesStore;
class PushNotificationRepository;
class PushPermissionService;
class QuizProgressRepository;
class QuizzesRepository;
class RandomSource;
class ReaderAnswerSession;
class ReviewTabPreferencesRepository;
class SavedExhibitsRepository;
class SetFilesRepository;
class SorvelDomainEventCenter;
class SorvelObjectivesReport;
class StudyActivityRepository;
class SubjectPlanRepository;
class SupportRepository;
class TovoRealtimeClientProtocol;
class TovoRepository;
class UploadsRepository;
class WidgetTimelines;
struct ChatCitation;
struct ReaderAskRequest;

// The generations running on the server for the signed-in user, as the session publishes them at
// the moment of the call; empty once the session has ended.
using ProcessingGenerationsProvider = std::function<QList<ProcessingGeneration>()>;

// Whether the server is still reading (OCR) that file of that subject: a generation of exactly that
// set id and file hash whose type is "ocr" in any letter case.
bool isReadingFile(const ProcessingGenerationsProvider& provider, const QString& setId, const QString& fileHash);

struct SettingsSessionIdentity {
    QString uid{};
    std::optional<QString> email{};
};

// The server addresses of the build configuration that settings shows.
struct SettingsRuntimeConfig {
    QUrl apiBaseURL{};
    QUrl uploadsBaseURL{};
};

// What the file-scope pickers of a chat or a generation need.
struct ScopeSelectionDependencies {
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    std::shared_ptr<DocumentsRepository> documentsRepository{};
    std::shared_ptr<UploadsRepository> uploadsRepository{};
    ProcessingGenerationsProvider processingGenerationsProvider{};

    bool isReadingFile(const QString& setId, const QString& fileHash) const
    {
        return sorvel::isReadingFile(processingGenerationsProvider, setId, fileHash);
    }
};

struct ChatFeatureDependencies {
    std::shared_ptr<ChatRepository> chatRepository{};
    std::shared_ptr<GenerationRepository> generationRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    ScopeSelectionDependencies scopeSelection{};
    // Asked from the session when the bundle is built; a do-nothing client once the session is gone.
    std::shared_ptr<TovoRealtimeClientProtocol> realtimeClient{};
    // What to show for a link in a message of the subject `setId`: the PDF page a subject link of
    // that subject names; null for any other link.
    std::function<QWidget*(const QUrl& link, const QString& setId)> pdfPageLink{};
    // The cited passage in its PDF.
    std::function<QWidget*(const ChatCitation& citation, const QString& setId)> citationSource{};
    // Opens an upload from the chat.
    std::function<void()> uploadFile{};
    // Follows a link of the app's own scheme ("sorvel:") opened from a message, as the app's
    // incoming links are followed.
    std::function<void(const QUrl& link)> openAppLink{};
    // The session's change road, where an applied or undone tutor change is posted.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

struct GenerationFeatureDependencies {
    std::shared_ptr<GenerationRepository> generationRepository{};
    ScopeSelectionDependencies scopeSelection{};
    std::shared_ptr<QuizzesRepository> quizzesRepository{};
    // The session's generations started and not ended yet, where every start records its row.
    std::shared_ptr<PendingGenerationsStore> pendingGenerations{};
};

// What the demo's account settings saved, kept by the demo session (gone at its sign-out), so the
// screen opened again shows what it said it saved. Nothing set: the demo's own values. GUI thread.
struct DemoAccountSettings {
    std::optional<QString> displayName;
    std::optional<bool> generationCompleteEmailEnabled;
    std::optional<bool> pushStudyRemindersEnabled;
    std::optional<bool> pushDeadlineNudgesEnabled;
    std::optional<bool> pushPaceAlertsEnabled;
};

struct SettingsFeatureDependencies {
    bool isDemoMode = false;
    // In demo mode, the session's saved account settings.
    std::shared_ptr<DemoAccountSettings> demoAccount{};
    SettingsSessionIdentity user{};
    SettingsRuntimeConfig config{};
    std::shared_ptr<AccountRepository> accountRepository{};
    std::shared_ptr<PushNotificationRepository> pushNotificationRepository{};
    std::shared_ptr<TovoRepository> tovoRepository{};
    std::shared_ptr<SupportRepository> supportRepository{};
    ClipboardClient clipboard = ClipboardClient::noop();
    std::shared_ptr<PushPermissionService> pushPermissionService{};
    // The tutor profile the session holds now; nothing once the session is gone.
    std::function<std::optional<TovoProfile>()> currentTovoProfile{};
    // Hands a changed profile back to the session, while it exists.
    std::function<void(const TovoProfile&)> onTovoProfileUpdated{};
};

struct DashboardFeatureDependencies {
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository{};
    std::shared_ptr<FlashcardsRepository> flashcardsRepository{};
    std::shared_ptr<PlannerHomeRepository> plannerHomeRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    ProcessingGenerationsProvider processingGenerationsProvider{};
    std::optional<QString> userId{};
    std::shared_ptr<OnboardingRepository> onboardingRepository{};
    // The session's standard preferences: the cached planner home, the daily-time ask's flag and the
    // plan's cached snapshots, which a new daily time drops.
    std::shared_ptr<PreferencesStore> preferences{};
    // The preferences the next-study-move widget reads; without them the standard ones stand in.
    std::shared_ptr<PreferencesStore> widgetSuite{};
    std::shared_ptr<WidgetTimelines> widgetTimelines{};
    std::shared_ptr<Clock> clock{};
    // The device's zone at the moment of the call; the system's when empty.
    std::function<QTimeZone()> deviceTimeZone{};
    // The session's planner home, which the sidebar reads too; none: the dashboard keeps one of its own.
    std::shared_ptr<PlannerHomeStore> plannerHomeStore{};
    // The session's change road: today's lists follow the learner's changes made elsewhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

// A file of a subject in the PDF viewer, opened at a 0-based page, `flag` telling it that the file
// is still being prepared.
using PdfViewerFactory = std::function<QWidget*(const QString& setId, const QString& fileHash, qint64 page, bool flag)>;

// The dynamic property (a QRect, in the card's own coordinates, empty while it shows nothing) in
// which an answer card keeps the part of it that is drawn and takes the pointer.
inline constexpr char answerCardOccupiedRectProperty[] = "occupiedRect";

struct DocumentsFeatureDependencies {
    std::shared_ptr<DocumentsRepository> documentsRepository{};
    std::shared_ptr<UploadsRepository> uploadsRepository{};
    std::shared_ptr<SavedExhibitsRepository> savedExhibitsRepository{};
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    ProcessingGenerationsProvider processingGenerationsProvider{};
    std::shared_ptr<ImageOcclusionRepository> imageOcclusionRepository{};
    // A card side's HTML with its media resolved, shown whole in the height it is given, for a
    // page that scrolls: it keeps no scroll of its own and the wheel over it scrolls that page.
    std::function<QWidget*(const QString& setId, const QString& html)> cardPreview{};
    // The answer card over a PDF reader.
    std::function<QWidget*(const std::shared_ptr<ReaderAnswerSession>& session, const QString& setId)> answerCard{};
    // The chat about a PDF selection.
    std::function<QWidget*(const ReaderAskRequest& request)> askChat{};
    // A file of the subject in the viewer (the documents place opens its files through it).
    PdfViewerFactory pdfViewer{};
    // The session's change road: the subject's files follow the changes made elsewhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};

    bool isReadingFile(const QString& setId, const QString& fileHash) const
    {
        return sorvel::isReadingFile(processingGenerationsProvider, setId, fileHash);
    }
};

struct FlashcardsFeatureDependencies {
    std::shared_ptr<FlashcardsRepository> flashcardsRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    std::shared_ptr<FlashcardMediaRepository> mediaRepository{};
    // The session's moves between subjects; none offers no moves.
    std::shared_ptr<MoveTracker> moveTracker{};
    // The session's change road: the cards follow the changes made elsewhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

struct QuizFeatureDependencies {
    std::shared_ptr<QuizzesRepository> quizzesRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    // The signed-in user's quiz progress kept on this device.
    std::shared_ptr<QuizProgressRepository> progressRepository{};
    std::shared_ptr<GenerationRepository> generationRepository{};
    ClipboardClient clipboard = ClipboardClient::noop();
    // The session's change road: the quizzes follow the changes made elsewhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
    // The session's generations started and not ended yet.
    std::shared_ptr<PendingGenerationsStore> pendingGenerations{};
};

// The subject's learning objectives.
using ObjectiveBrowserFactory = std::function<QWidget*(const QString& setId)>;

// A warm-up quiz taken at once during onboarding, on the quiz attempt screen, which starts it when
// it has loaded. `dismiss` closes whatever shows the screen; `askTutor` (may be empty) opens the
// tutor's help on a question. No equality.
struct WarmupQuizLaunch {
    QuizFeatureDependencies dependencies{};
    QString setId{};
    QString quizId{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    std::function<void()> dismiss{};
    std::function<void(const WarmupQuizHelpLaunch& launch)> askTutor{};
};

// The learning objectives of one uploaded PDF while the server writes them, shown under its row of
// a preparation card (the upload flow's and the onboarding's); `report` is that row's channel. No
// equality.
struct ObjectivesPreviewLaunch {
    QString setId{};
    QString fileHash{};
    bool fileReady = false;
    std::shared_ptr<UploadsRepository> repository{};
    ObjectiveBrowserFactory objectiveBrowser{};
    PdfViewerFactory pdfViewer{};
    std::shared_ptr<Clock> clock{};
    SorvelObjectivesReport* report = nullptr;
};

struct OnboardingFeatureDependencies {
    std::shared_ptr<OnboardingRepository> onboardingRepository{};
    std::shared_ptr<UploadsRepository> uploadsRepository{};
    // The signed-in user's onboarding draft kept on this device.
    std::shared_ptr<OnboardingDraftRepository> draftRepository{};
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    std::shared_ptr<DocumentsRepository> documentsRepository{};
    // The device's preferences: where the coverage card counts as seen for a subject.
    std::shared_ptr<PreferencesStore> preferences{};
    // The warm-up quizzes.
    std::optional<QuizFeatureDependencies> quizDependencies{};
    ProcessingGenerationsProvider processingGenerationsProvider{};
    // The demo keeps only the daily time of what onboarding asks; its last step says so.
    bool isDemoMode = false;
    // Both absent in demo mode.
    std::shared_ptr<PushPermissionService> pushPermissionService{};
    std::shared_ptr<PushNotificationRepository> pushNotificationRepository{};
    // The tutor's help pane beside a warm-up quiz.
    std::function<QWidget*(const WarmupQuizHelpLaunch& launch)> warmupQuizHelp{};
    // The screens of other features the onboarding shows, set by the app's dependency factory; an
    // empty one shows nothing there.
    std::function<QWidget*(const WarmupQuizLaunch& launch)> warmupQuiz{};
    std::function<QWidget*(const ObjectivesPreviewLaunch& launch)> objectivesPreview{};
    // The learner dismisses an item of a subject's preparation card; set by the root view.
    std::function<void(const QString& setId, const QString& item)> onDismissPreparation{};
    ObjectiveBrowserFactory objectiveBrowser{};
    PdfViewerFactory pdfViewer{};
    // Background uploads that survive restarts; set by the root view when the session has them.
    std::shared_ptr<DurableUploadCoordinating> durableUploads{};
};

struct PlanFeatureDependencies {
    std::optional<QString> userId{};
    std::shared_ptr<SubjectPlanRepository> subjectPlanRepository{};
    std::shared_ptr<StudyActivityRepository> studyActivityRepository{};
    std::shared_ptr<QuizzesRepository> quizzesRepository{};
    std::shared_ptr<MasteryRepository> masteryRepository{};
    ClipboardClient clipboard = ClipboardClient::noop();
    ReadingActivityClient readingActivity = ReadingActivityClient::noop();
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    ProcessingGenerationsProvider processingGenerationsProvider{};
    std::shared_ptr<OnboardingRepository> onboardingRepository{};
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository{};
    std::shared_ptr<GenerationRepository> generationRepository{};
    std::shared_ptr<DocumentsRepository> documentsRepository{};
    // The session's preferences: the plan home's cached plans, build start and dismissed notes, the
    // reading timer and its bubble's place.
    std::shared_ptr<PreferencesStore> preferences{};
    // The session's change road: the plan home, its Book map and focuses follow the changes of the
    // subject made elsewhere (another screen, the tutor).
    std::shared_ptr<SorvelDomainEventCenter> events{};
    // The session's generations started and not ended yet (a section's quiz records its row there).
    std::shared_ptr<PendingGenerationsStore> pendingGenerations{};
};

// The subject workspace shell.
struct ReviewFeatureDependencies {
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository{};
    std::shared_ptr<FlashcardsRepository> flashcardsRepository{};
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    // The last place and practice side per subject, for the signed-in user.
    std::shared_ptr<ReviewTabPreferencesRepository> tabPreferencesRepository{};
    std::shared_ptr<QuizzesRepository> quizzesRepository{};
    bool forcesTabletLayout = false;
};

// The new-subject sheet.
struct SubjectsFeatureDependencies {
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository{};
    std::shared_ptr<SubjectPlanRepository> subjectPlanRepository{};
};

struct UploadFeatureDependencies {
    std::shared_ptr<UploadsRepository> uploadsRepository{};
    LocalDocumentStore localDocumentStore = LocalDocumentStore::noop();
    std::shared_ptr<SetFilesRepository> setFilesRepository{};
    std::shared_ptr<DocumentsRepository> documentsRepository{};
    std::shared_ptr<QuizzesRepository> quizzesRepository{};
    ProcessingGenerationsProvider processingGenerationsProvider{};
    ObjectiveBrowserFactory objectiveBrowser{};
    PdfViewerFactory pdfViewer{};
    // Set by the session when it builds its upload sessions.
    std::shared_ptr<DurableUploadCoordinating> durableUploads{};
};

} // namespace sorvel
