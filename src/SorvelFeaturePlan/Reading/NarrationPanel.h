#pragma once

#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class NarrationClock;
class PdfStudySessionViewModel;
class SorvelButton;
class ThemedText;
struct NarrationPageUndo;
struct ReadingNarrationState;

// A thin bar (3 points) of how far the learner got through the task's pages, in the success
// colour once completed, the warning colour while the timer is paused, else the accent colour.
class ReadingProgressRail : public QWidget {
    Q_OBJECT
public:
    explicit ReadingProgressRail(QWidget* parent = nullptr);
    void setState(double progress, bool isPaused, bool isComplete);
    // The fraction drawn: progress within 0 to 1; a negative value is 0, NaN and 1 or more are 1.
    static double fillFraction(double progress);
    double fraction() const { return fraction_; }
    // "<whole percent> percent".
    QString valueText() const;
    QSize sizeHint() const override { return {100, 3}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    bool isPaused_ = false;
    bool isComplete_ = false;
};

// The rail fed by the session's clock: it alone redraws on progress changes.
class NarrationProgressRail : public ReadingProgressRail {
    Q_OBJECT
public:
    NarrationProgressRail(NarrationClock& clock, QWidget* parent = nullptr);
    void setFlags(bool isPaused, bool isComplete);

private:
    NarrationClock& clock_;
    bool isPaused_ = false;
    bool isComplete_ = false;
};

// The floating narration panel: status title and time, the page-jump undo, the transcript toggle,
// previous / play / next, and the transcript that follows the spoken segment.
class NarrationPanel : public QWidget {
    Q_OBJECT
public:
    NarrationPanel(PdfStudySessionViewModel& model, QWidget* parent = nullptr);

    static QString title(const ReadingNarrationState& state, bool playing, const std::optional<NarrationPageUndo>& undo);
    QString titleText() const;
    QString timeText() const;
    SorvelButton* undoButton() const { return undo_; }
    SorvelButton* transcriptButton() const { return transcript_; }
    SorvelButton* previousButton() const { return previous_; }
    SorvelButton* mainButton() const { return main_; }
    SorvelButton* nextButton() const { return next_; }
    QScrollArea* transcriptView() const { return transcriptView_; }
    // The transcript's rows, in list order.
    QList<SorvelButton*> transcriptRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshTime();
    void rebuildTranscript();
    void skip(bool forward);

    PdfStudySessionViewModel& model_;
    ThemedText* title_;
    ThemedText* time_;
    SorvelButton* undo_;
    SorvelButton* transcript_;
    SorvelButton* previous_;
    SorvelButton* main_;
    SorvelButton* next_;
    QScrollArea* transcriptView_;
    QVBoxLayout* rows_;
    QStringList shownSegmentIds_;
    std::optional<QString> shownActiveId_;
};

} // namespace sorvel
