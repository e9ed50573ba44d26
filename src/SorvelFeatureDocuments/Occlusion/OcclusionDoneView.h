#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;

// The summary that closes a run: what was made, a sample card, every figure with what became of
// it (a figure can be reopened, a failed save retried) and the ways on. An action left empty
// offers no button.
class OcclusionDoneView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OcclusionFlowViewModel* viewModel = nullptr;
        std::function<void()> onStudy{};
        std::function<void()> onOpenFlashcards{};
        std::function<void(const std::optional<QString>& quizId)> onOpenQuiz{};
        std::function<void()> onDone{};
    };

    explicit OcclusionDoneView(Inputs inputs, QWidget* parent = nullptr);

private:
    void render();

    Inputs inputs_;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
};

} // namespace sorvel
