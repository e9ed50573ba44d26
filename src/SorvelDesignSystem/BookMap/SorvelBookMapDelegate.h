#pragma once

#include <QStyledItemDelegate>
#include <optional>

namespace sorvel {

// Draws the book map's lines (rows, chapter headers, file headings, notes and question-bank
// progress) from SorvelBookMapItemModel, with the hover and focus marks of a list of buttons.
class SorvelBookMapDelegate : public QStyledItemDelegate {
public:
    explicit SorvelBookMapDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // One line in `rect`; the pinned chapter header is drawn this way too.
    void paintLine(QPainter& painter, const QRectF& rect, const QModelIndex& index, bool hovered, bool focused) const;

private:
    struct Heights {
        int row = 0;
        int header = 0;
        int headerWithSummary = 0;
        int heading = 0;
        int bank = 0;
    };
    const Heights& heights() const;

    mutable std::optional<Heights> heights_;
};

} // namespace sorvel
