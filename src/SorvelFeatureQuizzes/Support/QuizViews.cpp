#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace sorvel::QuizViews {

namespace {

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
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, screen, [refresh = std::move(refresh)] { refresh(); });
    screen->addAction(action);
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
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QDialog* openSheet(QWidget* parent, const QString& objectName, const QString& title, const QSize& size,
                   const std::function<QWidget*(std::function<void()> close)>& content)
{
    // The content is made before its sheet: it reaches the sheet through this holder.
    auto holder = std::make_shared<QPointer<QDialog>>();
    QWidget* made = content([holder] {
        if (*holder)
            (*holder)->accept();
    });
    QDialog* dialog = makeSorvelSheet(parent, objectName, title, made);
    *holder = dialog;
    // Closed, the sheet hands the keyboard back to the window it came from and the control that had
    // it: without a window manager that does it, the window's shortcuts would wait for a click.
    const QPointer<QWidget> opener = parent ? parent->window() : nullptr;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (opener)
        QObject::connect(dialog, &QDialog::finished, opener, [opener, focused] {
            if (!opener || !opener->isVisible())
                return;
            opener->activateWindow();
            if (focused && focused->window() == opener && focused->isVisible())
                focused->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    dialog->resize(size);
    dialog->open();
    return dialog;
}

} // namespace sorvel::QuizViews
