#pragma once

#include "SorvelMarkdown/Math/MathTypesetter.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include <QWidget>

namespace sorvel {

// One display formula, centred on a line of its own; its source in the monospaced font,
// leading-aligned, until the image is ready or when TeX rejects it.
class MathBlockView : public QWidget {
    Q_OBJECT

public:
    MathBlockView(QString latex, Theme::Typography::TextStyle style, QColor foregroundColor, MarkdownTheme theme,
                  QWidget* parent = nullptr);

    bool showsImage() const { return rendered_.has_value(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QRectF sourceRect(int width) const;

    QString latex_;
    MathTypesetter::Request request_;
    QString key_;
    QFont sourceFont_;
    QColor foregroundColor_;
    std::optional<MathTypesetter::Rendered> rendered_;
};

} // namespace sorvel
