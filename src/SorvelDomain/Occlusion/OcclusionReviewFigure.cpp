/*
 * Keeps the review state of one figure, from the detection's proposal to the decision whether
 * cards need making. applyProposal or restoreLabels fills `labels`, and the list queries,
 * currentLabel and needsMake all read from it. The queries return copies, so changing a result
 * does not change the figure. `edited` is a stored comparison with the labels of the last make, so
 * updateEdited has to run after labels change and before needsMake is asked.
 */
#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"

#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// A label is placed by its first piece alone; without pieces it gets the zero box and sorts to row
// 0.
OcclusionBox firstBox(const OcclusionLabel& label)
{
    return label.pieces.isEmpty() ? OcclusionBox{} : label.pieces.first().box;
}

template <class Keep>
QList<OcclusionLabel> labelsWhere(const QList<OcclusionLabel>& labels, Keep keep)
{
    QList<OcclusionLabel> result;
    for (const OcclusionLabel& label : labels)
        if (keep(label))
            result.append(label);
    return result;
}

} // namespace

OcclusionReviewFigure OcclusionReviewFigure::make(QString id, QString title, qint64 pageIndex, OcclusionRegionPt regionPt,
                                                  std::optional<OcclusionPageSize> pagePt)
{
    OcclusionReviewFigure figure;
    figure.id = std::move(id);
    figure.title = std::move(title);
    figure.pageIndex = pageIndex;
    figure.regionPt = regionPt;
    figure.pagePt = pagePt;
    return figure;
}

// Replaces the whole label list and sets the phase from the plan. currentId is left as it was;
// currentLabel copes with an id that no longer matches.
void OcclusionReviewFigure::applyProposal(const OcclusionProposal& taken)
{
    using Lane = OcclusionLabel::Lane;
    using State = OcclusionLabel::State;
    const OcclusionFigurePlan plan = OcclusionQueueRules::planFigure(taken);
    proposal = taken;
    visibleCounts = plan.visibleCounts;
    phase = Phase::of(plan.state == OcclusionFigurePlan::State::nothing ? Phase::Kind::dropped : Phase::Kind::review);
    incomplete = plan.state == OcclusionFigurePlan::State::incomplete;

    const QList<OcclusionMask> reviewMasks = taken.reviewMasks.value_or(QList<OcclusionMask>());
    QList<OcclusionLabel> built;
    // An incomplete result gives its decisions no weight: every mask becomes an open, unchecked
    // label, so none is covered before someone has looked at it.
    if (incomplete) {
        for (const OcclusionMask& mask : taken.masks + reviewMasks)
            built.append(OcclusionLabel::fromMask(mask, Lane::unchecked, State::open));
    } else {
        // Here a mask without a selection counts as kept, while a review mask without one is
        // skipped below. A mask in this list with any other decision gets no label.
        for (const OcclusionMask& mask : taken.masks)
            if (!mask.selection || mask.selection->decision == QStringLiteral("keep"))
                built.append(OcclusionLabel::fromMask(mask, Lane::clean, State::cover));
        for (const OcclusionMask& mask : reviewMasks) {
            if (!mask.selection)
                continue;
            if (mask.selection->decision == QStringLiteral("review"))
                built.append(OcclusionLabel::fromMask(mask, Lane::doubt, State::open));
            else if (mask.selection->decision == QStringLiteral("exclude"))
                built.append(OcclusionLabel::fromMask(mask, Lane::hidden, State::open));
        }
    }
    // Runs for complete and incomplete results alike. The index becomes part of the label's id.
    for (qsizetype i = 0; i < taken.dropped.size(); ++i)
        built.append(OcclusionLabel::fromDropped(taken.dropped[i], i));
    // On equal reading keys the build order stands: masks, then review masks, then dropped texts.
    labels = OcclusionQueueRules::readingOrder(std::move(built), firstBox);
    // With no clean labels there is nothing to confirm, so the step counts as done at once;
    // otherwise needsMake stays false until cleanDone is set.
    cleanDone = std::none_of(labels.begin(), labels.end(), [](const OcclusionLabel& l) { return l.lane == Lane::clean; });
}

// The labels are taken as given, without sorting. updateEdited comes last because it compares the
// labels just set.
void OcclusionReviewFigure::restoreLabels(QList<OcclusionLabel> restored, bool restoredCleanDone,
                                          std::optional<QString> restoredCurrentId)
{
    labels = std::move(restored);
    cleanDone = restoredCleanDone;
    currentId = std::move(restoredCurrentId);
    updateEdited();
}

void OcclusionReviewFigure::updateEdited()
{
    // Before the first make nothing counts as edited. If a make exists but its labels are not
    // known, the figure counts as edited. The comparison covers order and every field, so even a
    // changed `asked` flag counts.
    edited = made.has_value() && (!madeLabels || labels != *madeLabels);
}

qint64 OcclusionReviewFigure::pageNumber() const
{
    // The largest index is returned unchanged, since adding one would overflow.
    return pageIndex < std::numeric_limits<qint64>::max() ? pageIndex + 1 : pageIndex;
}

bool OcclusionReviewFigure::hasUnhiddenLabels() const
{
    return std::any_of(labels.begin(), labels.end(),
                       [](const OcclusionLabel& l) { return l.lane != OcclusionLabel::Lane::hidden; });
}

QList<OcclusionLabel> OcclusionReviewFigure::coveredLabels() const
{
    return labelsWhere(labels, [](const OcclusionLabel& l) { return l.state == OcclusionLabel::State::cover; });
}

QList<OcclusionLabel> OcclusionReviewFigure::queueLabels() const
{
    return labelsWhere(labels, [](const OcclusionLabel& l) { return l.inQueue(); });
}

QList<OcclusionLabel> OcclusionReviewFigure::cleanLabels() const
{
    return labelsWhere(labels, [](const OcclusionLabel& l) { return l.lane == OcclusionLabel::Lane::clean; });
}

// The label named by currentId wins only while it is still in the queue; otherwise the first
// queued label is taken. With a, b, c queued and currentId b the result is b; once b is covered it
// is a.
std::optional<OcclusionLabel> OcclusionReviewFigure::currentLabel() const
{
    const OcclusionLabel* first = nullptr;
    for (const OcclusionLabel& l : labels) {
        if (!l.inQueue())
            continue;
        if (currentId && l.id == *currentId)
            return l;
        // Only remembered, not returned, because the label named by currentId may come later in
        // the list.
        if (!first)
            first = &l;
    }
    return first ? std::optional<OcclusionLabel>(*first) : std::nullopt;
}

std::optional<OcclusionLabel> OcclusionReviewFigure::label(const QString& labelId) const
{
    for (const OcclusionLabel& l : labels)
        if (l.id == labelId)
            return l;
    return std::nullopt;
}

bool OcclusionReviewFigure::isOpen() const
{
    switch (phase.kind) {
    case Phase::Kind::queued:
    case Phase::Kind::reading:
    case Phase::Kind::splitChoice:
        return true;
    case Phase::Kind::review:
        // A figure in review with nothing but hidden labels offers nothing to check and does not
        // count as open.
        return hasUnhiddenLabels();
    case Phase::Kind::dropped:
    case Phase::Kind::unread:
    case Phase::Kind::stopped:
    case Phase::Kind::replaced:
        break;
    }
    return false;
}

// The clean labels must be confirmed and at least one label covered. After a make it turns true
// again only when the labels differ from those made.
bool OcclusionReviewFigure::needsMake() const
{
    const bool anyCovered = std::any_of(labels.begin(), labels.end(),
                                        [](const OcclusionLabel& l) { return l.state == OcclusionLabel::State::cover; });
    return cleanDone && anyCovered && (!made || edited);
}

} // namespace sorvel
