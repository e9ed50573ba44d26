#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// Rewrites card HTML for one side of the card. A blank is any tag carrying `data-blank`; the card
// page shows a blank's content only when its `data-reveal` is "true". Image-occlusion masks follow
// the card's mode and its target masks instead. Pure text transformations that never raise: what
// the patterns do not recognise passes through unchanged.
namespace FlashcardBlankHTML {

struct OcclusionTargets {
    bool hideOneGuessOne = false;
    QSet<QString> targets;
    bool operator==(const OcclusionTargets&) const = default;
};

// True when "data-blank" occurs anywhere, element content included.
bool containsBlanks(const QString& html);
// The question side: blanks hidden.
QString frontHTML(const QString& html);
// The answer side: blanks shown. Safe to apply to the output of frontHTML.
QString backHTML(const QString& html);
QString revealBlanks(const QString& html, bool reveal);
// Sets (or replaces) the data-reveal attribute of one tag.
QString setReveal(const QString& tag, bool reveal);
// The first quoted value of the attribute `name` in `text`.
std::optional<QString> attributeValue(const QString& name, const QString& text);
// Nothing for a card that is not an image-occlusion card.
std::optional<OcclusionTargets> occlusionTargets(const QString& html);

} // namespace FlashcardBlankHTML

} // namespace sorvel
