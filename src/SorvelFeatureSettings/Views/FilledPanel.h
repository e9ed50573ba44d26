#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

// A rounded rectangle (continuous corners) filled with a theme colour, optionally outlined, holding
// a column of content inset by `padding`: session rows, recovery codes, message bubbles, dots.
class FilledPanel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        ThemeColor fill;
        qreal radius = 14;
        int padding = 10;
        std::optional<ThemeColor> outline{};
    };

    explicit FilledPanel(Look look, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    void setFill(ThemeColor fill);
    void setOutline(std::optional<ThemeColor> outline);
    const ThemeColor& fill() const { return look_.fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QVBoxLayout* column_;
};

} // namespace sorvel
