#pragma once

#include <QColor>
#include <QWidget>

namespace sorvel {

// The dimming layer under an alert shown inside the window rather than in a window of its own: it
// covers its parent, takes every click outside the alert and lets the page show through, dimmed.
// The alert's panel lies on it and paints its own surface.
class SorvelScrim : public QWidget {
    Q_OBJECT
public:
    explicit SorvelScrim(QWidget* parent);

    // Black at a fifth in the light appearance and at half in the dark; sheets dim the window under
    // them with it too.
    static QColor color();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sorvel
