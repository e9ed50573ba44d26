#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QUrl;
class QVBoxLayout;

namespace sorvel {

class AssessmentProposalCard;
class AssistantTypingIndicator;
class ChatPanel;
class ChatViewModel;
class MarkdownText;
class SorvelButton;
class SorvelKeyedBox;
class SorvelKeyedSlot;
class ThemedText;
struct ChatCitation;

// A learner's question read back as the excerpt a PDF reader sent: the page from its heading, the
// selected text between "[[" and "]]", and the instruction after the quote.
struct ReaderAskedExcerpt {
    std::optional<qint64> page{};
    QString selection{};
    std::optional<QString> question{};

    bool operator==(const ReaderAskedExcerpt&) const = default;
};

// One message of the reader's answer panel: an excerpt question as a quote with its page and
// instruction, any other question as a bubble (with a retry once it failed to send), an answer as
// markdown with math (a typing indicator while it has not started), its citation chips and its
// assessment proposal.
class ReaderAnswerMessageRow final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatMessage message;
        ChatViewModel* viewModel = nullptr;
        std::function<void(const ChatCitation&)> onCitation;
        // A link opened in the answer's text.
        std::function<void(const QUrl&)> onLink{};
    };

    explicit ReaderAnswerMessageRow(Inputs inputs, QWidget* parent = nullptr);

    const ChatMessage& message() const { return inputs_.message; }
    // Redraws for a new value of the same message.
    void setMessage(const ChatMessage& message);

    // Every search is for the first, case-sensitive occurrence; nothing when a marker is missing.
    static std::optional<ReaderAskedExcerpt> parseExcerptPrompt(const QString& text);
    // An excerpt prompt cut where its instruction begins: `quote` is the text up to the blank line
    // after the quote (all of it when there is none), `instruction` what follows that blank line,
    // untrimmed; quote, blank line and instruction give the text back.
    struct ExcerptDraft {
        ReaderAskedExcerpt excerpt;
        QString quote;
        QString instruction;
    };
    static std::optional<ExcerptDraft> splitExcerptDraft(const QString& text);
    // A pending answer with no text yet, or one that is not streaming and holds only "…".
    static bool showsTypingIndicator(const ChatMessage& message);
    // The caption over an excerpt's quote: "Page N", else "Selection".
    static QString excerptCaption(const ReaderAskedExcerpt& excerpt);

private:
    void render();

    Inputs inputs_;
    QPointer<ChatViewModel> model_;
    QVBoxLayout* layout_;
    // The places of the parts made when first needed, and those parts.
    QWidget* quotePlace_;
    QWidget* typingPlace_;
    QWidget* textPlace_;
    QWidget* assessmentPlace_;
    SorvelKeyedSlot* quote_;
    QPointer<AssistantTypingIndicator> typing_;
    QPointer<MarkdownText> markdown_;
    QPointer<AssessmentProposalCard> assessmentCard_;
    ChatPanel* bubble_;
    ThemedText* question_;
    SorvelButton* retry_;
    QScrollArea* citations_;
    SorvelKeyedBox* chips_;
};

} // namespace sorvel
