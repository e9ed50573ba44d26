#pragma once

#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QString>
#include <optional>

namespace sorvel {

// The card page: one piece of card HTML (a side, or a whole review page with its sections) inside
// a fixed page whose style sheet takes the design system's colours and fonts, with cloze blanks,
// occlusion masks, math images and review sections styled for both appearances.
namespace CardPage {

// The page's base text size in points; the page is the same for every text size.
inline constexpr double baseFontSize = 20.0;

// What a page load is known by: the base size, the reduce-motion choice and the HTML.
QString loadKey(const QString& html, bool reduceMotion);
// The whole page around `body` (card HTML whose math is already rendered). A figure is as tall as
// the page's window allows, so that a card of a given height shows it whole; on a page that grows
// with its view (`growsWithView`), it is as wide as the card instead: held to the window's height,
// it would keep the height the view had before its page came.
QString pageText(const QString& body, bool reduceMotion, Theme::ColorScheme scheme, bool growsWithView = false);
// Swaps the page's appearance classes without reloading it.
QString appearanceScript(Theme::ColorScheme scheme);
// Brings a figure's asked label into view, now and whenever the page's window is resized: a
// figure as wide as the card may be taller than it. A label already in view leaves the page be.
QString askedLabelScript();
// Gives the page its own scroll bar back, or takes it away (the page can still be brought to its
// asked label).
QString overflowScript(bool scrolls);
// Lays the page out as one that grows with its view, or as one of a given height (see pageText).
QString growsWithViewScript(bool grows);

} // namespace CardPage

// Decides, for each update of a card view, whether its page loads again: only a new HTML or a new
// reduce-motion choice loads; a new appearance alone swaps the page's classes by script.
class CardPageCoordinator {
public:
    enum class Action { none, applyColorScheme, load };

    Action update(const QString& html, bool reduceMotion, Theme::ColorScheme scheme);

    const std::optional<QString>& lastLoadedKey() const { return lastLoadedKey_; }
    Theme::ColorScheme colorScheme() const { return colorScheme_; }

private:
    std::optional<QString> lastLoadedKey_;
    Theme::ColorScheme colorScheme_ = Theme::ColorScheme::light;
};

} // namespace sorvel
