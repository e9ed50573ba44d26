#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace sorvel {

namespace {

// Calls `apply` after every resize of `watched`.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* watched, std::function<void()> apply) : QObject(watched), apply_(std::move(apply))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            apply_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> apply_;
};

// On the application. A widget's layout, once laid out, asks its parent's for a layout in a
// posted event, which Qt delivers at the next turn: each level of a deep page waits a turn, and
// the paints between show the page squeezed or spaced out. Here the levels above every layout
// laid out in a turn follow together at the next: each of them once, however many of its
// children changed.
class LayoutSettling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest || !watched->isWidgetType())
            return false;
        // Qt lays the widget out as it delivers this; the levels above one being carried up are
        // delivered by that one's climb.
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* parent = widget->parentWidget();
        if (climbing_ || !parent || !widget->layout() || !widget->isVisible())
            return false;
        // Rows of one column ask one after another: their column is carried up once.
        if (above_.isEmpty() || above_.constLast() != parent)
            above_.append(parent);
        if (!std::exchange(climbScheduled_, true))
            QMetaObject::invokeMethod(this, &LayoutSettling::climb, Qt::QueuedConnection);
        return false;
    }

private:
    void climb()
    {
        climbScheduled_ = false;
        climbing_ = true;
        for (const QPointer<QWidget>& start : std::exchange(above_, {}))
            for (QWidget* above = start; above; above = above->parentWidget())
                QCoreApplication::sendPostedEvents(above, QEvent::LayoutRequest);
        climbing_ = false;
    }

    QList<QPointer<QWidget>> above_;
    bool climbScheduled_ = false;
    bool climbing_ = false;
};

// The application's style for the overlay scroll bars, which draws a tall bar a band of rows at a
// time: Qt hands any fill of more than about a hundred rows that is not a plain opaque colour (a
// track's gradient, its translucent edges and capsule) to its thread pool and waits for it, a
// few dozen times for one bar. Each band is drawn on a copy of the pixels it covers, so nothing
// the style draws (nor a clip it sets itself) reaches past the band, and the copy goes back in
// place: the pixels are the style's own. The last few bars drawn are kept with all their drawing
// reads (the option, the painter's state, the colour scheme, the pixels beneath; the styles draw a
// bar from its option, not from its widget), so a bar drawn again over the same pixels in the same
// state is put back as it was. Everything else is the application style's own, asked each time.
class BandedScrollBarStyle final : public QStyle {
public:
    static BandedScrollBarStyle* shared()
    {
        static BandedScrollBarStyle* style = [] {
            auto* made = new BandedScrollBarStyle;
            made->setParent(qApp);
            return made;
        }();
        return style;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QImage* pixels = control == CC_ScrollBar && painter ? drawnPixels(*painter) : nullptr;
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!pixels || !slider || option->rect.height() <= rowsAtOnce) {
            base()->drawComplexControl(control, option, painter, widget);
            return;
        }
        const QTransform device = painter->deviceTransform();
        const QRect onDevice = device.mapRect(option->rect).intersected(pixels->rect());
        if (onDevice.isEmpty())
            return;
        Drawn key{.style = base(),
                  .scheme = ThemeEnvironment::shared().colorScheme(),
                  .option = *slider,
                  .offset = QPoint(int(device.dx()), int(device.dy())),
                  .hints = painter->renderHints(),
                  .pen = painter->pen(),
                  .brush = painter->brush(),
                  .font = painter->font(),
                  .background = painter->background(),
                  .backgroundMode = painter->backgroundMode(),
                  .under = pixels->copy(onDevice),
                  .drawn = {}};
        // A bar drawn again over the same pixels in the same state (each paint of a window, a
        // screen opened again) takes what it drew then. A bar that fades on its own clock is
        // drawn each time.
        if (base()->styleHint(SH_ScrollBar_Transient, option, widget)) {
            key.drawn = drawInBands(key.under, onDevice, *slider, *painter, widget);
            putBack(*painter, onDevice, key.drawn);
            return;
        }
        const auto kept = std::find_if(drawn_.begin(), drawn_.end(), [&](const Drawn& d) { return d.sameAs(key); });
        if (kept != drawn_.end()) {
            std::rotate(drawn_.begin(), kept, kept + 1);
        } else {
            key.drawn = drawInBands(key.under, onDevice, *slider, *painter, widget);
            if (drawn_.size() == keptBars)
                drawn_.pop_back();
            drawn_.insert(drawn_.begin(), std::move(key));
        }
        putBack(*painter, onDevice, drawn_.front().drawn);
    }

    void polish(QWidget* widget) override { base()->polish(widget); }
    void unpolish(QWidget* widget) override { base()->unpolish(widget); }
    void polish(QPalette& palette) override { base()->polish(palette); }
    QRect itemTextRect(const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled, const QString& text) const override
    {
        return base()->itemTextRect(metrics, rect, flags, enabled, text);
    }
    QRect itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const override
    {
        return base()->itemPixmapRect(rect, flags, pixmap);
    }
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled, const QString& text,
                      QPalette::ColorRole role) const override
    {
        base()->drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const override
    {
        base()->drawItemPixmap(painter, rect, alignment, pixmap);
    }
    QPalette standardPalette() const override { return base()->standardPalette(); }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        base()->drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        base()->drawControl(element, option, painter, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        return base()->subElementRect(element, option, widget);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& position,
                                     const QWidget* widget) const override
    {
        return base()->hitTestComplexControl(control, option, position, widget);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        return base()->subControlRect(control, option, part, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return base()->pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        return base()->sizeFromContents(type, option, size, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const override
    {
        return base()->styleHint(hint, option, widget, returned);
    }
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override
    {
        return base()->standardPixmap(pixmap, option, widget);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        return base()->standardIcon(icon, option, widget);
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override
    {
        return base()->generatedIconPixmap(mode, pixmap, option);
    }
    int layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second, Qt::Orientation orientation,
                      const QStyleOption* option, const QWidget* widget) const override
    {
        return base()->layoutSpacing(first, second, orientation, option, widget);
    }

private:
    // Rows in one band: a rectangle or line, or a shape whose straight edges lie on whole pixels,
    // then gives a span a row.
    static constexpr int rowsAtOnce = 64;
    // Bars whose drawing is kept: a window shows a few at most.
    static constexpr size_t keptBars = 4;

    // A bar as drawn: everything its drawing reads, the pixels it was drawn over among them, and
    // the pixels it left.
    struct Drawn {
        const QStyle* style = nullptr;
        Theme::ColorScheme scheme = Theme::ColorScheme::light;
        QStyleOptionSlider option;
        QPoint offset;
        QPainter::RenderHints hints;
        QPen pen;
        QBrush brush;
        QFont font;
        QBrush background;
        Qt::BGMode backgroundMode = Qt::TransparentMode;
        QImage under;
        QImage drawn;

        // Metrics of equal fonts made apart compare unequal; a bar draws no text, and reads at
        // most its resolution and sizes from them.
        static bool sameMetrics(const QFontMetrics& a, const QFontMetrics& b)
        {
            return a.fontDpi() == b.fontDpi() && a.height() == b.height() && a.ascent() == b.ascent() &&
                   a.descent() == b.descent() && a.leading() == b.leading() && a.averageCharWidth() == b.averageCharWidth() &&
                   a.xHeight() == b.xHeight();
        }

        bool sameAs(const Drawn& other) const
        {
            const QStyleOptionSlider& a = option;
            const QStyleOptionSlider& b = other.option;
            return style == other.style && scheme == other.scheme && offset == other.offset && hints == other.hints &&
                   a.version == b.version && a.type == b.type && a.state == b.state && a.direction == b.direction &&
                   a.rect == b.rect && sameMetrics(a.fontMetrics, b.fontMetrics) && a.palette == b.palette &&
                   a.subControls == b.subControls && a.activeSubControls == b.activeSubControls && a.orientation == b.orientation &&
                   a.minimum == b.minimum && a.maximum == b.maximum && a.tickPosition == b.tickPosition &&
                   a.tickInterval == b.tickInterval && a.upsideDown == b.upsideDown &&
                   a.sliderPosition == b.sliderPosition && a.sliderValue == b.sliderValue &&
                   a.singleStep == b.singleStep && a.pageStep == b.pageStep && a.notchTarget == b.notchTarget &&
                   a.dialWrapping == b.dialWrapping && a.keyboardModifiers == b.keyboardModifiers && pen == other.pen &&
                   brush == other.brush && font == other.font && background == other.background &&
                   backgroundMode == other.backgroundMode && under == other.under;
        }
    };

    // The bar drawn over `under` (the pixels at `onDevice`), one band at a time, each on a copy of
    // the pixels it covers.
    static QImage drawInBands(const QImage& under, const QRect& onDevice, const QStyleOptionSlider& option,
                              const QPainter& painter, const QWidget* widget)
    {
        QImage out = under;
        const QTransform device = painter.deviceTransform();
        const QRect whole = option.rect;
        for (int y = whole.top(); y <= whole.bottom(); y += rowsAtOnce) {
            const QRect band(whole.left(), y, whole.width(), std::min(rowsAtOnce, whole.bottom() + 1 - y));
            const QRect bandOnDevice = device.mapRect(band).intersected(onDevice);
            if (bandOnDevice.isEmpty())
                continue;
            const QRect inOut = bandOnDevice.translated(-onDevice.topLeft());
            QImage piece = out.copy(inOut);
            {
                QPainter inBand(&piece);
                inBand.setRenderHints(painter.renderHints());
                inBand.setPen(painter.pen());
                inBand.setBrush(painter.brush());
                inBand.setFont(painter.font());
                inBand.setBackground(painter.background());
                inBand.setBackgroundMode(painter.backgroundMode());
                inBand.setTransform(device * QTransform::fromTranslate(-bandOnDevice.left(), -bandOnDevice.top()));
                base()->drawComplexControl(CC_ScrollBar, &option, &inBand, widget);
            }
            QPainter back(&out);
            back.setCompositionMode(QPainter::CompositionMode_Source);
            back.drawImage(inOut.topLeft(), piece);
        }
        return out;
    }

    // Back where it was copied from, through the painter's own whole-pixel move.
    static void putBack(QPainter& painter, const QRect& onDevice, const QImage& drawn)
    {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(painter.deviceTransform().inverted().map(onDevice.topLeft()), drawn);
        painter.restore();
    }

    // Last drawn first.
    mutable std::vector<Drawn> drawn_;

    static QStyle* base() { return QApplication::style(); }

    // The picture a painter draws straight onto, moved by whole pixels only: anywhere else (a
    // finer picture, a scaled painter, a printer) the bar is drawn in one go.
    static QImage* drawnPixels(QPainter& painter)
    {
        QPaintEngine* engine = painter.paintEngine();
        QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
        const QTransform& device = painter.deviceTransform();
        if (!target || engine->type() != QPaintEngine::Raster || target->devType() != QInternal::Image ||
            device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
            device.dy() != std::round(device.dy()) || painter.opacity() != 1.0 ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return nullptr;
        auto* image = static_cast<QImage*>(target);
        return image->devicePixelRatio() == 1.0 ? image : nullptr;
    }
};

} // namespace

void ensureLayoutsSettleTogether()
{
    static bool installed = false;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new LayoutSettling(QCoreApplication::instance()));
}

void settleLayoutsAbove(QWidget* changed)
{
    for (QWidget* widget = changed; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        // A layout another change left pending is laid out now; one already laid out returns at once.
        if (QLayout* layout = widget->layout())
            layout->activate();
        QWidget* parent = widget->parentWidget();
        auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (area && parent == area->viewport()) {
            // The page reaches its area through the viewport, which has no layout of its own: the
            // area sizes the page on the request the page posted there.
            QCoreApplication::sendPostedEvents(parent, QEvent::LayoutRequest);
            return;
        }
    }
}

void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void keepRoomWhileHidden(QWidget* line)
{
    QSizePolicy policy = line->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    line->setSizePolicy(policy);
    line->setMinimumHeight(std::max(line->minimumHeight(), line->fontMetrics().height()));
}

void clearLayout(QBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        discardWidget(item->widget());
        if (auto* nested = qobject_cast<QBoxLayout*>(item->layout()))
            clearLayout(nested);
        delete item;
    }
}

void addCentredColumn(QBoxLayout* row, QWidget* column, int maximumWidth)
{
    column->setMaximumWidth(maximumWidth);
    // The column takes the width first; what it leaves goes to the two stretches alike.
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
}

void drawScrollBarInBands(QScrollBar* bar) { bar->setStyle(BandedScrollBarStyle::shared()); }

QScrollBar* overlayScrollBar(QScrollArea* area, const QString& name)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* own = area->verticalScrollBar();
    auto* bar = new QScrollBar(Qt::Vertical, area);
    bar->setObjectName(name);
    drawScrollBarInBands(bar);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    onThemeChange(bar, [bar] {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, Theme::Colors::background().current());
        bar->setPalette(palette);
    });
    bar->hide();
    const auto place = [area, bar] {
        const int width = bar->sizeHint().width();
        bar->setGeometry(area->width() - width - 2, 2, width, std::max(0, area->height() - 4));
        bar->raise();
    };
    QObject::connect(own, &QScrollBar::rangeChanged, bar, [own, bar, place](int minimum, int maximum) {
        bar->setRange(minimum, maximum);
        bar->setPageStep(own->pageStep());
        bar->setSingleStep(own->singleStep());
        bar->setVisible(maximum > minimum);
        place();
    });
    QObject::connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    new ResizeWatch(area, place);
    return bar;
}

namespace {

QLayout* layoutHoldingIn(QLayout* layout, const QWidget* widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return layout;
        if (QLayout* inner = layoutHoldingIn(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

} // namespace

QLayout* layoutHolding(const QWidget* widget)
{
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    return parent ? layoutHoldingIn(parent->layout(), widget) : nullptr;
}

QScrollArea* pageAround(const QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* page = qobject_cast<QScrollArea*>(up); page && page->widget() && page->widget()->isAncestorOf(widget))
            return page;
    return nullptr;
}

bool passWheelToPage(const QWidget* widget, QEvent* wheel)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* page = qobject_cast<QAbstractScrollArea*>(up)) {
            QCoreApplication::sendEvent(page->viewport(), wheel);
            return true;
        }
    return false;
}

void turnShadowsOffAbove(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(up->graphicsEffect()); shadow && shadow->isEnabled())
            shadow->setEnabled(false);
}

} // namespace sorvel
