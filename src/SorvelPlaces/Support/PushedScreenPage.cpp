#include "SorvelPlaces/Support/PushedScreenPage.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {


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
    // The screen goes for good: what the learner typed in it and has not saved is asked about first.
    QObject::connect(button, &QAbstractButton::clicked, page, [page, back = std::move(back)] {
        LeaveQuestion::of(page)->askBeforeLeaving(back, LeaveReach::session, page);
    });
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(screen, 1);
    KeyboardConventions::escapeGoesBack(page, button);
    return page;
}

} // namespace sorvel
