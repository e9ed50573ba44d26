#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace sorvel {

class SorvelKeyedSlot;
class UploadViewModel;

// The plan home's material panel: while the subject has no upload, the invitation to add study
// material ("plan.uploadPDFs" opens the upload sheet); from the first upload on, the preparation.
// The sheet belongs to the panel, so it stays while the panel beneath switches. `onFileLanded` runs
// on every later change of the number of files that reached the server.
class HomeMaterialUpload : public QWidget {
    Q_OBJECT
public:
    HomeMaterialUpload(std::shared_ptr<UploadViewModel> viewModel, SubjectSelectTab onSelectTab,
                       std::function<void()> onFileLanded, QWidget* parent = nullptr);
    ~HomeMaterialUpload() override;

    bool showingUpload() const { return sheet_.isUp(); }
    QWidget* uploadSheet() const { return sheet_ ? sheet_->sheet() : nullptr; }
    void showUpload();

private:
    void render();

    std::shared_ptr<UploadViewModel> viewModel_;
    SubjectSelectTab onSelectTab_;
    std::function<void()> onFileLanded_;
    // The invitation, or the preparation from the first upload on.
    SorvelKeyedSlot* content_;
    int landed_ = 0;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
