#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

namespace sorvel::QuizViews {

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

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

} // namespace sorvel::QuizViews
