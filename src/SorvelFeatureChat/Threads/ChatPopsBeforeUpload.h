#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// Wraps a chat shown on a navigation stack so that an upload asked for inside it first takes the
// chat away: the content gets a bundle whose upload pops this wrapper, and the host's own upload
// runs once the wrapper has left the stack. Leaving by any other way uploads nothing.
class ChatPopsBeforeUpload final : public QWidget {
    Q_OBJECT
public:
    ChatPopsBeforeUpload(ChatFeatureDependencies dependencies,
                         const std::function<QWidget*(const ChatFeatureDependencies&)>& content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool uploadsAfterPop() const { return uploadAfterPop_; }

private:
    void popForUpload();
    void left();

    ChatFeatureDependencies dependencies_;
    QWidget* content_;
    bool uploadAfterPop_ = false;
};

} // namespace sorvel
