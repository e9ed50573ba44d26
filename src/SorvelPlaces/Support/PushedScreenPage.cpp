#include "SorvelPlaces/Support/PushedScreenPage.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// Sees the key once the focused control and those between it and the page left it unused.
class EscapeGoesBack : public QObject {
public:
    EscapeGoesBack(QWidget* page, QAbstractButton* back) : QObject(page), page_(page), back_(back) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != page_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !back_ || !back_->isVisible()
            || !back_->isEnabled())
            return false;
        back_->click();
        return true;
    }

private:
    QWidget* page_;
    QPointer<QAbstractButton> back_;
};

} // namespace

void escapeGoesBack(QWidget* page, QAbstractButton* back) { page->installEventFilter(new EscapeGoesBack(page, back)); }

QWidget* pushedScreenPage(QWidget* screen, const QString& backName, const QString& place, std::function<void()> back)
{
    auto* page = new QWidget;
    page->setObjectName(screen->objectName() + QStringLiteral(".page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    // Named by where it leads: the window's own Back above it leaves the subject.
    auto* button = new SorvelButton(place, SorvelTextButtonStyle{});
    button->setSymbol(QStringLiteral("chevron.left"));
    button->setObjectName(backName);
    button->setAccessibleName(QCoreApplication::translate("Navigation", "Back to %1").arg(place));
    // The screen opens with the keyboard in it, not on the way out.
    KeyboardConventions::markNavigation(button);
    QObject::connect(button, &QAbstractButton::clicked, page, [back = std::move(back)] { back(); });
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(screen, 1);
    escapeGoesBack(page, button);
    return page;
}

} // namespace sorvel
