#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureChat/ChatView/ChatMessageRow.h"
#include "SorvelFeatureChat/ChatView/ChatViewValues.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace sorvel {

class ChatComposerBar;
class ChatFileChoiceStrip;
class ChatViewModel;
class MotionTimeline;
class SorvelButton;
class SorvelLazyColumn;
class ThemedText;
struct MotionCurve;

// One tutor conversation on screen: loading and error lines, the connection banner, the messages
// (one row per message id, the newest kept in view), the strip of searched files, and the composer.
// It owns its chat view model; a host starts over by making a new screen. "New chat" pushes a fresh
// screen onto the navigation stack the screen is in. Links from the tutor's text open a PDF page
// when the host can show one, follow the app's own scheme in the app, open https in the browser,
// and nothing else.
class ChatView final : public QWidget, public ChatStackScreen, private ChatMessageRowHost {
    Q_OBJECT
    Q_INTERFACES(sorvel::ChatStackScreen)
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        ChatScope scope;
        ChatViewModelOptions options{};
        ChatViewModelServices services;
        bool showsNewChat = true;
        bool focusesComposer = false;
        // The screen closes itself (pops) after a chip opened another place.
        bool dismissesOnSurface = true;
        std::optional<ChatContextRequest> contextRequest{};
        std::function<void(const QList<ChatAttachment>&)> onContextChange{};
        std::function<void(const QString&)> onComposerChange{};
        // Pushes the host's own new chat for "New chat" and gives it (none when it could not); the
        // screen pushes a fresh one of its own when empty.
        std::function<QWidget*()> pushNewChat{};
        // Opens another place of the subject; a host that opens none (a sheet over a quiz, the
        // reader's ask sheet) leaves it empty, and the chips and buttons that would open one are
        // not shown.
        std::function<void(SubjectTab)> onOpenSurface{};
        std::function<void(const ChatQuota&)> onQuota{};
        // How photos are chosen; the image file dialog when empty.
        ChatPhotoChooser photoChooser{};
        // Opens an https link outside the app; the desktop's browser when empty.
        std::function<void(const QUrl&)> openInBrowser{};
        // The host keeps the unsent text (`onComposerChange`) for the session's next chat of its kind
        // on every way out that stays in the session: only one that ends the session drops it.
        bool keepsUnsentForTheSession = false;
        // What the composer holds that nobody typed here: the request the chat was opened with (an
        // excerpt's Teach), so leaving it untouched drops no typing. The opening text when absent.
        std::optional<QString> untypedText{};
    };

    static constexpr std::chrono::milliseconds reconnectedBannerTime{1800};

    explicit ChatView(Inputs inputs, QWidget* parent = nullptr);
    ~ChatView() override;

    ChatViewModel* viewModel() const { return model_.get(); }
    ChatComposerBar* composerBar() const { return composer_; }
    // A new request of the host; one equal to the last changes nothing.
    void setContextRequest(const std::optional<ChatContextRequest>& request);
    // The window became active again: suggested changes catch up with the time.
    void sceneBecameActive();
    // Where a link from the tutor's text goes.
    void openLink(const QUrl& url) override;
    // A link no page viewer took: the app's own scheme in the app, https in the browser (the
    // desktop's when `openInBrowser` is empty), nothing else.
    static void followOutsideLink(const QUrl& url, const ChatFeatureDependencies& dependencies,
                                  const std::function<void(const QUrl&)>& openInBrowser);
    // The message's row once it is made: rows are made as they come into view, the newest first.
    ChatMessageRow* row(const QString& messageId) const;
    bool showsReconnectedBanner() const { return showReconnectedToast_; }
    QWidget* presentedSheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

    // The message gets no row: an action's outcome, or a confirmed file question that names no file.
    static bool isHiddenMessage(const ChatMessage& message);

protected:
    void showEvent(QShowEvent* event) override;

public:
    // The stack it is a screen of, told as the stack takes it: a new chat is pushed there, and it
    // leaves it for a place of the subject.
    void placedOn(ChatNavigationStack* stack) override { stack_ = stack; }

private:
    // ChatMessageRowHost
    ChatViewModel& chatModel() override { return *model_; }
    bool opensSurfaces() const override { return bool(inputs_.onOpenSurface); }
    QWidget* composerField() const override;
    void openSurface(SubjectTab tab) override;
    void beginEdit(const ChatMessage& message) override;
    void openCitation(const ChatCitation& citation, const QString& setId) override;
    std::optional<QString> selectedChoice(const QString& messageId) const override;
    void setSelectedChoice(const QString& messageId, const std::optional<QString>& optionId) override;
    void actionCardMade(ChatActionCard* card) override;

    void refresh();
    void renderMessages();
    ChatMessageRow::Inputs rowInputs(const ChatMessage& message) const;
    ChatMessageRow* makeRow(qsizetype index);
    void renderBanner();
    void handleConnectionChange(bool connected);
    void applyContextRequest();
    void scrollToBottom(bool animated);
    static MotionCurve scrollCurve();
    void presentPage(QWidget* viewer, const QString& title = {});
    void changeFileChoice(const FileChoiceChange& change);
    void openNewChat();
    void dismiss();

    Inputs inputs_;
    std::unique_ptr<ChatViewModel> model_;
    QHash<QString, QString> selectedChoices_;
    SorvelLazyColumn* rows_ = nullptr;
    // Where each row's message was in the messages at the last render, and, while the
    // conversation loads, those messages (a shared copy: the model's list detaches from it as soon
    // as it changes).
    QList<qsizetype> rowMessages_;
    std::optional<QList<ChatMessage>> listedMessages_;
    QString newestSettled_;
    std::optional<QString> offerMessageId_;
    SorvelButton* newChat_ = nullptr;
    QWidget* loading_;
    ThemedText* error_;
    ThemedText* imageError_;
    // Under the composer when the replies are not answers; none otherwise.
    ThemedText* replyNote_ = nullptr;
    enum class Banner { none, reconnecting, reconnected };
    QVBoxLayout* bannerRow_;
    QPointer<QWidget> banner_;
    QPointer<ChatNavigationStack> stack_;
    // The cards of suggested changes its rows made, while they live.
    QList<QPointer<ChatActionCard>> actionCards_;
    Banner bannerShown_ = Banner::none;
    QScrollArea* scroll_;
    QWidget* empty_;
    ChatFileChoiceStrip* strip_;
    std::optional<std::pair<QString, ChatUiFileChoice>> stripChoice_;
    ChatComposerBar* composer_;
    QPointer<QWidget> pushedNewChat_;
    bool loaded_ = false;
    bool wasDisconnected_ = false;
    bool showReconnectedToast_ = false;
    bool lastConnected_ = true;
    std::optional<ChatContextRequest> appliedRequest_;
    QString lastComposerText_;
    QList<ChatAttachment> lastAttachments_;
    std::optional<ChatQuota> lastQuota_;
    qsizetype lastCount_ = -1;
    bool lastAwaiting_ = false;
    // The list keeps its newest row in view as the rows are laid out.
    bool followsBottom_ = false;
    MotionTimeline* scrollMotion_ = nullptr;
    std::optional<QString> lastNewestText_;
    TaskHandle bannerTask_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
