#pragma once

#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace sorvel {

// Wraps a chat shown on a navigation stack so that an upload asked for inside it first takes the
// chat away: the content gets a bundle whose upload pops this wrapper, and the host's own upload
// runs once the wrapper has left the stack. Leaving by any other way uploads nothing.
class ChatPopsBeforeUpload final : public QWidget, public ChatStackScreen {
    Q_OBJECT
    Q_INTERFACES(sorvel::ChatStackScreen)
public:
    ChatPopsBeforeUpload(ChatFeatureDependencies dependencies,
                         const std::function<QWidget*(const ChatFeatureDependencies&)>& content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool uploadsAfterPop() const { return uploadAfterPop_; }
    // The stack it is pushed on, which its content is a screen of too.
    void placedOn(ChatNavigationStack* stack) override;

private:
    void popForUpload();
    void left();

    ChatFeatureDependencies dependencies_;
    QWidget* content_;
    QPointer<ChatNavigationStack> stack_;
    bool uploadAfterPop_ = false;
};

} // namespace sorvel
