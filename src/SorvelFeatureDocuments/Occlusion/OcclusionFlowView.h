#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The image occlusion flow for one PDF. So far a titled page; the figures come with the flow. On
// leaving, the flow asks its sheet host to close and then calls the chosen leave action.
class OcclusionFlowView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<ImageOcclusionRepository> repository{};
        DocumentsFeatureDependencies dependencies{};
        QString setId{};
        QString fileId{};
        QString fileName{};
        std::function<void()> onReupload{};
        std::function<void(bool)> onOpenFlashcards{};
        std::function<void(const std::optional<QString>& quizId)> onOpenQuiz{};
    };

    explicit OcclusionFlowView(Inputs inputs, QWidget* parent = nullptr);
    const Inputs& inputs() const { return inputs_; }

private:
    Inputs inputs_;
};

} // namespace sorvel
