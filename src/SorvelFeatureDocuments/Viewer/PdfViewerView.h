#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerViewModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace sorvel {

class OcrReaderView;
class PdfExcerptActionBar;
class PdfReaderView;
class PdfViewerToolBar;
class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;

// The screen on which a learner reads one uploaded file: its top bar ("Back to documents", the
// file's name, PDF or My copy), the reader of the mode with its loading, error and empty states, a
// toast for an error or the file's state, the excerpt bar over a selection, and the floating tool
// bar whose sheets search the file, ask the tutor about it and list the saved exhibits. Excerpt
// actions go to the host; the model does the rest.
class PdfViewerView : public QWidget {
    Q_OBJECT
public:
    enum class ToolSheet { search, ask, exhibits };

    struct Input {
        DocumentsFeatureDependencies dependencies{};
        QString setId{};
        std::optional<QString> fileHash{};
        // 0-based.
        std::optional<qint64> initialPageIndex{};
        // Kept for the answer card, which this screen does not draw.
        bool usesAnswerCard = false;
        // The file is still being prepared, as the opener knows it.
        bool fileProcessing = false;
        // None: no excerpt actions are offered.
        std::function<void(const PdfExcerptHandoff&)> onExcerptHandoff{};
        // Offered to the ask chat; run once its sheet has gone.
        std::function<void()> onUploadFile{};
        // "Back to documents"; dismissRequested() is emitted as well, for hosts that got the screen
        // from a factory.
        std::function<void()> onDismiss{};
        PdfViewerServices services{};
    };

    explicit PdfViewerView(Input input, QWidget* parent = nullptr);
    ~PdfViewerView() override;

    PdfViewerViewModel& model() const { return *model_; }
    QString title() const;
    const std::optional<PdfSelectionExcerpt>& pendingSelection() const { return pendingSelection_; }
    std::optional<ToolSheet> activeSheet() const { return activeSheet_; }
    // Opens a tool sheet or, with none, closes the open one (its after-sheet action then runs).
    void setActiveSheet(std::optional<ToolSheet> sheet);
    // A host that got the screen from a factory hands over where excerpts and uploads go.
    void setHandOffs(std::function<void(const PdfExcerptHandoff&)> onExcerptHandoff, std::function<void()> onUploadFile);
    PdfReaderView* pdfReader() const { return pdfReader_; }
    OcrReaderView* ocrReader() const { return ocrReader_; }
    PdfExcerptActionBar* excerptBar() const { return excerptBar_; }
    PdfViewerToolBar* toolBar() const { return toolBar_; }
    SorvelSegmentedControl* modeControl() const { return modeControl_; }
    // The text of the toast, when one shows.
    std::optional<QString> toastText() const;

signals:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshContent();
    void refreshOverlays();
    void placeOverlays();
    // "Page 3 of 72" while the PDF is shown; none in My copy or before the PDF has opened.
    std::optional<QString> pageText() const;
    void showState(QWidget* view);
    void handOffExcerpt(PdfExcerptIntent intent);
    void reportPage(PdfViewerContentMode reader, qint64 page);
    void setPendingSelection(const std::optional<PdfSelectionExcerpt>& selection);
    void watchFileState();
    void watchNotice();
    void noticeShown();
    QWidget* makeSheet(ToolSheet sheet);
    QWidget* makeAskSheet();
    QWidget* makeExhibitsSheet();
    void sheetDismissed();

    Input input_;
    std::unique_ptr<PdfViewerViewModel> model_;
    QWidget* content_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    PdfReaderView* pdfReader_ = nullptr;
    OcrReaderView* ocrReader_ = nullptr;
    QPointer<QWidget> state_;
    QString stateKey_;
    SorvelButton* back_ = nullptr;
    ThemedText* title_ = nullptr;
    SorvelSegmentedControl* modeControl_ = nullptr;
    QWidget* toast_ = nullptr;
    ThemedText* toastText_ = nullptr;
    PdfExcerptActionBar* excerptBar_ = nullptr;
    PdfViewerToolBar* toolBar_ = nullptr;

    std::optional<PdfSelectionExcerpt> pendingSelection_;
    std::optional<ToolSheet> activeSheet_;
    std::function<void()> afterSheet_;
    std::optional<QString> askConversationId_;
    // The model's target last handed to a reader; none before the first.
    std::optional<quint64> appliedTargetRevision_;
    bool loaded_ = false;
    std::optional<bool> watchedProcessing_;
    std::optional<QString> watchedNotice_;
    TaskHandle noticeTimer_;
    bool noticeTimed_ = false;
    TaskBag tasks_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheetHost_;
};

} // namespace sorvel
