#pragma once

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QScrollArea;

namespace sorvel {

namespace OcclusionViews {
class Pages;
}
class CandidatePicture;
class Clock;
struct OcclusionFigureCandidate;
class SymbolView;
class OcclusionFlowViewModel;
class OcclusionPdfThumbnails;
class SorvelButton;
class ThemedText;

// The first screen of a run: the figures the server found in the PDF, searchable by caption,
// heading or page, each with a picture cut from its page, picked (up to ten) and started. Rows ask
// for their pictures as they scroll into view. Without `onReupload` a PDF the server no longer
// stores offers no re-upload.
class OcclusionPickView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OcclusionFlowViewModel* viewModel = nullptr;
        std::function<void()> onReupload{};
        // The PDF cache's folder for the pictures; the default one when absent.
        std::optional<QString> pdfCacheDirectory{};
        std::shared_ptr<Clock> clock{};
    };

    explicit OcclusionPickView(Inputs inputs, QWidget* parent = nullptr);
    ~OcclusionPickView() override;

    OcclusionPdfThumbnails* thumbnails() const { return thumbnails_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A candidate's row, made once and kept while the index lists it.
    struct Row {
        SorvelButton* button = nullptr;
        SymbolView* tick = nullptr;
        CandidatePicture* picture = nullptr;
    };

    void renderState();
    void renderList();
    void renderBar();
    void refreshPictures();
    Row candidateRow(const OcclusionFigureCandidate& candidate);
    void refreshRow(const Row& row, bool picked);
    // Rows in or near the viewport ask for their pictures.
    void loadVisibleThumbnails();

    Inputs inputs_;
    OcclusionPdfThumbnails* thumbnails_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ThemedText* header_ = nullptr;
    // One page per state of the index that shows one; none while it is loaded with figures.
    OcclusionViews::Pages* states_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* failed_ = nullptr;
    ThemedText* failure_ = nullptr;
    QWidget* noStoredPdf_ = nullptr;
    QWidget* noFigures_ = nullptr;
    QWidget* searchArea_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* list_ = nullptr;
    QBoxLayout* rows_ = nullptr;
    ThemedText* noMatch_ = nullptr;
    QHash<QString, Row> candidateRows_;
    QWidget* bar_ = nullptr;
    ThemedText* notice_ = nullptr;
    ThemedText* summary_ = nullptr;
    SorvelButton* start_ = nullptr;
};

} // namespace sorvel
