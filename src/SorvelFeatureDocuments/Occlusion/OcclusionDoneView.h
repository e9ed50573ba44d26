#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace sorvel {

class OcclusionFigureMap;
class OcclusionFlowViewModel;
class SorvelButton;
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
    // A figure's row, made once and kept while the run lists the figure.
    struct FigureRow {
        QWidget* line = nullptr;
        SorvelButton* open = nullptr;
        OcclusionFigureMap* map = nullptr;
        QWidget* symbol = nullptr;
        ThemedText* title = nullptr;
        ThemedText* page = nullptr;
        QWidget* spinner = nullptr;
        QWidget* failed = nullptr;
        ThemedText* failure = nullptr;
        SorvelButton* retry = nullptr;
        ThemedText* status = nullptr;
    };

    void build();
    void render();
    void renderSample();
    FigureRow figureRow(const OcclusionReviewFigure& figure);
    void refreshRow(const FigureRow& row, const OcclusionReviewFigure& figure, const Summary::Row& shown);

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
    QBoxLayout* rows_ = nullptr;
    QList<QString> order_;
    QHash<QString, FigureRow> figureRows_;
    QPointer<QWidget> successor_;
    SorvelButton* openQuiz_ = nullptr;
    SorvelButton* study_ = nullptr;
    SorvelButton* openFlashcards_ = nullptr;
    SorvelButton* done_ = nullptr;
    std::optional<QString> quizId_;
};

} // namespace sorvel
