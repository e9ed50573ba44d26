/*
 * Sorts a detection proposal into masks to cover, masks to ask about and texts left visible, and
 * supplies the wording shown for them. planFigure drives this: it reads each mask's decision,
 * derives the category of visible texts from the start of the detection's reason, and tallies them
 * as it adds them. Reasons and decisions arrive as free text, so each mapping has a fallback for
 * wording it does not know. The tally later feeds the summary sentence, while askReason and its
 * explanation describe why a label is in doubt.
 */
#include "SorvelDomain/Occlusion/OcclusionFigurePlan.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace sorvel {

// Returning a reference lets planFigure write ++visibleCounts[category]. The speck case leaves the
// switch, so a value outside the enum lands on speck too and each path returns a counter.
qint64& OcclusionVisibleCounts::operator[](OcclusionVisibleCategory category)
{
    switch (category) {
    case OcclusionVisibleCategory::note: return note;
    case OcclusionVisibleCategory::heading: return heading;
    case OcclusionVisibleCategory::text: return text;
    case OcclusionVisibleCategory::piece: return piece;
    case OcclusionVisibleCategory::speck: break;
    }
    return speck;
}

qint64 OcclusionVisibleCounts::operator[](OcclusionVisibleCategory category) const
{
    // The cast reuses the switch above; the counter is only read and returned by value, so the
    // const object does not change.
    return const_cast<OcclusionVisibleCounts&>(*this)[category];
}

qint64 OcclusionVisibleCounts::total() const
{
    return note + heading + text + piece + speck;
}

// Only categories with a count above zero are named, in the fixed order below. With text 3 and
// note 1 the items are "running text (3)" and "a note (1)", and the sentence gives the total as 4.
QString OcclusionVisibleText::summary(const OcclusionVisibleCounts& counts)
{
    QStringList items;
    const auto add = [&](qint64 count, const QString& name) {
        if (count > 0)
            items.append(name + QStringLiteral(" (") + QString::number(count) + u')');
    };
    add(counts.text, QCoreApplication::translate("Occlusion", "running text"));
    add(counts.heading, QCoreApplication::translate("Occlusion", "a heading"));
    add(counts.note, QCoreApplication::translate("Occlusion", "a note"));
    add(counts.piece, QCoreApplication::translate("Occlusion", "a label piece"));
    add(counts.speck, QCoreApplication::translate("Occlusion", "a speck"));
    if (items.isEmpty())
        return QCoreApplication::translate("Occlusion", "Nothing was read on it.");
    // The plural wording stays even for one piece; a catalogue may give other forms by %Ln.
    return QCoreApplication::translate("Occlusion", "All %Ln pieces read on it are %1.", nullptr, int(counts.total()))
        .arg(LocaleText::orList(items, QLocale()));
}

QString occlusionAskReasonExplanation(OcclusionAskReason reason)
{
    switch (reason) {
    case OcclusionAskReason::fragment:
        return QCoreApplication::translate("Occlusion", "Looks like part of a longer label.");
    case OcclusionAskReason::unsure:
        return QCoreApplication::translate("Occlusion", "The reading is unsure. Check the spelling.");
    case OcclusionAskReason::lowConfidence:
        return QCoreApplication::translate("Occlusion", "Read as a label, but the reading is doubtful.");
    // The break leads to the last return, which also serves values outside the enum.
    case OcclusionAskReason::unchecked: break;
    }
    return QCoreApplication::translate("Occlusion", "Not checked automatically.");
}

// The hash takes in the same five counters that equality compares, so equal counts hash equally. A
// new counter belongs here, in total() and in the index operator.
size_t qHash(const OcclusionVisibleCounts& counts, size_t seed)
{
    return qHashMulti(seed, counts.note, counts.heading, counts.text, counts.piece, counts.speck);
}

size_t qHash(const OcclusionVisibleText& text, size_t seed)
{
    // The category is hashed as its int value, and the box through its own qHash.
    return qHashMulti(seed, text.id, text.text, text.box, int(text.category), text.reason);
}

namespace OcclusionQueueRules {

namespace {

// An absent reason becomes an empty text, which matches no prefix and so reaches the callers'
// fallback.
QString normalisedReason(const std::optional<QString>& reason)
{
    return reason.value_or(QString()).trimmed().toLower();
}

// No value means the mask carries no selection, which planFigure treats differently from a
// decision it does not recognise.
std::optional<QString> decisionOf(const OcclusionMask& mask)
{
    if (!mask.selection)
        return std::nullopt;
    return mask.selection->decision;
}

QList<OcclusionMask> inReadingOrder(QList<OcclusionMask> masks)
{
    return readingOrder(std::move(masks), [](const OcclusionMask& mask) { return mask.box; });
}

} // namespace

// No prefix here begins another, so the order of the tests does not affect the result. " Heading
// of part B" is trimmed and lower-cased, then gives heading; an absent or unknown reason gives
// speck.
OcclusionVisibleCategory visibleCategory(const std::optional<QString>& reason)
{
    const QString text = normalisedReason(reason);
    if (text.startsWith(u"context"))
        return OcclusionVisibleCategory::note;
    if (text.startsWith(u"heading"))
        return OcclusionVisibleCategory::heading;
    if (text.startsWith(u"explanatory text"))
        return OcclusionVisibleCategory::text;
    if (text.startsWith(u"incomplete annotation") || text.startsWith(u"uncertain transcription"))
        return OcclusionVisibleCategory::piece;
    return OcclusionVisibleCategory::speck;
}

// The two reasons that visibleCategory merges into piece are told apart here as fragment and
// unsure. "Check the label" is known only here; visibleCategory turns it into speck.
OcclusionAskReason askReason(const std::optional<QString>& reason)
{
    const QString text = normalisedReason(reason);
    if (text.startsWith(u"incomplete annotation"))
        return OcclusionAskReason::fragment;
    if (text.startsWith(u"uncertain transcription"))
        return OcclusionAskReason::unsure;
    if (text.startsWith(u"check the label"))
        return OcclusionAskReason::lowConfidence;
    return OcclusionAskReason::unchecked;
}

QString askedNote()
{
    // The text is translated at the first call and kept for the life of the process, so the
    // translator has to be installed before then. The same holds for unfinishedNote.
    static const QString note = QCoreApplication::translate("Occlusion", "You asked to check this one.");
    return note;
}

QString unfinishedNote()
{
    static const QString note =
        QCoreApplication::translate("Occlusion", "Not checked: the label check did not finish on this figure.");
    return note;
}

OcclusionFigurePlan planFigure(const OcclusionProposal& proposal)
{
    OcclusionFigurePlan plan;
    const QList<OcclusionMask> reviewMasks = proposal.reviewMasks.value_or(QList<OcclusionMask>());
    // Visible texts are added only through this helper, which keeps the counts in step with the
    // list.
    const auto addVisible = [&plan](OcclusionVisibleText text) {
        ++plan.visibleCounts[text.category];
        plan.visible.append(std::move(text));
    };

    const bool incomplete = proposal.warnings && !proposal.warnings->isEmpty();
    if (incomplete) {
        plan.state = OcclusionFigurePlan::State::incomplete;
        // Decisions are ignored when the check did not finish: kept, excluded and undecided masks
        // go together into one ordered list, and the clean and question lists stay empty.
        plan.unchecked = inReadingOrder(proposal.masks + reviewMasks);
    } else {
        for (const OcclusionMask& mask : proposal.masks) {
            const std::optional<QString> decision = decisionOf(mask);
            // A mask without a decision counts as kept. One with another decision, such as
            // "review" or even "Keep", is not added to the plan by this loop.
            if (!decision || *decision == QStringLiteral("keep"))
                plan.clean.append(mask);
        }
        plan.clean = inReadingOrder(std::move(plan.clean));
        for (const OcclusionMask& mask : reviewMasks) {
            const std::optional<QString> decision = decisionOf(mask);
            // Unlike in the loop above, a missing decision matches neither branch, so an undecided
            // review mask is not added to the plan.
            if (decision == QStringLiteral("review")) {
                plan.questions.append(mask);
            } else if (decision == QStringLiteral("exclude")) {
                // A decision exists only when the mask has a selection, so the selection can be
                // read here without another check.
                const QString& reason = mask.selection->reason;
                addVisible({mask.id, mask.label, mask.box, visibleCategory(reason), reason});
            }
        }
        plan.questions = inReadingOrder(std::move(plan.questions));
        // Only masks decide the state: a figure whose masks were all excluded is "nothing" even
        // though it has visible texts.
        plan.state = plan.clean.isEmpty() && plan.questions.isEmpty() ? OcclusionFigurePlan::State::nothing
                                                                      : OcclusionFigurePlan::State::ready;
    }
    // Dropped texts are listed for unfinished figures too, after any excluded masks. They have no
    // id of their own, so the position supplies one: the first is "dropped:0".
    for (qsizetype i = 0; i < proposal.dropped.size(); ++i) {
        const OcclusionDroppedText& dropped = proposal.dropped[i];
        addVisible({QStringLiteral("dropped:") + QString::number(i), dropped.text, dropped.box,
                    visibleCategory(dropped.reason), dropped.reason});
    }
    return plan;
}

} // namespace OcclusionQueueRules

} // namespace sorvel
