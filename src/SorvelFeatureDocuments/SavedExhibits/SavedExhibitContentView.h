#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

class QStackedLayout;

namespace sorvel {

class SavedExhibitsLibraryViewModel;

// What was saved: an image exhibit's picture at the URL the library resolves (a spinner while it
// does, "Image unavailable" when it cannot), or a table exhibit's first table as a grid (its text
// when it holds none). Compact is the thumbnail of a row. While shown it asks the library to
// resolve the image, again after every forced load.
class SavedExhibitContentView : public QWidget {
    Q_OBJECT
public:
    SavedExhibitContentView(SavedExhibit exhibit, SavedExhibitsLibraryViewModel& viewModel, OcrImageSource images,
                            bool compact, QWidget* parent = nullptr);
    ~SavedExhibitContentView() override;

    enum class Shown { table, text, image, resolving, unavailable };
    Shown shown() const { return shown_; }
    // The grid's cells, row by row (the header first), for a table.
    QList<QStringList> tableCells() const { return cells_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void buildMarkdown();
    void fetch(const QUrl& url);

    SavedExhibit exhibit_;
    SavedExhibitsLibraryViewModel& viewModel_;
    OcrImageSource images_;
    bool compact_;
    Shown shown_ = Shown::unavailable;
    QList<QStringList> cells_;
    QWidget* markdown_ = nullptr;
    QImage image_;
    QUrl fetched_;
    bool fetchFailed_ = false;
    qint64 askedGeneration_ = -1;
    TaskHandle fetch_;
};

} // namespace sorvel
