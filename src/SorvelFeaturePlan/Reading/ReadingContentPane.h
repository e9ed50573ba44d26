#pragma once

#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

class OcrReaderView;
class PdfStudySessionViewModel;
class ReaderAnswerSession;
struct SubjectPlanTask;

// The middle of the reading screen: the task's PDF or its text version ("My copy") with their
// loading, failure and empty states, every reader report forwarded to the session model. Any press,
// drag or wheel on the content counts as reading activity.
class ReadingContentPane : public QWidget {
    Q_OBJECT
public:
    enum class Shown { myCopyReader, myCopyLoading, myCopyFailed, myCopyEmpty, pdfLoading, pdfReader, pdfFailed, nothing };

    ReadingContentPane(PdfStudySessionViewModel& model, std::shared_ptr<ReaderAnswerSession> answers,
                       std::function<void(PdfReaderScrollDirection)> onScrollDirection, QWidget* parent = nullptr);
    ~ReadingContentPane() override;

    Shown shown() const { return shown_; }
    // Readers get no target page while the window is not active.
    void setSceneActive(bool active);
    // The top edge of the narration panel in window coordinates; none while the panel is away.
    void setNarrationPanelTopY(std::optional<double> y);
    PdfReaderView* pdfReader() const { return pdfReader_; }
    OcrReaderView* ocrReader() const { return ocrReader_; }
    QWidget* stateView() const { return state_; }

    // The task's range as 1-based page numbers: first at least 1, last never before first.
    static std::optional<std::pair<qint64, qint64>> trackedPages(const SubjectPlanTask& task);
    static Shown caseFor(const PdfStudySessionViewModel& model);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // Either reader scrolled: the screen's chrome follows and the answer card folds.
    void scrolled(PdfReaderScrollDirection direction);
    void watchForActivity(QWidget* widget);
    void showState(QWidget* view);
    PdfReaderView::Narration narrationForReader() const;

    PdfStudySessionViewModel& model_;
    // The model may go first; then Qt has already cut the connection.
    QPointer<PdfStudySessionViewModel> modelAlive_;
    std::shared_ptr<ReaderAnswerSession> answers_;
    std::function<void(PdfReaderScrollDirection)> onScrollDirection_;
    PdfReaderView* pdfReader_ = nullptr;
    OcrReaderView* ocrReader_ = nullptr;
    QPointer<QWidget> state_;
    Shown shown_ = Shown::nothing;
    bool sceneActive_ = true;
    std::optional<double> narrationPanelTopY_;
    // The pages each reader was last sent to, so a refresh does not pull it back there.
    std::optional<qint64> pdfTargetPageIndex_;
    std::optional<qint64> ocrTargetPageIndex_;
    bool built_ = false;
};

} // namespace sorvel
