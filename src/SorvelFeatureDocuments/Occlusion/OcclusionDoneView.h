#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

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

    // What the summary says, worked out from the run.
    struct Summary {
        struct Row {
            enum class Status { dropped, unread, notRead, notMade, made, saving, failed };
            QString figureId;
            Status status = Status::notMade;
            // "3 cards", "4 questions", "Not made", ...; empty while saving.
            QString statusText;
            bool enabled = false;
            bool operator==(const Row&) const = default;
        };
        QString title;
        QString subtitle;
        QList<Row> rows;
        // The closing buttons' titles, top to bottom.
        QStringList buttons;
        // The one quiz made, for "Open quiz".
        std::optional<QString> quizId;
        bool operator==(const Summary&) const = default;
    };

    explicit OcclusionDoneView(Inputs inputs, QWidget* parent = nullptr);

    static Summary summary(const OcclusionReviewSession& session, OcclusionProduct product, const Inputs& actions);
    // The line under the sample card: how the card style of the figure's make treats its labels.
    static QString madeStyleDetail(const OcclusionReviewFigure& figure);
    bool showsAnswer() const { return showingAnswer_; }

private:
    void build();
    void render();
    void renderSample();

    Inputs inputs_;
    bool showingAnswer_ = false;
    ThemedText* title_ = nullptr;
    ThemedText* subtitle_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QWidget* stopNotice_ = nullptr;
    QString stopMessage_;
    QWidget* sample_ = nullptr;
    QBoxLayout* sampleLayout_ = nullptr;
    ThemedText* sampleHeading_ = nullptr;
    ThemedText* sampleCount_ = nullptr;
    QWidget* sampleCard_ = nullptr;
    QString sampleHtml_;
    SorvelButton* flip_ = nullptr;
    ThemedText* styleDetail_ = nullptr;
    // One row per figure of the run, by figure.
    SorvelKeyedBox* rows_ = nullptr;
    SorvelButton* openQuiz_ = nullptr;
    SorvelButton* study_ = nullptr;
    SorvelButton* openFlashcards_ = nullptr;
    SorvelButton* done_ = nullptr;
    std::optional<QString> quizId_;
};

} // namespace sorvel
