#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace sorvel {

class ChatNavigationStack;
class ChatThreadsViewModel;

// A subject's past conversations: "New" and each row push the chat onto the navigation stack the
// list is in (wrapped so an upload from the chat first returns here); the trash button deletes a
// conversation after a confirmation. The list loads each time it comes on screen.
class ChatThreadsView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        QString setId;
        // What every chat it opens runs on.
        ChatViewModelServices services;
        std::function<void(SubjectTab)> onOpenSurface{};
    };

    explicit ChatThreadsView(Inputs inputs, QWidget* parent = nullptr);

    // The list as the root of a navigation stack of its own, ready to be placed by a host.
    static ChatNavigationStack* inNavigationStack(Inputs inputs, QWidget* parent = nullptr);

    ChatThreadsViewModel* viewModel() const { return model_; }
    SorvelSheetHost* deleteConfirmation() const { return confirmation_; }
    // A chat screen for one conversation, or a new one without an id.
    void openConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title);
    void askToDelete(const ChatThread& thread);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void fill();

    Inputs inputs_;
    ChatThreadsViewModel* model_;
    QVBoxLayout* rows_;
    QPointer<SorvelSheetHost> confirmation_;
};

} // namespace sorvel
