#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <functional>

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
// the paints between show the page squeezed or spaced out. Here the levels above follow within
// the delivery of the first.
class LayoutSettling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::LayoutRequest: {
            QLayout* layout = widget->layout();
            if (!layout || !widget->isVisible())
                break;
            layout->activate();
            // The levels above one being carried up are delivered by that one's climb.
            if (climbing_)
                break;
            climbing_ = true;
            for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget())
                QCoreApplication::sendPostedEvents(above, QEvent::LayoutRequest);
            climbing_ = false;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool climbing_ = false;
};

} // namespace

void ensureLayoutsSettleInOneTurn()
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

void addCentredColumn(QBoxLayout* row, QWidget* column, int maximumWidth)
{
    column->setMaximumWidth(maximumWidth);
    // The column takes the width first; what it leaves goes to the two stretches alike.
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
}

QScrollBar* overlayScrollBar(QScrollArea* area, const QString& name)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* own = area->verticalScrollBar();
    auto* bar = new QScrollBar(Qt::Vertical, area);
    bar->setObjectName(name);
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

} // namespace sorvel
