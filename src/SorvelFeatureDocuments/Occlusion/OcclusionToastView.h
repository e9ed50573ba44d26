#pragma once

#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace sorvel {

class OcclusionFlowViewModel;

// The notice of a figure's last make (or of an undo that failed): its text, Undo (Retry after a
// failed undo) while it carries what was made, and Dismiss. The model's timer and actions remove it;
// the timer runs from when the toast first shows.
class OcclusionToastView : public QWidget {
    Q_OBJECT
public:
    OcclusionToastView(OcclusionFlowViewModel* viewModel, const OcclusionToast& toast, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<OcclusionFlowViewModel> viewModel_;
    QUuid id_;
};

} // namespace sorvel
