/*
 * Supplies the quiz screens with translated text, labels, stacks, panels, rows, scroll areas and a
 * refresh action. The functions that make a widget return it without a parent, so it belongs to
 * the caller until a layout or another widget takes it.
 */
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace sorvel::QuizViews {

namespace {

// Asks `fill_` for its current colour at each paint, so a repaint is enough to pick up a changed
// one. The content is inset by the padding but not clipped to the rounded corners.
class FilledPanel : public QWidget {
public:
    FilledPanel(QWidget* content, ThemeColor fill, qreal radius, int padding)
        : fill_(std::move(fill)), radius_(radius)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(shape, fill_.current());
    }

private:
    ThemeColor fill_;
    qreal radius_;
};

} // namespace

// `key` goes in as Qt's disambiguation argument, and Qt returns `source` itself when it finds no
// translation.
QString text(const char* source, const char* key) { return QCoreApplication::translate("Quizzes", source, key); }

ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight)
{
    return new ThemedText(
        text, [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); },
        color);
}

void addRefreshAction(QWidget* screen, const QString& name, std::function<void()> refresh)
{
    auto* action = new QAction(text("Refresh"), screen);
    action->setObjectName(name);
    action->setShortcut(QKeySequence::Refresh);
    // Limits the key to when the screen or one of its children has focus, so two screens in one
    // window do not compete for it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Called without a check, so `refresh` must not be empty.
    QObject::connect(action, &QAction::triggered, screen, [refresh = std::move(refresh)] { refresh(); });
    screen->addAction(action);
    // This policy lists all the screen's actions in its context menu, so an action added later
    // shows up there as well.
    screen->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget* stack(int spacing)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// The cast is unchecked, so the widget's layout must be a QVBoxLayout, as it is for widgets from
// stack().
QVBoxLayout* stackOf(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

SorvelButton* pressedRow(QWidget* content)
{
    auto* row = new SorvelButton(QString(), [](const SorvelButton& button) {
        ButtonLook look = buttonLook(SorvelPressedRowButtonStyle{}, button);
        look.fullWidth = true;
        return look;
    });
    row->setContent(content);
    return row;
}

QWidget* filledPanel(QWidget* content, const ThemeColor& fill, qreal radius, int padding)
{
    return new FilledPanel(content, fill, radius, padding);
}

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Content whose minimum width exceeds the viewport is cut off at the side, with no bar to
    // reach it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

} // namespace sorvel::QuizViews
