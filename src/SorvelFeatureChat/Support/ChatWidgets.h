#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QMarginsF>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

// The small pieces every chat screen is drawn with: texts in a theme font, rounded panels, rows
// that are buttons, and buttons that show a spinner while their work runs.
namespace sorvel {

class SorvelKeyedBox;
class ThemedText;

// Text shown verbatim in the theme's font of that style and weight.
ThemedText* chatText(const QString& text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                     ThemeColor color, QWidget* parent = nullptr);

// A rounded panel behind its children: a fill, an optional outline, a corner radius (a capsule for
// a negative radius). The colours are read at every paint, so they can follow a state.
class ChatPanel : public QWidget {
    Q_OBJECT
public:
    ChatPanel(std::function<std::optional<ThemeColor>()> fill, std::function<std::optional<ThemeColor>()> outline,
              qreal radius, QWidget* parent = nullptr);
    // Fixed colours.
    ChatPanel(std::optional<ThemeColor> fill, std::optional<ThemeColor> outline, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::optional<ThemeColor>()> fill_;
    std::function<std::optional<ThemeColor>()> outline_;
    qreal radius_;
};

// The look of a row drawn as one button: its content fills it over a rounded fill.
SorvelButton::LookSource chatRowLook(std::function<ThemeColor()> fill, QMarginsF padding, qreal radius = 12,
                                     qreal minimumHeight = 44, std::function<std::optional<ThemeColor>()> outline = {});

// A button of `style` whose label is a spinner (shown only while working) before its title.
SorvelButton* chatWorkingButton(const QString& title, SorvelButtonStyle style, const QString& objectName,
                                QWidget* parent = nullptr);
void setChatButtonWorking(SorvelButton* button, bool working);
void setChatButtonTitle(SorvelButton* button, const QString& title);

// The round "x" that takes something off the composer (a chip, the teaching mode, a quote).
SorvelButton* chatRemoveButton(const QString& accessibleName, const QString& objectName, QWidget* parent = nullptr);

// Turns controls on or off together, the one with the keyboard last: Qt would otherwise hand the
// keyboard along the others on their way out, and it waits (KeyboardConventions::keepKeyboardWhileOff)
// for the one the learner pressed.
void setChatControlsEnabled(const QList<std::pair<QWidget*, bool>>& controls);
// All of them off, as a decision is sent.
void turnChatControlsOff(const QList<QWidget*>& controls);

// Sets a keyed box's rows (SorvelKeyedPiece::setRows); the box stands in its layout only while it
// has rows, so an empty one adds no spacing. It is shown before its rows change, so the keyboard of
// a row that goes can pass to a new one.
template <class Records, class KeyOf, class Make, class Update>
void setChatRows(SorvelKeyedBox* box, const Records& records, KeyOf keyOf, Make make, Update update)
{
    const bool any = !std::ranges::empty(records);
    if (any)
        box->show();
    box->setRows(records, std::move(keyOf), std::move(make), std::move(update));
    box->setVisible(any);
}

// Shows the widgets of a layout just filled now rather than on the next turn of the event loop,
// so what was rebuilt can be used at once (nested layouts included). Widgets a parent not yet
// shown took are left to appear with it.
void showChatLayout(QLayout* layout);

} // namespace sorvel
