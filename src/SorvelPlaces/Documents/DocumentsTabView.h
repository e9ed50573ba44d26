#pragma once

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"
#include "SorvelPlaces/Documents/DocumentsPayloadRoute.h"

#include <QList>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <memory>
#include <optional>
#include <variant>

class QStackedWidget;

namespace sorvel {

class ChatNavigationStack;
class Clock;
class DocumentsHomeModel;
class DocumentsHomeView;
class PendingGenerationsStore;
class RandomSource;
class UploadViewModel;
struct PdfExcerptHandoff;

struct DocumentsTabInputs {
    SubjectDocumentsTabContext context{};
    SubjectWorkspaceDependencies dependencies{};
    // The subject's shared upload model, so an upload goes on when the tab is rebuilt.
    std::shared_ptr<UploadViewModel> uploadViewModel{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    QTimeZone deviceZone{};
    PendingGenerationsStore* pendingStore = nullptr;
};

// A subject's documents place: the documents home (55 %) beside the subject's past chats, and,
// pushed over both on the place's own stack, the PDF reader, a chat, a document's editor, the study
// guides and the upload screen; the study guide generation sheet over the window. Going back from
// a screen clears what opened it. A payload opens a PDF at a page, a chat, a document or the
// guides, once per value; an empty one (a new subject's) lands on the upload screen. A chat asked
// for while a reader leaves opens once the reader has gone, so an excerpt chosen in the reader opens
// its "PDF excerpt" chat after the reader.
class DocumentsTabView : public QWidget, public SubjectTabHost {
    Q_OBJECT
public:
    enum class DocumentsSubTab { assistant, content };
    using PayloadRoute = DocumentsPayloadRoute;

    // A chat the place is asked to open: seeded with a draft (a new chat unless the payload names
    // a conversation), or an existing conversation.
    struct SeedChat {
        std::optional<SubjectTabPayload> payload;
        QString draft;
        bool operator==(const SeedChat&) const = default;
    };
    struct ThreadChat {
        QString conversationId;
        bool operator==(const ThreadChat&) const = default;
    };
    using RoutedChat = std::variant<SeedChat, ThreadChat>;

    explicit DocumentsTabView(DocumentsTabInputs inputs, QWidget* parent = nullptr);
    ~DocumentsTabView() override;

    // The workspace hands the same payload until its next tab selection; a changed one is applied.
    void apply(const SubjectDocumentsTabContext& context) override;
    void returnToFirstScreen() override;

    static std::optional<PayloadRoute> payloadRoute(const std::optional<SubjectTabPayload>& payload)
    {
        return DocumentsPayloadRoute::of(payload);
    }
    static std::optional<DocumentsSubTab> subTab(QStringView raw);

    DocumentsHomeView* home() const { return home_; }
    const SubjectDocumentsTabContext& context() const { return in_.context; }
    DocumentsHomeModel* homeModel() const;
    ChatNavigationStack* chats() const { return chats_; }
    // The screen on top of the place's stack: the split or a pushed screen.
    QWidget* currentScreen() const;
    SorvelSheetHost* studyGuideSheet() const;
    bool isReaderClosing() const { return readerClosing_; }
    const std::optional<RoutedChat>& chatAfterPop() const { return chatAfterPop_; }

    // A new payload of the workspace is applied once, and again whenever it changes.
    void setPayload(const std::optional<SubjectTabPayload>& payload);
    // A change clears the whole navigation; the payload is not applied again.
    void setInitialSubTab(DocumentsSubTab subTab);

    void showUpload();
    void openStudyGuideGenerator();
    // The tab's reader on a file at a 1-based page.
    void openPage(const QString& fileHash, qint64 page);
    void startWarmupQuiz(const QString& quizId);
    void openSurface(SubjectTab tab);
    void routeChat(const RoutedChat& chat);
    void handOffExcerpt(const PdfExcerptHandoff& handoff);
    // The tab's reader asked for an upload: the reader leaves, the upload screen comes after.
    void uploadFromReader();
    // Readers report that they have gone: a chat that waited for them opens.
    void handleReaderGone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Pushed { homeReader, reader, chat, editor, homeEditor, newNote, studyGuides, upload };

    void applyDeepLink();
    void showRoutedChat(const RoutedChat& chat);
    void seedChat(const std::optional<SubjectTabPayload>& payload, const QString& draft);
    void closeReader();
    void clearChat();
    void resetNavigation();
    void uploadIfEmpty();
    void flushAfterPop();

    void sync();
    bool wants(Pushed screen) const;
    QWidget* makeScreen(Pushed screen);
    QWidget* reader(const QString& fileHash, std::optional<qint64> pageIndex, bool processing, bool fromHome);
    void clearField(Pushed screen);
    void syncGenerationSheet();

    DocumentsTabInputs in_;
    ChatFeatureDependencies chatDependencies_;
    std::optional<SubjectTabPayload> payload_;
    DocumentsSubTab subTab_ = DocumentsSubTab::content;
    QStackedWidget* stack_ = nullptr;
    QWidget* split_ = nullptr;
    DocumentsHomeView* home_ = nullptr;
    ChatNavigationStack* chats_ = nullptr;
    QList<std::pair<Pushed, QPointer<QWidget>>> pushed_;
    // The control that had the keyboard on each screen a pushed one came over (that screen's
    // opener), as it held it: it takes the keyboard back when that screen is on show again (the
    // file's Open after the viewer's Back). The screens below are not drawn again meanwhile, so the
    // control is still there, unless its row went (then its screen's main control).
    QList<std::pair<QPointer<QWidget>, KeyboardConventions::KeyboardBefore>> keyboardBelow_;
    void handOverTheKeyboard(QWidget* before, const KeyboardConventions::KeyboardBefore& opener);
    bool syncing_ = false;
    bool syncAgain_ = false;

    std::optional<QString> openPdfHash_;
    std::optional<qint64> openPdfPageIndex_;
    std::optional<QString> openConversationId_;
    std::optional<QString> openConversationDraft_;
    // The request the chat is opened with (nobody's typing), kept as the chat is built again.
    QString openConversationOpening_;
    std::optional<QList<ChatAttachment>> openConversationAttachments_;
    bool openConversationTeaching_ = false;
    bool seedsNewChat_ = false;
    // The chat about to be made is the one the learner left here: its text goes into its composer.
    bool restoresChat_ = false;
    std::optional<RoutedChat> chatAfterPop_;
    bool readerClosing_ = false;
    std::optional<QString> openDocumentId_;
    std::optional<QString> openStudyGuidesFileHash_;
    bool showStudyGuidesList_ = false;
    bool showUploadView_ = false;
    bool showStudyGuideGeneration_ = false;
    bool didApplyDeepLink_ = false;
    bool uploadAfterPop_ = false;
    // An empty payload waits for the first listing of the files to decide on the upload screen.
    bool uploadsWhenEmpty_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet generationSheet_;
};

} // namespace sorvel
