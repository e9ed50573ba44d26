#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace sorvel {

class ActivityIndicator;
class PdfViewerViewModel;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;
struct SemanticSearchHit;

// The viewer's search sheet: the field (the model's query, kept between openings), Go or a spinner
// while a search runs, the model's message and its hits, My copy's or the file's by mode. A click on
// a hit hands its 0-based page (or none) to `onJump`.
class PdfViewerSearchSheet : public QWidget {
    Q_OBJECT
public:
    PdfViewerSearchSheet(PdfViewerViewModel& model, std::function<void(std::optional<qint64> pageIndex)> onJump,
                         QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    SorvelButton* goButton() const { return go_; }

    // "p. 5", "p. 5-7", from the page indices, or "p. ?".
    static QString pageReference(const SemanticSearchHit& hit);
    // Where a click on the hit moves the reader: its start page, else its first page index.
    static std::optional<qint64> targetPageIndex(const SemanticSearchHit& hit);

private:
    // What a hit's row shows, and the 0-based page it jumps to.
    struct Hit {
        QString id;
        QString heading;
        QString trailing;
        QString text;
        std::optional<qint64> pageIndex;
    };

    void refresh();
    void search();
    QWidget* hitRow(const Hit& hit);

    PdfViewerViewModel& model_;
    std::function<void(std::optional<qint64>)> onJump_;
    QLineEdit* field_;
    SorvelButton* go_;
    ActivityIndicator* spinner_;
    ThemedText* message_;
    SorvelKeyedBox* rows_;
    // The hits the rows stand for, in their order.
};

} // namespace sorvel
