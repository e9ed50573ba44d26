#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class ChatComposerBar;
class ChatViewModel;
class ReaderAnswerCardFrame;
class ReaderAnswerMessageRow;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// The reader's answer panel once its conversation exists: it loads the conversation, sends the
// questions the reader queues one after another (each only once no other send runs), keeps the
// session's answers flag in step, and draws the card (the latest question and its answers, or the
// whole conversation) or the answers capsule as the session's presentation says. Cited pages and
// page links open in a sheet. It lives as long as the card, whatever shows.
class ReaderAnswerThread final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        QString setId;
        std::shared_ptr<ReaderAnswerSession> session;
        ChatViewModelServices services;
        ChatPhotoChooser photoChooser{};
    };

    explicit ReaderAnswerThread(Inputs inputs, QWidget* parent = nullptr);
    ~ReaderAnswerThread() override;

    ChatViewModel* viewModel() const { return model_.get(); }
    bool isLoaded() const { return loaded_; }
    bool isDraining() const { return draining_; }
    // The part drawn now (the card or the capsule), in this widget; empty when nothing shows.
    QRect occupiedRect() const;
    ReaderAnswerCardFrame* card() const { return frame_; }
    SorvelButton* capsule() const { return capsule_; }
    QWidget* pageSheet() const { return pageSheet_ ? pageSheet_->sheet() : nullptr; }
    ReaderAnswerMessageRow* row(const QString& messageId) const;
    QString shownCapsuleTitle() const;

    // The learner's questions.
    static qsizetype askedCount(const QList<ChatMessage>& messages);
    // Compact: from the last question on (all of them without one); otherwise every message.
    static QList<ChatMessage> visibleMessages(const QList<ChatMessage>& messages, ReaderAnswerSession::Presentation presentation);
    // "Answering…" while a send runs; else the first non-empty line of the newest finished answer
    // without its "*" and "#"; else "Answers".
    static QString capsuleTitle(const ChatScreenState& state);

    void openCitation(const ChatCitation& citation);
    void openLink(const QUrl& url);

signals:
    // What shows, or where, changed.
    void occupiedChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void drainIfNeeded();
    void drainNext();
    void sendAsk(const ReaderAnswerSession::Ask& ask, std::function<void()> done);
    void refresh();
    void renderRows();
    void placeParts();
    void scrollToLatestQuestion();
    void presentPage(QWidget* viewer);

    Inputs inputs_;
    std::unique_ptr<ChatViewModel> model_;
    bool loaded_ = false;
    bool draining_ = false;
    qsizetype lastCount_ = -1;
    std::optional<ReaderAnswerSession::Presentation> lastPresentation_;

    ReaderAnswerCardFrame* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SorvelKeyedBox* list_ = nullptr;
    SorvelButton* earlier_ = nullptr;
    ThemedText* empty_ = nullptr;
    ThemedText* error_ = nullptr;
    ChatComposerBar* composer_ = nullptr;
    SorvelButton* capsule_ = nullptr;
    ThemedText* capsuleTitle_ = nullptr;
    ThemedText* capsuleBadge_ = nullptr;
    // Last: the page sheet goes before what it reads.
    SorvelHeldSheet pageSheet_;
};

} // namespace sorvel
