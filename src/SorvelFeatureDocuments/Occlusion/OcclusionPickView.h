#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace sorvel {

namespace OcclusionViews {
class Pages;
}
class Clock;
class OcclusionFlowViewModel;
class OcclusionPdfThumbnails;
class SorvelButton;
class SorvelKeyedBox;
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
    void renderState();
    void renderList();
    void renderBar();
    void refreshPictures();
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
    ThemedText* noMatch_ = nullptr;
    // One row per candidate of the index, by its pick key.
    SorvelKeyedBox* rows_ = nullptr;
    QWidget* bar_ = nullptr;
    ThemedText* notice_ = nullptr;
    // The picked figures that already have cards.
    ThemedText* repeat_ = nullptr;
    ThemedText* summary_ = nullptr;
    SorvelButton* start_ = nullptr;
};

} // namespace sorvel
