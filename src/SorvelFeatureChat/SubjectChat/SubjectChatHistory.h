#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ChatThreadsViewModel;
class SorvelKeyedBox;
class ThemedText;

// The past conversations of a subject chat's scope, in a sheet: a row reopens one, the pencil
// starts a new one (both close the sheet first), the trash deletes one after a confirmation. A
// folder scope lists only the conversations last held in that folder.
class SubjectChatHistory final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        ChatScope scope;
        std::optional<QString> openId;
        std::function<void(const ChatThread&)> onOpen;
        std::function<void()> onNewChat;
        std::function<void(const QString&)> onDeleted;
        // Closes the sheet.
        std::function<void()> onDismiss{};
    };

    explicit SubjectChatHistory(Inputs inputs, QWidget* parent = nullptr);

    void setDismiss(std::function<void()> dismiss) { inputs_.onDismiss = std::move(dismiss); }
    ChatThreadsViewModel* viewModel() const { return model_; }
    SorvelSheetHost* deleteConfirmation() const { return confirmation_.get(); }
    QList<ChatThread> visibleThreads() const;
    void askToDelete(const ChatThread& thread);

    // The threads a scope lists: all of them, or for a folder those whose last scope is that folder.
    static QList<ChatThread> visibleThreads(const QList<ChatThread>& threads, const ChatScope& scope);

private:
    void render();
    void dismiss();

    Inputs inputs_;
    ChatThreadsViewModel* model_;
    QWidget* loading_;
    ThemedText* error_;
    ThemedText* empty_;
    SorvelKeyedBox* rows_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet confirmation_;
};

} // namespace sorvel
