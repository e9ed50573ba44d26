#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/DesignSystemTesting.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

// The windows the keyboard's tests work in.
namespace sorvel::testing {

// The page a sheet comes over: `window` shown and active, one button of it with the keyboard.
inline SorvelButton* showWithTheKeyboardOnAButton(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* below = new SorvelButton("Below", SorvelPrimaryButtonStyle{});
    column->addWidget(below);
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    below->setFocus();
    return below;
}

// An area of `window` (shown and active) holding one button, `stand`, where a landing waits.
inline std::pair<QWidget*, SorvelButton*> showAnAreaWithAStand(QWidget& window, const char* stand)
{
    auto* column = new QVBoxLayout(&window);
    auto* area = new QWidget;
    auto* inside = new QVBoxLayout(area);
    auto* button = new SorvelButton(stand, SorvelSecondaryButtonStyle{});
    inside->addWidget(button);
    column->addWidget(area);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    return {area, button};
}

// The focus ring `window` shows, if any.
inline QWidget* shownRing(const QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>("sorvel.focusRing"))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A button and how often it was pressed.
struct Counted {
    SorvelButton* button;
    int clicks = 0;
};

} // namespace sorvel::testing
