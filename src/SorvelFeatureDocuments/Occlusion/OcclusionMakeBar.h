#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;

// The bar under the board from which the current figure is made into flashcards or quiz
// questions: one status line, the Make button (also Ctrl+Return) and the card style and product
// menu. It holds no state; the view model makes and remembers the choices.
class OcclusionMakeBar : public QWidget {
    Q_OBJECT
public:
    // What the bar shows for a figure.
    struct Look {
        enum class Status { none, failure, quizNeedsTwo, unchecked };
        Status status = Status::none;
        QString statusText;
        // Empty while saving (a spinner stands in).
        QString makeTitle;
        bool enabled = false;
        bool quizPossible = false;
        // "Hide all · Flashcards".
        QString settingsTitle;
        bool operator==(const Look&) const = default;
    };

    OcclusionMakeBar(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent = nullptr);

    static Look look(const OcclusionReviewFigure& figure, const OcclusionReviewSession& session, OcclusionMode mode,
                     OcclusionProduct product);
    SorvelButton* makeButton() const { return make_; }
    // Ctrl+Return: makes the figure when the button is enabled.
    void makeIfEnabled();

private:
    void render();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<SorvelButton> make_;
};

} // namespace sorvel
