#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace sorvel {

class SubjectChatScreen;
class UploadViewModel;

// The tutor chat of a subject with its own way to add a file: "Upload a file" in the chat opens
// the subject's upload screen in a sheet over it (whatever upload action the bundle carried is
// dropped). Starting the quick quiz offered there closes the sheet and, once it has gone, leaves the
// chat for the quizzes place at that quiz. Everything else of the chat goes through the context;
// the subject's name follows the workspace's.
class SubjectChatHost : public QWidget, public SubjectNameFollower {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies chatDependencies{};
        std::shared_ptr<UploadViewModel> uploadViewModel{};
        SubjectChatContext context{};
        LibraryTreeProvider loadLibraryTree{};
        ChatViewModelServices services{};
    };

    explicit SubjectChatHost(Inputs inputs, QWidget* parent = nullptr);
    ~SubjectChatHost() override;

    SubjectChatScreen* screen() const { return screen_; }
    bool showingUpload() const { return sheet_ && sheet_->isVisible(); }
    QWidget* uploadSheet() const { return sheet_ ? sheet_->sheet() : nullptr; }
    const SubjectChatSheetExit& sheetExit() const { return sheetExit_; }

    void subjectNameChanged(const QString& name) override;

    void showUpload();
    // The upload screen's quick quiz: remembered as the leave (replacing one not yet taken), then
    // the sheet closes.
    void startWarmup(const QString& quizId);

private:
    void sheetFinished();

    Inputs inputs_;
    SubjectChatScreen* screen_ = nullptr;
    SubjectChatSheetExit sheetExit_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
