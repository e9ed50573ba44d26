#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class QLineEdit;

namespace sorvel {

// A bar pinned to the top or bottom edge of a screen: the content fills the screen and scrolls
// under the bar, its margin at that edge grown by the bar's height (for a scroll area, the margin
// of its scrolled widget). Behind the bar lies the background colour (translucent unless
// transparency is reduced) fading out over 24 points towards the content; it takes no clicks.
class SorvelChromeBarModifier : public QWidget {
    Q_OBJECT
public:
    enum class Edge { top, bottom };

    SorvelChromeBarModifier(QWidget* content, QWidget* bar, Edge edge, QWidget* parent = nullptr);
    QWidget* bar() const { return bar_; }
    QWidget* background() const { return background_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* content_;
    QWidget* bar_;
    QWidget* background_;
    Edge edge_;
    QMargins baseMargins_;
    QWidget* inset_ = nullptr;
};

SorvelChromeBarModifier* sorvelTopBar(QWidget* content, QWidget* bar);
SorvelChromeBarModifier* sorvelBottomBar(QWidget* content, QWidget* bar);

// What marked views publish to the root: whether the screen asks the floating launcher to hide,
// and the bottom controls the launcher has to keep clear of, in tree order.
struct SorvelFloatingOverlayPreferences {
    std::optional<bool> isImmersive;
    QList<QPointer<QWidget>> bottomControlAnchors;
};

namespace SorvelFloatingOverlayPreferenceKey {
SorvelFloatingOverlayPreferences defaultValue();
// A later value's isImmersive replaces the accumulated one when present; anchors are appended.
void reduce(SorvelFloatingOverlayPreferences& value, const SorvelFloatingOverlayPreferences& next);
// The combined value of everything shown under `root`, children in order.
SorvelFloatingOverlayPreferences collect(const QWidget* root);
} // namespace SorvelFloatingOverlayPreferenceKey

// Marks a bottom control the floating launcher keeps clear of.
void sorvelFloatingOverlayAnchor(QWidget* control);
// Marks a screen's preference for the launcher (it stays visible: nothing asks it to hide).
void sorvelFloatingOverlayPreference(QWidget* screen);

namespace SorvelBottomControlAvoidance {
// The distance between the container's bottom and a floating control that keeps `spacing` above
// the topmost control frame (y grows downwards), never less than `minimum`.
qreal bottomPadding(const QList<QRectF>& controlFrames, qreal containerHeight, qreal minimum, qreal spacing);
} // namespace SorvelBottomControlAvoidance

// A glass-backed title bar with leading and trailing content.
class SorvelFloatingHeader : public QWidget {
    Q_OBJECT
public:
    SorvelFloatingHeader(QWidget* leading, const QString& title, QWidget* trailing, QWidget* parent = nullptr);
};

// Content on a floating glass pill.
QWidget* sorvelGlassBar(QWidget* content);

// A search field above content; the text lives in the caller's binding; the prompt is shown
// verbatim, or the default "Search" when absent.
class SorvelSearchable : public QWidget {
    Q_OBJECT
public:
    SorvelSearchable(QWidget* content, Binding<QString> text, const std::optional<QString>& prompt, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_;
};

SorvelSearchable* sorvelSearchable(QWidget* content, Binding<QString> text, const std::optional<QString>& prompt);

} // namespace sorvel
