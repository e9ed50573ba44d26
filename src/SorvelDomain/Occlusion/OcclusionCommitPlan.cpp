#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace sorvel {

std::optional<OcclusionCommitPlan> OcclusionCommitPlan::of(const OcclusionReviewFigure& figure, OcclusionMode mode,
                                                           OcclusionProduct product)
{
    if (!figure.proposal)
        return std::nullopt;
    const QList<OcclusionLabel> covered = figure.coveredLabels();
    if (covered.isEmpty())
        return OcclusionCommitPlan{Kind::nothingKept, {}};
    if (product == OcclusionProduct::quiz && distinctLabelCount(covered) < 2)
        return OcclusionCommitPlan{Kind::quizNeedsTwo, {}};

    QList<OcclusionSavedMask> masks;
    QList<OcclusionGroup> groups;
    for (const OcclusionLabel& label : covered) {
        const QString text = cappedMaskText(label.text);
        if (label.pieces.size() == 1) {
            const OcclusionPiece& piece = label.pieces.first();
            masks.append({piece.id, piece.box, text, piece.source});
            continue;
        }
        for (const OcclusionPiece& piece : label.pieces) {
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
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QSet<QString> texts;
    for (const OcclusionLabel& label : labels) {
        const QString normalised = label.text.toLower().replace(separators, QStringLiteral(" ")).trimmed();
        if (!normalised.isEmpty())
            texts.insert(normalised);
    }
    return texts.size();
}

QString OcclusionCommitPlan::cappedMaskText(const QString& text)
{
    constexpr qsizetype limit = 200;
    const QString trimmed = text.trimmed();
    // Characters are grapheme clusters: a cut never splits an emoji, a flag or an accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype end = 0;
    for (qsizetype characters = 0; characters < limit; ++characters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next > limit)
            break;
        end = next;
    }
    return trimmed.left(end);
}

bool OcclusionLeaveSummary::hasUnmade() const
{
    return !unmadeFigureIds.isEmpty();
}

QString OcclusionLeaveSummary::prompt(OcclusionProduct product) const
{
    const QString figures = QString::number(unmadeFigureIds.size());
    if (product == OcclusionProduct::quiz)
        return QCoreApplication::translate("Occlusion", "Make %n questions from %1 figures before leaving?", nullptr,
                                           int(unmadeCount))
            .arg(figures);
    return QCoreApplication::translate("Occlusion", "Make %n cards from %1 figures before leaving?", nullptr,
                                       int(unmadeCount))
        .arg(figures);
}

} // namespace sorvel
