/*
 * Builds the complete HTML document a card is shown in, and the small scripts that adjust that
 * document once it is loaded. pageText fills a fixed template with both appearances' colours, the
 * fonts, the root element's classes and the card's HTML, so a later change of appearance is a swap
 * of classes rather than a new page. CardPageCoordinator::update decides which of the two is
 * needed: it compares a key made of the HTML and the reduce-motion choice with the last one, and
 * answers load, applyColorScheme or none. CardHTMLView asks it first, then calls pageText for a
 * load, and runs the scripts again after each page arrives.
 */
#include "SorvelFeatureFlashcards/CardRendering/CardPage.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QColor>
#include <QStringList>
#include <utility>

namespace sorvel {

namespace {

using Theme::ColorScheme;

// The page, its marks filled in by pageText.
constexpr char16_t pageTemplate[] = uR"page(<!doctype html>
<html class="{{motion}} {{scheme}}">
  <head>
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <style>
      {{fontFaces}}
      html.sorvel-light {
        --fc-text: {{textPrimary light}};
        --fc-border: {{border light}};
        --fc-muted: {{surfaceMuted light}};
        --fc-brand-ink: {{accentText light}};
        --fc-accent-soft: {{accentTint light}};
      }
      html.sorvel-dark {
        --fc-text: {{textPrimary dark}};
        --fc-border: {{border dark}};
        --fc-muted: {{surfaceMuted dark}};
        --fc-brand-ink: {{accentText dark}};
        --fc-accent-soft: {{accentTint dark}};
      }
      html, body {
        margin: 0;
        min-height: 100%;
        background: transparent;
        color: var(--fc-text);
        font-family: "Manrope", -apple-system, BlinkMacSystemFont, system-ui, sans-serif;
        font-size: 20.0px;
        line-height: 1.55;
      }
      body {
        padding: 20.0px;
        overflow-wrap: anywhere;
      }
      body, p, li, blockquote, td, th {
        font-size: 1rem;
        line-height: 1.55;
      }
      h1 { font-size: 1.55rem; line-height: 1.2; margin: 0 0 0.9rem; }
      h2 { font-size: 1.35rem; line-height: 1.25; margin: 0 0 0.8rem; }
      h3 { font-size: 1.18rem; line-height: 1.3; margin: 0 0 0.7rem; }
      p, ul, ol, blockquote, pre, table { margin-top: 0; margin-bottom: 1rem; }
      * { box-sizing: border-box; max-width: 100%; }
      img, video { max-width: 100%; height: auto; border-radius: 10.0px; }
      table { border-collapse: collapse; width: 100%; }
      td, th { border: 1px solid var(--fc-border); padding: 0.5rem; }
      code, pre {
        font-family: "JetBrains Mono", ui-monospace, SFMono-Regular, Menlo, Consolas, monospace;
        font-size: 0.92rem;
        background: var(--fc-muted);
        border-radius: 10.0px;
      }
      code { padding: 0.08rem 0.25rem; }
      pre { padding: 0.75rem; overflow-x: auto; }
      a { color: var(--fc-brand-ink); }
      img.sorvel-math { filter: none; }
      html.sorvel-dark img.sorvel-math { filter: invert(1); }
      .fc-review-section {
        margin-top: 1.5rem;
        padding-top: 1.25rem;
        border-top: 1px solid var(--fc-border);
        animation: fcReveal 0.32s ease-out both;
      }
      @keyframes fcReveal {
        from { opacity: 0; transform: translateY(6px); }
        to { opacity: 1; transform: none; }
      }
      @media (prefers-reduced-motion: reduce) {
        .fc-review-section { animation: none !important; }
      }
      html.fc-no-motion .fc-review-section { animation: none !important; }
      .fc-review-section__label {
        margin-bottom: 0.75rem;
        color: var(--fc-brand-ink);
        font-size: 0.68rem;
        font-weight: 800;
        letter-spacing: 0.08em;
        text-transform: uppercase;
      }
      .fc-review-section__content > :last-child {
        margin-bottom: 0;
      }
      [data-blank] {
        position: relative;
        box-decoration-break: clone;
        -webkit-box-decoration-break: clone;
        border-radius: 0.2rem;
        padding: 0 0.06em;
        text-decoration: none;
      }
      [data-blank]:not([data-reveal="true"]) {
        color: transparent !important;
        -webkit-text-fill-color: transparent !important;
        text-shadow: none !important;
        background-image: linear-gradient(var(--fc-text), var(--fc-text));
        background-size: 100% 1px;
        background-position: 0 100%;
        background-repeat: no-repeat;
      }
      [data-blank][data-reveal="true"] {
        color: inherit !important;
        -webkit-text-fill-color: inherit !important;
        background-image:
          linear-gradient(var(--fc-text), var(--fc-text)),
          linear-gradient(to top, var(--fc-accent-soft) 0%, var(--fc-accent-soft) 100%);
        background-size: 100% 1px, 100% 100%;
        background-position: 0 100%, 0 0;
        background-repeat: no-repeat;
      }
      .occlusion { position: relative; display: block; line-height: 0; margin: 0.5rem auto; width: fit-content; max-width: 100%; }
      .occlusion .occlusion-figure { display: block; line-height: 0; }
      .occlusion .occlusion-figure img { display: block; width: auto; max-width: 100%; height: auto; max-height: calc(100vh - 3.2rem); margin: 0; }
      html.fc-grows { overflow: hidden; }
      html.fc-grows .occlusion .occlusion-figure img { max-height: none; }
      .occlusion [data-blank].occlusion-mask {
        position: absolute; display: block; box-sizing: border-box; margin: 0; padding: 0;
        font-size: 0; line-height: 0; color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important;
        background: {{maskFill solid}} !important; background-image: none !important; -webkit-backdrop-filter: blur(12px) saturate(0.5); backdrop-filter: blur(12px) saturate(0.5);
        border: 1px solid {{maskStroke}}; border-radius: 4px; box-shadow: inset 0 1px 0 {{markerText 0.7}};
      }
      .occlusion [data-blank].occlusion-mask.occlusion-target { border: 2px solid {{marker}}; box-shadow: 0 0 0 3px {{marker 0.18}}, inset 0 1px 0 {{markerText 0.7}}; }
      .occlusion [data-blank].occlusion-mask[data-reveal="true"] { background: transparent !important; -webkit-backdrop-filter: none; backdrop-filter: none; border-color: transparent; box-shadow: none; }
      .occlusion [data-blank].occlusion-mask.occlusion-target[data-reveal="true"] { background: {{marker 0.1}} !important; border: 2px solid {{marker}}; }
      .occlusion [data-blank].occlusion-mask.occlusion-target::before {
        content: "?"; position: absolute; right: -8px; top: 50%; transform: translateY(-50%); width: 16px; height: 16px; border-radius: 50%;
        background: {{marker}}; color: {{markerText}} !important; -webkit-text-fill-color: {{markerText}} !important; font: 600 11.0px/16px Manrope, sans-serif; text-align: center;
      }
      .occlusion [data-blank].occlusion-mask.occlusion-target[data-reveal="true"]::before { content: "\2713"; }
      .occlusion [data-blank].occlusion-mask.occlusion-target[data-reveal="true"]::after {
        content: attr(data-answer); position: absolute; left: 0; top: calc(100% + 4px); width: max-content; max-width: 320px; padding: 0 6px; border-radius: 4px; z-index: 1;
        background: {{marker}}; color: {{markerText}} !important; -webkit-text-fill-color: {{markerText}} !important; font: 600 12.0px/18px Manrope, sans-serif; white-space: nowrap; overflow: hidden; text-overflow: ellipsis;
      }
      html.sorvel-dark body :where(p, span, li, h1, h2, h3, h4, h5, h6, strong, em, td, th, blockquote, code, pre) {
        color: inherit !important;
      }
      html.sorvel-dark [data-blank]:not([data-reveal="true"]) {
        background-color: var(--fc-accent-soft);
        background-image: linear-gradient(var(--fc-brand-ink), var(--fc-brand-ink));
        background-size: 100% 2px;
      }
      html.sorvel-dark [data-blank][data-reveal="true"] {
        background-image:
          linear-gradient(var(--fc-brand-ink), var(--fc-brand-ink)),
          linear-gradient(to top, var(--fc-accent-soft) 0%, var(--fc-accent-soft) 100%);
      }
    </style>
  </head>
  <body>{{card}}</body>
</html>)page";

// The scheme is named by the caller rather than taken from the one in force, which lets one page
// carry the light and the dark value of the same token side by side.
QString color(const ThemeColor& token, ColorScheme scheme)
{
    return Theme::WebPalette::rgba(token, scheme);
}

// The token's colour with nothing showing through.
QString solid(const ThemeColor& token, ColorScheme scheme)
{
    // The opacity in these components is left out on the next line: QColor::fromRgbF without a
    // fourth argument makes an opaque colour.
    const ThemeColor::Components c = Theme::Colors::resolvedComponents(token, scheme);
    // rgb() puts 0xFF in the top byte, and the mask cuts it off so that a plain RRGGBB value is
    // left. Components 1, 0, 0 with opacity 0.6 give 0xFFFF0000, then 0xFF0000.
    return color(ThemeColor::fromHex(QColor::fromRgbF(c.red, c.green, c.blue).rgb() & 0xFFFFFF), scheme);
}

// The root element's classes before its appearance's.
QString leadingClasses(bool reduceMotion, bool growsWithView)
{
    // With both flags set the result is "fc-no-motion fc-grows". With neither it is empty, and the
    // class attribute then starts with the template's space before the scheme, which HTML ignores.
    QStringList classes;
    if (reduceMotion)
        classes << QStringLiteral("fc-no-motion");
    if (growsWithView)
        classes << QStringLiteral("fc-grows");
    return classes.join(u' ');
}

} // namespace

// Names what a loaded page depends on, for update to compare. The appearance and growing with the
// view are left out on purpose of the key's use: both can be changed by script on a page already
// loaded, while the reduce-motion class is written by pageText alone and so needs a new page.
QString CardPage::loadKey(const QString& html, bool reduceMotion)
{
    // The HTML comes last, so a bar inside it cannot be mistaken for a separator: "a|b" with
    // reduced motion gives "20|1|a|b".
    return QStringLiteral("20|") + (reduceMotion ? u'1' : u'0') + u'|' + html;
}

// Each mark is looked up by its whole text, braces included, so "{{marker}}" and "{{marker 0.1}}"
// do not clash and the order of the table does not matter. The body goes in as HTML, exactly as
// given; formulas must already be typeset in it.
QString CardPage::pageText(const QString& body, bool reduceMotion, ColorScheme scheme, bool growsWithView)
{
    namespace C = Theme::Colors;
    namespace A = Theme::Annotations;
    const ColorScheme light = ColorScheme::light;
    const ColorScheme dark = ColorScheme::dark;
    // The masks keep their light colours in both appearances.
    const std::pair<QStringView, QString> marks[] = {
        {u"{{motion}}", leadingClasses(reduceMotion, growsWithView)},
        {u"{{scheme}}", scheme == dark ? QStringLiteral("sorvel-dark") : QStringLiteral("sorvel-light")},
        {u"{{fontFaces}}", Theme::Typography::webFontFaceCSS()},
        {u"{{textPrimary light}}", color(C::textPrimary(), light)},
        {u"{{border light}}", color(C::border(), light)},
        {u"{{surfaceMuted light}}", color(C::surfaceMuted(), light)},
        {u"{{accentText light}}", color(C::accentText(), light)},
        {u"{{accentTint light}}", color(C::accentTint(), light)},
        {u"{{textPrimary dark}}", color(C::textPrimary(), dark)},
        {u"{{border dark}}", color(C::border(), dark)},
        {u"{{surfaceMuted dark}}", color(C::surfaceMuted(), dark)},
        {u"{{accentText dark}}", color(C::accentText(), dark)},
        {u"{{accentTint dark}}", color(C::accentTint(), dark)},
        // A mask hides its label by its fill alone: an engine drawing without the GPU skips the
        // backdrop blur, and the label would read through a translucent fill.
        {u"{{maskFill solid}}", solid(A::maskFill(), light)},
        {u"{{maskStroke}}", color(A::maskStroke(), light)},
        {u"{{markerText 0.7}}", color(A::markerText().opacity(0.7), light)},
        {u"{{marker 0.18}}", color(A::marker().opacity(0.18), light)},
        {u"{{marker 0.1}}", color(A::marker().opacity(0.1), light)},
        {u"{{markerText}}", color(A::markerText(), light)},
        {u"{{marker}}", color(A::marker(), light)},
    };
    // One pass over the template, so a mark's text (the card above all) is never read as a mark.
    const QStringView source(pageTemplate);
    QString page;
    // An estimate that covers the large pieces, the card and the font rules, to spare repeated
    // copying; the string still grows if the colours need more.
    page.reserve(source.size() + body.size() + Theme::Typography::webFontFaceCSS().size());
    qsizetype at = 0;
    while (at < source.size()) {
        const qsizetype open = source.indexOf(u"{{", at);
        // No mark is left; the rest of the template is added after the loop.
        if (open < 0)
            break;
        page += source.sliced(at, open - at);
        // Two characters past the start of the closing braces, so the mark includes them. Each
        // opening pair in the template must have its closing pair: without one, indexOf gives -1,
        // close becomes 1 and the slice below gets a negative length. For the same reason the
        // template's CSS must not hold two opening braces side by side.
        const qsizetype close = source.indexOf(u"}}", open) + 2;
        const QStringView mark = source.sliced(open, close - open);
        if (mark == u"{{card}}") {
            page += body;
        } else {
            // A mark in the template without an entry in the table adds nothing and vanishes from
            // the page, leaving for instance a CSS property without a value. A new mark therefore
            // needs its entry here.
            for (const auto& [name, text] : marks) {
                if (mark == name) {
                    page += text;
                    break;
                }
            }
        }
        // Continues behind the mark in the template, not in the text put in its place.
        at = close;
    }
    page += source.sliced(at);
    return page;
}

// Leaves exactly one of the two appearance classes on the root element, which the page's colour
// variables rely on, as they are defined under those classes. The other root classes stay. Running
// it twice changes nothing, so it can be repeated after a load whose scheme changed meanwhile.
QString CardPage::appearanceScript(ColorScheme scheme)
{
    const QString dark = scheme == ColorScheme::dark ? QStringLiteral("true") : QStringLiteral("false");
    // arg fills both places of %1. For dark this reads toggle('sorvel-dark', true) and
    // toggle('sorvel-light', !true); the second argument sets or removes the class outright
    // instead of flipping it.
    return QStringLiteral("document.documentElement.classList.toggle('sorvel-dark', %1); "
                          "document.documentElement.classList.toggle('sorvel-light', !%1);")
        .arg(dark);
}

// Brings the first asked mask of an occlusion figure into view, and again whenever the window
// changes size, since the figure's height may depend on the view's. Does nothing on a page without
// such a mask. Each run adds another resize listener, so it belongs once to each loaded page, as
// pageFinished runs it.
QString CardPage::askedLabelScript()
{
    // 'nearest' scrolls no further than needed, and not at all when the mask is already in view.
    // The 24px margin leaves room for the answer of a revealed mask, which starts 4px below it and
    // is 18px high.
    return QStringLiteral("(function () {"
                          " var asked = document.querySelector('.occlusion .occlusion-target');"
                          " if (!asked) return;"
                          " asked.style.scrollMargin = '24px';"
                          " var show = function () { asked.scrollIntoView({block: 'nearest', inline: 'nearest'}); };"
                          " show(); window.addEventListener('resize', show);"
                          "})();");
}

// Sets an inline style that pageText does not write, so it has to be run again after every load
// when scrolling is off.
QString CardPage::overflowScript(bool scrolls)
{
    // An empty value removes the inline style and hands the choice back to the stylesheet, where a
    // page with fc-grows still hides its overflow.
    return QStringLiteral("document.documentElement.style.overflow = '%1';").arg(scrolls ? QString() : QStringLiteral("hidden"));
}

// The class lifts the figure's height limit of 100vh less 3.2rem. At the page's 20px root font
// size that is 64px, so a 600px view would hold a picture to 536px. pageText writes the same class
// at load; the script serves a change made afterwards.
QString CardPage::growsWithViewScript(bool grows)
{
    return QStringLiteral("document.documentElement.classList.toggle('fc-grows', %1);")
        .arg(grows ? QStringLiteral("true") : QStringLiteral("false"));
}

// Remembers its input, so a caller must carry out the action it gets: asking again with the same
// values answers none. Same HTML going from light to dark gives applyColorScheme; new HTML
// together with a new scheme gives load alone, because the page is built in the stored scheme.
CardPageCoordinator::Action CardPageCoordinator::update(const QString& html, bool reduceMotion, Theme::ColorScheme scheme)
{
    // Compared before the next line overwrites the stored scheme.
    const bool unchanged = colorScheme_ == scheme;
    // Stored on every path, load included: the view reads colorScheme() later, when typesetting is
    // done and the page is built.
    colorScheme_ = scheme;
    const QString key = CardPage::loadKey(html, reduceMotion);
    if (lastLoadedKey_ == key)
        return unchanged ? Action::none : Action::applyColorScheme;
    // Recorded when the load is asked for, not when the page arrives, so a repeated call during
    // typesetting or loading does not start the same page again.
    lastLoadedKey_ = key;
    return Action::load;
}

} // namespace sorvel
