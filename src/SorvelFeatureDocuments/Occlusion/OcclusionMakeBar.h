#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QList>
#include <QWidget>
#include <optional>

class QAction;

namespace sorvel {

class OcclusionFlowViewModel;
class PreferencesStore;
class ThemedText;

// The bar under the board from which the current figure is made into flashcards or quiz
// questions: one status line, the Make button (also Ctrl+Return) and the card style and product
// menu. It holds no state; the view model makes and remembers the choices. Built once, it follows
// the figure it is given and the view model's choices in place.
class OcclusionMakeBar : public QWidget {
    Q_OBJECT
public:
    // What the bar shows for a figure.
    struct Look {
        enum class Status { none, failure, quizNeedsTwo, madeBefore, unchecked };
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

    // `madeBefore`: the cards the figure's page had before this run.
    static Look look(const OcclusionReviewFigure& figure, const OcclusionReviewSession& session, OcclusionMode mode,
                     OcclusionProduct product, qint64 madeBefore = 0);
    // What the menu says of the choices it remembers, true of the store they go to (empty: nothing).
    static QString rememberedText(const PreferencesStore* defaults);
    SorvelButton* makeButton() const { return make_; }
    const QString& figureId() const { return figureId_; }
    // Another figure's bar, the controls kept (and the keyboard on them).
    void setFigure(const QString& figureId);
    // Ctrl+Return: makes the figure when the button is enabled.
    void makeIfEnabled();

private:
    void render();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    ThemedText* status_ = nullptr;
    SorvelButton* make_ = nullptr;
    QWidget* saving_ = nullptr;
    SorvelButton* settings_ = nullptr;
    QList<QAction*> styles_;
    QList<QAction*> products_;
    QAction* footer_ = nullptr;
};

} // namespace sorvel
