#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"

#include "SorvelDomain/Foundation/HtmlText.h"

#include <algorithm>
#include <charconv>

namespace sorvel::OcclusionCardHTML {

namespace {

// "%.3f%%" of the value as a percentage; std::to_chars never reads the C locale, which a Qt
// program sets from the environment.
QString percent(double value)
{
    const double p = value >= 0 ? std::min(value, 1.0) * 100 : 0.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p, std::chars_format::fixed, 3);
    return QString::fromLatin1(buffer, result.ptr - buffer) + u'%';
}

bool revealed(OcclusionMode mode, bool answerShown, bool target)
{
    if (target)
        return answerShown;
    return mode == OcclusionMode::hideOneGuessOne;
}

} // namespace

QString escape(const QString& text)
{
    return text::escapedHtml(text);
}

QString render(const OcclusionFigure& figure, const std::optional<QString>& imageSource,
               const QList<OcclusionSavedMask>& masks, const QString& targetMaskId, OcclusionMode mode,
               bool answerShown)
{
    QString html = QStringLiteral(R"(<p data-occlusion="1" class="occlusion" data-mode=")");
    html += mode == OcclusionMode::hideOneGuessOne ? QStringLiteral("hide-one-guess-one")
                                                   : QStringLiteral("hide-all-guess-one");
    html += QStringLiteral(R"(" data-occlusion-target=")") + escape(targetMaskId) + QStringLiteral(R"(">)");
    html += QStringLiteral(R"(<span class="occlusion-figure"><img src=")") +
            escape(imageSource.value_or(QStringLiteral("media/images/") + figure.hash));
    html += QStringLiteral(R"(" alt=")") + escape(figure.caption.value_or(QString()));
    html += QStringLiteral(R"(" data-w=")") + QString::number(figure.width);
    html += QStringLiteral(R"(" data-h=")") + QString::number(figure.height);
    html += QStringLiteral(R"("></span>)");
    for (const OcclusionSavedMask& mask : masks) {
        const bool target = mask.id == targetMaskId;
        const QString label = escape(mask.label);
        html += QStringLiteral(R"(<span data-blank="" data-reveal=")") +
                (revealed(mode, answerShown, target) ? QStringLiteral("true") : QStringLiteral("false"));
        html += QStringLiteral(R"(" data-occlusion-mask=")") + escape(mask.id);
        html += QStringLiteral(R"(" data-answer=")") + label + u'"';
        html += QStringLiteral(R"( class="occlusion-mask)");
        if (target)
            html += QStringLiteral(" occlusion-target");
        html += QStringLiteral(R"(" style="left:)") + percent(mask.box.x) + QStringLiteral(";top:") +
                percent(mask.box.y) + QStringLiteral(";width:") + percent(mask.box.w) + QStringLiteral(";height:") +
                percent(mask.box.h);
        html += QStringLiteral(R"(">)") + label + QStringLiteral("</span>");
    }
    html += QStringLiteral("</p>");
    return html;
}

} // namespace sorvel::OcclusionCardHTML
