#include "SorvelAppShared/TabHosts/SubjectChatHost.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QVBoxLayout>

namespace sorvel {

SubjectChatHost::SubjectChatHost(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("subject.chatHost"));
    ChatFeatureDependencies dependencies = inputs_.chatDependencies;
    dependencies.uploadFile = [self = QPointer<SubjectChatHost>(this)] {
        if (self)
            self->showUpload();
    };
    screen_ = new SubjectChatScreen({
        .dependencies = std::move(dependencies),
        .context = inputs_.context,
        .loadLibraryTree = inputs_.loadLibraryTree,
        .services = inputs_.services,
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

SubjectChatHost::~SubjectChatHost() = default;

void SubjectChatHost::subjectNameChanged(const QString& name)
{
    inputs_.context.subjectName = name;
    screen_->setSubjectName(name);
}

void SubjectChatHost::showUpload()
{
    if (showingUpload() || !inputs_.uploadViewModel)
        return;
    auto* upload = new UploadView(inputs_.uploadViewModel, UploadSourceKind::pdf, [self = QPointer<SubjectChatHost>(this)](const QString& quizId) {
        if (self)
            self->startWarmup(quizId);
    });
    // The upload screen shows its own title: the sheet adds its close button alone.
    sheet_ = presentTitledSheet(this, QStringLiteral("chat.uploadSheet"), QString(), upload, [this] {
        // The sheet has gone from the screen; the leave follows on the next turn, so a second start
        // made while it closed still replaces the first.
        postCall(this, [self = QPointer<SubjectChatHost>(this)] {
            if (self)
                self->sheetFinished();
        });
    });
}

void SubjectChatHost::startWarmup(const QString& quizId)
{
    sheetExit_.stage(SubjectChatLeave{.tab = SubjectTab::quizzes, .payload = SubjectTabPayload{.quizId = quizId}});
    sheet_.dismiss();
}

void SubjectChatHost::sheetFinished()
{
    // Cleared before the leave runs, so no later closing can repeat it.
    const std::optional<SubjectChatLeave> leave = sheetExit_.takePending();
    if (leave && inputs_.context.onLeave)
        inputs_.context.onLeave(*leave);
}

} // namespace sorvel
