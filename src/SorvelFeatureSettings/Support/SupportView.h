#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class ActivityIndicator;
class FilledPanel;
class SorvelButton;
class SorvelKeyedBox;
class SorvelKeyedSlot;
class SupportViewModel;
class ThemedText;

// The learner's conversation with the support staff: who is answering (a presence dot and line),
// the messages, and a composer with a 4000-unit limit. It keeps no state of its own: everything
// comes from the session's support model, and while shown it counts as a host and a viewer, so the
// thread is read every few seconds and marked read.
class SupportView : public QWidget {
    Q_OBJECT
public:
    // `onDismiss` is called when the screen asks to be closed.
    SupportView(SupportViewModel& viewModel, std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~SupportView() override;

    // The draft length from which the counter shows.
    static constexpr qsizetype counterThreshold = 3600;

private:
    void render();
    void renderHeader();
    void renderList();
    void renderComposer();
    void showListState(const QString& key, const std::function<QWidget*()>& make);
    void followNewMessages();

    QPointer<SupportViewModel> viewModel_;
    FilledPanel* dot_ = nullptr;
    ThemedText* presence_ = nullptr;
    QWidget* header_ = nullptr;
    ActivityIndicator* refreshing_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    SorvelKeyedSlot* listState_ = nullptr;
    SorvelKeyedSlot* readErrorCallout_ = nullptr;
    SorvelKeyedBox* messages_ = nullptr;
    qsizetype shownCount_ = -1;
    ThemedText* notice_ = nullptr;
    FilledPanel* fieldFrame_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    SorvelButton* send_ = nullptr;
    ActivityIndicator* sending_ = nullptr;
    ThemedText* counter_ = nullptr;
    std::function<void()> fitField_;
};

} // namespace sorvel
