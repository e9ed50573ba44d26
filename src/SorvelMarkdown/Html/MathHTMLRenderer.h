#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel {

// Card HTML with every formula in running text replaced by an image element carrying the typeset
// formula as a PNG data URL, sized in points and aligned on the baseline by inline styles. Tags and
// text outside formulas pass through unchanged; code, pre, script and style contents are never
// touched. Blocking: it waits for the images, so call it off the GUI thread.
namespace MathHTMLRenderer {

// The element names whose contents are copied without looking for math.
const QSet<QString>& rawTextElements();

// `glyphColor` is the primary text colour of the light appearance: the card page inverts the
// images itself in dark appearance.
QString render(const QString& html, double fontSize, const QColor& glyphColor);
QString renderTextRun(QStringView run, const QColor& glyphColor, double fontSize);
std::optional<QString> tagName(QStringView tag);
QString decodeEntities(QStringView source);
std::optional<QString> decodeEntity(QStringView name);

} // namespace MathHTMLRenderer

} // namespace sorvel
