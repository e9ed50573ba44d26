/*
 * Stacks a title bar over a tutor chat and fills that chat's composer for one quiz question. The
 * constructor does all the wiring: it turns the inputs into the chat's options, then, if the
 * learner left something unsent, writes that over the composer. Afterwards the pane keeps only the
 * chat pointer, and later changes travel out through the callbacks it was given.
 */
#include "SorvelPlaces/Assessment/QuizHelpPane.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// `inputs` is taken by value so that its larger members can be moved into the chat's options;
// those read more than once are copied.
QuizHelpPane::QuizHelpPane(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quiz.helpPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new SorvelSheetBar({.title = QCoreApplication::translate("Quizzes", "Ask AI"),
                                    .doneText = QCoreApplication::translate("Quizzes", "Done"),
                                    .doneName = QStringLiteral("quiz.helpPane.done"),
                                    .onDone =
                                        [onDone = inputs.onDone] {
                                            // The host may leave `onDone` empty, and calling an
                                            // empty std::function throws.
                                            if (onDone)
                                                onDone();
                                        }});
    bar->row()->setContentsMargins(16, 10, 16, 10);
    bar->title()->setObjectName(QStringLiteral("quiz.helpPane.title"));
    column->addWidget(bar);

    // `onComposerChange` is copied, not moved, because `keepsUnsentForTheSession` tests it further
    // down and the initialisers run in order.
    chat_ = new ChatView({
        .dependencies = std::move(inputs.chatDependencies),
        .scope = ChatScope::subject(inputs.setId, QString()),
        .options =
            {
                .conversationId = std::move(inputs.initialConversationId),
                .conversationTitle = QCoreApplication::translate("Quizzes", "Quiz help"),
                .initialComposerText = std::move(inputs.prompt),
                .initialAttachments = std::move(inputs.attachments),
                .teaching = false,
                .onConversationCreated = std::move(inputs.onConversationReady),
            },
        .services = std::move(inputs.services),
        .showsNewChat = true,
        .focusesComposer = false,
        .dismissesOnSurface = true,
        .onContextChange = std::move(inputs.onContextChange),
        .onComposerChange = inputs.onComposerChange,
        // Over a quiz under way no other place opens: the tutor's chips to them are not offered.
        .keepsUnsentForTheSession = bool(inputs.onComposerChange),
    });
    // Into the composer itself: the opening text goes only to a conversation without messages.
    if (inputs.unsentText) {
        // The test is on the optional, not on the text: a learner who cleared the prompt has an
        // empty string here and gets an empty composer back, not the prompt again.
        chat_->viewModel()->setComposerText(*inputs.unsentText);
        chat_->viewModel()->setAttachments(inputs.unsentAttachments);
    }
    // The chat's "New chat" pushes a fresh chat over it, with its own Back to this one.
    auto* chats = new ChatNavigationStack(chat_);
    chats->setObjectName(QStringLiteral("quiz.helpPane.chats"));
    // The stretch gives the chat the spare height.
    column->addWidget(chats, 1);
}

} // namespace sorvel
