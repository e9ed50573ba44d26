#pragma once

#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"

#include <QWidget>

namespace sorvel {

class OcclusionFlowViewModel;

// The notice of a figure's last make (or of an undo that failed): its text, Undo (Retry after a
// failed undo) while it carries what was made, and Dismiss. The model's timer and actions remove it.
class OcclusionToastView : public QWidget {
    Q_OBJECT
public:
    OcclusionToastView(OcclusionFlowViewModel* viewModel, const OcclusionToast& toast, QWidget* parent = nullptr);
};

} // namespace sorvel
