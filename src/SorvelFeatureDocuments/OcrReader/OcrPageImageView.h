#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

namespace sorvel {

class OcrExhibitBookmarkButton;

// One image of a My copy page, fetched and decoded off the GUI thread and drawn at the full width
// with its aspect ratio kept; a spinner while it loads and "Image unavailable" without a usable
// address or when it fails. With a saved-exhibits context it carries the figure's bookmark.
class OcrPageImageView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        std::optional<QUrl> url{};
        std::optional<SavedExhibit> exhibit{};
        std::optional<OcrSavedExhibitsContext> savedExhibits{};
        OcrImageSource source{};
    };

    explicit OcrPageImageView(Input input, QWidget* parent = nullptr);
    ~OcrPageImageView() override;

    // A new context (saved ids changed) redraws the bookmark; the image stays.
    void setSavedExhibits(const std::optional<SavedExhibit>& exhibit, const std::optional<OcrSavedExhibitsContext>& context);
    bool hasImage() const { return !image_.isNull(); }
    bool isUnavailable() const { return unavailable_; }
    OcrExhibitBookmarkButton* bookmark() const { return bookmark_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fetch();
    void placeBookmark();

    Input input_;
    QImage image_;
    bool unavailable_ = false;
    OcrExhibitBookmarkButton* bookmark_ = nullptr;
    TaskHandle task_;
};

} // namespace sorvel
