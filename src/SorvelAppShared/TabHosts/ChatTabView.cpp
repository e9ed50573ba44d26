/*
 * Builds the chat place of a subject workspace: one ChatView below a bar with the history button,
 * both on a root widget given to a navigation stack. The opening's payload and session decide
 * which conversation it starts with. The context and dependencies are kept as members because the
 * conversations list is built later, on a click, from the same services function as the chat.
 */
#include "SorvelAppShared/TabHosts/ChatTabView.h"

#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Threads/ChatThreadsView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

ChatViewModelServices chatTabServices(const SubjectWorkspaceDependencies& dependencies)
{
    // Each call makes a new image fetcher, while the preferences are those the plan's dependencies
    // carry.
    return ChatViewModelServices{
        .clock = Clock::system(),
        .random = RandomSource::system(),
        .preferences = dependencies.planDependencies.preferences,
        .imageFetcher = std::make_shared<TransportUrlFetcher>(),
    };
}

ChatTabView::ChatTabView(const SubjectChatContext& context, const SubjectWorkspaceDependencies& dependencies, QWidget* parent)
    : QWidget(parent), context_(context), dependencies_(dependencies)
{
    setObjectName(QStringLiteral("subject.place.chat"));
    const std::optional<SubjectTabPayload>& payload = context.opening.payload;
    // A conversation named in the payload wins over the session's thread: with "a" in the payload
    // and "b" in the thread, the chat opens "a". A payload without an id still falls back to the
    // thread, and with neither the id stays empty.
    std::optional<QString> conversationId = payload ? payload->conversationId : std::nullopt;
    if (!conversationId && context.opening.session()->thread)
        conversationId = context.opening.session()->thread->conversationId;
    // `chatTeaching` is optional and an unset value does not equal true, so teaching needs an
    // explicit true in the payload.
    chat_ = new ChatView({
        .dependencies = dependencies.chatDependencies,
        .scope = ChatScope::subject(context.setId, context.subjectName),
        .options = {.conversationId = conversationId,
                    .initialComposerText = payload ? payload->chatDraft : std::nullopt,
                    .teaching = payload && payload->chatTeaching == true},
        .services = chatTabServices(dependencies),
        .showsNewChat = true,
        .focusesComposer = context.opening.focusesComposer,
        // The chat is the place itself here: a chip opens the other place and the chat stays.
        .dismissesOnSurface = false,
        .onOpenSurface = context.onOpenSurface,
    });

    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 12, 24, 0);
    bar->addStretch(1);
    auto* history = new SorvelButton(QCoreApplication::translate("SubjectPlaces", "Conversations"), SorvelTextButtonStyle{});
    history->setSymbol(QStringLiteral("bubble.left.and.bubble.right"));
    history->setObjectName(QStringLiteral("chat.tab.history"));
    connect(history, &QAbstractButton::clicked, this, &ChatTabView::showConversations);
    bar->addWidget(history);
    // The button gets its parent here: `bar` belongs to no widget until it joins the column of
    // `root`.
    column->addLayout(bar);
    column->addWidget(chat_, 1);
    navigation_ = new ChatNavigationStack(root, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigation_);

    auto* appState = new ApplicationStateSource(this);
    connect(appState, &AppStateSource::phaseChanged, this, [this](ScenePhase phase) {
        if (phase != ScenePhase::active)
            return;
        // Searched anew at each activation, so chats pushed later below this widget are reached as
        // well as `chat_`.
        for (ChatView* chat : findChildren<ChatView*>())
            chat->sceneBecameActive();
    });
}

void ChatTabView::showConversations()
{
    navigation_->push(new ChatThreadsView({.dependencies = dependencies_.chatDependencies,
                                           .setId = context_.setId,
                                           .services = chatTabServices(dependencies_),
                                           .onOpenSurface = context_.onOpenSurface}));
}

} // namespace sorvel

#include "moc_ChatTabView.cpp"
