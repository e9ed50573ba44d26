/*
 * Hands the chat a bundle whose upload is routed to popForUpload(), which sets a flag and asks the
 * stack to pop; the popped signal then reaches left(), which runs the host's upload.
 */
#include "SorvelFeatureChat/Threads/ChatPopsBeforeUpload.h"

#include "SorvelFeatureChat/Support/ChatNavigationStack.h"

#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

ChatPopsBeforeUpload::ChatPopsBeforeUpload(ChatFeatureDependencies dependencies,
                                           const std::function<QWidget*(const ChatFeatureDependencies&)>& content,
                                           QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies))
{
    ChatFeatureDependencies forwarded = dependencies_;
    // Replaced only when the host has an upload, so content that checks for one still finds none;
    // the guarded pointer makes a call after this wrapper is gone do nothing.
    if (dependencies_.uploadFile)
        forwarded.uploadFile = [self = QPointer<ChatPopsBeforeUpload>(this)] {
            if (self)
                self->popForUpload();
        };
    content_ = content(forwarded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setFocusProxy(content_);
}

void ChatPopsBeforeUpload::placedOn(ChatNavigationStack* stack)
{
    stack_ = stack;
    if (auto* screen = qobject_cast<ChatStackScreen*>(content_))
        screen->placedOn(stack);
}

void ChatPopsBeforeUpload::popForUpload()
{
    ChatNavigationStack* stack = stack_;
    if (!stack || stack->root() == this) {
        // Shown on its own, or the stack's root (which no pop takes away): nothing to leave first.
        if (dependencies_.uploadFile)
            dependencies_.uploadFile();
        return;
    }
    uploadAfterPop_ = true;
    connect(stack, &ChatNavigationStack::popped, this, [this](QWidget* screen) {
        if (screen == this)
            left();
    });
    stack->popTo(this);
}

void ChatPopsBeforeUpload::left()
{
    if (!uploadAfterPop_)
        return;
    // Cleared before the host's upload runs, so another popped signal, even one caused by that
    // upload, cannot start it again.
    uploadAfterPop_ = false;
    if (dependencies_.uploadFile)
        dependencies_.uploadFile();
}

} // namespace sorvel

#include "moc_ChatPopsBeforeUpload.cpp"
