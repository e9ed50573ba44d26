#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class PendingGenerationsStore;
class PreferencesStore;
class RandomSource;
class UrlFetching;

// How a chat starts: a stored thread or none yet, the title of a thread it makes, and the draft it
// opens with.
struct ChatViewModelOptions {
    std::optional<QString> conversationId{};
    std::optional<QString> conversationTitle{};
    std::optional<QString> initialComposerText{};
    std::optional<QList<ChatAttachment>> initialAttachments{};
    bool teaching = false;
    // Sends the draft once after loading.
    bool sendsInitialDraft = false;
    // Called once with the id of a thread this chat started.
    std::function<void(const QString&)> onConversationCreated{};
    // Replaces the repository's thread creation; runs on the worker pool, blocks and throws.
    std::function<QString()> makeConversation{};
};

// What the chat takes from its session besides the feature's dependencies.
struct ChatViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // Holds the ledger of decision operation ids.
    std::shared_ptr<PreferencesStore> preferences;
    // A development build also shows photos served over plain http from this machine.
    bool allowsLoopbackHttp = false;
    // The session's store where question imports started from a summary card are tracked; none
    // refuses them.
    PendingGenerationsStore* pendingGenerations = nullptr;
    // Fetches the chat's photos for display; without one a photo shows its symbol.
    std::shared_ptr<UrlFetching> imageFetcher{};
};

} // namespace sorvel
