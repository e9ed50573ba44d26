#pragma once

#include <QWidget>
#include <functional>

namespace sorvel {

class SupportViewModel;

// The support conversation screen. So far it shows the conversation's title and a way to close it;
// while shown it is a host of the conversation, so the thread is read.
class SupportView : public QWidget {
    Q_OBJECT
public:
    // `onDismiss` is called when the screen asks to be closed.
    SupportView(SupportViewModel& viewModel, std::function<void()> onDismiss, QWidget* parent = nullptr);
};

} // namespace sorvel
