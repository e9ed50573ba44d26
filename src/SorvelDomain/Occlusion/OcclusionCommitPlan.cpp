/*
 * Turns a reviewed figure into the request that makes its cards or quiz, and words the question
 * asked when the learner leaves with covers not yet made. OcclusionCommitPlan::of checks first
 * whether there is something to send, then flattens each covered label into masks, adding a group
 * where a label has several pieces. Label texts go through two separate forms: a capped one that
 * is sent, and a normalised one used only for counting different answers. The leave summary works
 * on figures and counts gathered beforehand and only picks wording from them.
 */
#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace sorvel {

// The checks run from least to most specific: no proposal gives no plan, no covered labels gives
// nothingKept, and only then is the quiz rule tried. An empty quiz figure therefore reports
// nothingKept, not quizNeedsTwo.
std::optional<OcclusionCommitPlan> OcclusionCommitPlan::of(const OcclusionReviewFigure& figure, OcclusionMode mode,
                                                           OcclusionProduct product)
{
    if (!figure.proposal)
        return std::nullopt;
    const QList<OcclusionLabel> covered = figure.coveredLabels();
    if (covered.isEmpty())
        return OcclusionCommitPlan{Kind::nothingKept, {}};
    // Labels are compared by normalised text, so a quiz on "Left Atrium" and "left-atrium" counts
    // one answer and is refused. Flashcards skip this check.
    if (product == OcclusionProduct::quiz && distinctLabelCount(covered) < 2)
        return OcclusionCommitPlan{Kind::quizNeedsTwo, {}};

    QList<OcclusionSavedMask> masks;
    QList<OcclusionGroup> groups;
    for (const OcclusionLabel& label : covered) {
        const QString text = cappedMaskText(label.text);
        // A label of one piece sends the label's text, not the piece's own, and needs no group.
        if (label.pieces.size() == 1) {
            const OcclusionPiece& piece = label.pieces.first();
            masks.append({piece.id, piece.box, text, piece.source});
            continue;
        }
        for (const OcclusionPiece& piece : label.pieces) {
            // A piece without text of its own borrows the whole label's text, so its mask is blank
            // only when the label is blank too.
            const QString own = cappedMaskText(piece.text);
            masks.append({piece.id, piece.box, own.isEmpty() ? text : own, piece.source});
        }
        groups.append({QStringLiteral("g-") + label.id, label.pieceIds(), text});
    }
    OcclusionCreateRequest request{figure.proposal->figure, std::move(masks), mode, std::nullopt};
    if (!groups.isEmpty())
        request.groups = std::move(groups);
    return OcclusionCommitPlan{Kind::send, std::move(request)};
}

qsizetype OcclusionCommitPlan::distinctLabelCount(const QList<OcclusionLabel>& labels)
{
    // A run of other characters becomes one space, so "A - B" and "a b" both end as "a b".
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QSet<QString> texts;
    for (const OcclusionLabel& label : labels) {
        const QString normalised = label.text.toLower().replace(separators, QStringLiteral(" ")).trimmed();
        // A text of punctuation alone normalises to nothing and does not count as an answer.
        if (!normalised.isEmpty())
            texts.insert(normalised);
    }
    return texts.size();
}

// Trimming comes first, so surrounding blanks do not use up the 200 units.
QString OcclusionCommitPlan::cappedMaskText(const QString& text)
{
    // At most 200 characters and 200 UTF-16 units; a cut never splits an emoji, a flag or an
    // accent. Within 200 units there are never more than 200 characters.
    return text::prefixGraphemesWithinUtf16(text.trimmed(), 200);
}

bool OcclusionLeaveSummary::hasUnmade() const
{
    return !unmadeFigureIds.isEmpty();
}

QString OcclusionLeaveSummary::prompt(OcclusionProduct product) const
{
    // Each count picks its own plural; without a translation English says "1 card", "1 figure".
    const auto counted = [](const char* one, const char* other, qint64 count) {
        // The translation call takes an int, so a negative count becomes 0 and a huge one stops at
        // the int maximum. Only exactly 1 picks the singular; 0 reads "0 cards".
        const int n = int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
        return QCoreApplication::translate("Occlusion", n == 1 ? one : other, nullptr, n);
    };
    const QString made = product == OcclusionProduct::quiz ? counted("%Ln question", "%Ln questions", unmadeCount)
                                                           : counted("%Ln card", "%Ln cards", unmadeCount);
    // Both values go into one arg call, which fills %1 and %2 in a single pass. With 3 unmade
    // figures of which 2 are updates, the wording is "Make".
    return QCoreApplication::translate("Occlusion", updatesOnly() ? "Update %1 from %2 before leaving?"
                                                                   : "Make %1 from %2 before leaving?")
        .arg(made, counted("%Ln figure", "%Ln figures", unmadeFigureIds.size()));
}

QString OcclusionLeaveSummary::message(OcclusionProduct product) const
{
    const bool quiz = product == OcclusionProduct::quiz;
    // This is false when no figure is unmade, so a summary holding only unmakeable figures gets
    // the "not cards yet" or "not questions yet" text below.
    if (updatesOnly())
        return quiz ? QCoreApplication::translate("Occlusion", "Leaving keeps the questions as they were last made and loses these changes.")
                    : QCoreApplication::translate("Occlusion", "Leaving keeps the cards as they were last made and loses these changes.");
    return quiz ? QCoreApplication::translate("Occlusion", "These covers are not questions yet. Leaving without making them loses them.")
                : QCoreApplication::translate("Occlusion", "These covers are not cards yet. Leaving without making them loses them.");
}

} // namespace sorvel
