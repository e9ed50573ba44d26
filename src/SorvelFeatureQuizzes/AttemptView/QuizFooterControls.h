#pragma once

#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QHBoxLayout;

namespace sorvel {

class QuizAttemptViewModel;
class SorvelButton;

// The row of buttons under a question: Previous, Unsure, Sure and Skip while answering; Previous
// and Next or Finish once the answer shows; Previous, Done and Next in the answer review. Every
// button calls the view model; none has a keyboard shortcut. Buttons are named
// "quiz.footer.<kind>" ("previous", "unsure", "sure", "skip", "next", "finish", "done").
class QuizFooterControls : public QWidget {
    Q_OBJECT
public:
    explicit QuizFooterControls(QuizAttemptViewModel* model, QWidget* parent = nullptr);

    // Reads the view model again: each kind's button (made once) shows or hides and takes its
    // title, state and look in place.
    void refresh();
    const QList<QuizAttemptLooks::FooterButton>& buttons() const { return shown_; }
    SorvelButton* button(QuizAttemptLooks::FooterButton::Kind kind) const;
    // The row's main button that can be pressed (Next, Finish, Done, Sure), else its first that can.
    SorvelButton* mainButton() const;
    // The keyboard's order through the row: as they stand in it, from its start.
    QList<QWidget*> keyboardOrder() const;

    static QString objectNameOf(QuizAttemptLooks::FooterButton::Kind kind);

private:
    void trigger(QuizAttemptLooks::FooterButton::Kind kind);

    QPointer<QuizAttemptViewModel> model_;
    QHBoxLayout* row_;
    QList<QuizAttemptLooks::FooterButton> shown_;
    QList<SorvelButton*> widgets_;
    struct Made {
        std::shared_ptr<QuizAttemptLooks::FooterButton> spec;
        SorvelButton* button;
    };
    QList<Made> all_;
};

} // namespace sorvel
