#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class QuizAttemptViewModel;
class SorvelButton;
class SymbolView;
class ThemedText;

// The bar pinned over the question: "Exit quiz", the progress ring with the question's number, the
// time left of a test, "Open source PDF" (when the host opens PDFs and the question has source
// pages) and "Ask AI about this question". It only reports the buttons; the screen acts.
class QuizQuestionHeaderBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> exit{};
        // Empty: the host opens no PDFs, and the button is never shown.
        std::function<void(const QuizPdfSourceRequest&)> openSource{};
        std::function<void()> askAI{};
    };

    QuizQuestionHeaderBar(QuizAttemptViewModel* model, Actions actions, QWidget* parent = nullptr);

    // Reads the view model again; `sourceFileRemoved` hides the source button.
    void refresh(bool sourceFileRemoved);

    QWidget* ring() const { return ring_; }
    QWidget* timerChip() const { return timer_; }
    SorvelButton* sourceButton() const { return source_; }
    // The chip's text ("0:59"), empty while it is hidden.
    QString timerText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QuizAttemptViewModel> model_;
    Actions actions_;
    QWidget* ring_;
    QWidget* timer_;
    SymbolView* timerSymbol_;
    ThemedText* timerLabel_;
    SorvelButton* source_;
    std::optional<QuizPdfSourceRequest> sourceRequest_;
};

} // namespace sorvel
