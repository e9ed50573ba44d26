#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QObject>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class PendingGenerationsStore;

// The state of one generation flow: the subject, the file to preselect, whether it imports
// questions, a prefilled request, and the store it records started generations in. So far it only
// holds them; the steps come with the generation flow.
class GenerationFlowViewModel : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        GenerationFeatureDependencies dependencies{};
        QString setId{};
        std::optional<QString> preselectedFileHash{};
        bool importQuestions = false;
        std::optional<QuizGenerationRequest> prefilledRequest{};
        PendingGenerationsStore* pendingStore = nullptr;
    };

    explicit GenerationFlowViewModel(Inputs inputs, QObject* parent = nullptr);
    const Inputs& inputs() const { return inputs_; }

signals:
    void changed();

private:
    Inputs inputs_;
};

// The generation flow over its view model (which it takes over). So far a titled page.
class GenerationFlowView : public QWidget {
    Q_OBJECT
public:
    enum class Tool { flashcards, quiz, studyGuide };

    struct Options {
        Tool tool = Tool::flashcards;
        std::optional<QString> headerNote{};
        std::function<void()> onOpenDocuments{};
    };

    GenerationFlowView(GenerationFlowViewModel* viewModel, Options options, QWidget* parent = nullptr);

    GenerationFlowViewModel* viewModel() const { return viewModel_; }
    const Options& options() const { return options_; }

private:
    GenerationFlowViewModel* viewModel_;
    Options options_;
};

} // namespace sorvel
