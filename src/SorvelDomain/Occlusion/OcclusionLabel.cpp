/*
 * Builds labels from what the detection returned and answers questions about them. Both factories
 * make a label of one piece that shares its id and text, and settle the fragment and prose flags
 * there and then from the code or the wording of the reason. inQueue and joinedNote instead read
 * lane, state and asked at the time of the call, so their answers follow later changes to the
 * label.
 */
#include "SorvelDomain/Occlusion/OcclusionLabel.h"

#include "SorvelDomain/Occlusion/OcclusionFigurePlan.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace sorvel {

namespace {

// Matches at the start only, whereas isProse accepts its phrases anywhere in the reason.
bool startsFragment(const QString& reason)
{
    return reason.trimmed().toLower().startsWith(u"incomplete annotation");
}

} // namespace

// A code, when present, decides fragment and prose alone and the reason's words are ignored.
// Without a selection there is neither code nor reason, so both flags are false.
OcclusionLabel OcclusionLabel::fromMask(const OcclusionMask& mask, Lane lane, State state)
{
    const QString text = mask.label.trimmed();
    const QString reason = mask.selection ? mask.selection->reason : QString();
    const std::optional<QString> code = mask.selection ? mask.selection->code : std::nullopt;
    // The hidden lane overrides whatever source the mask names.
    const QString source = lane == Lane::hidden ? QStringLiteral("user") : mask.source.value_or(QStringLiteral("ocr"));
    return {.id = mask.id,
            .pieces = {{mask.id, mask.box, text, source}},
            .read = text,
            .text = text,
            .lane = lane,
            .reason = reason,
            .state = state,
            .asked = false,
            .fragment = code ? *code == QStringLiteral("incomplete-annotation") : startsFragment(reason),
            .prose = isProse(code, reason),
            .joined = false};
}

// The id comes from the list index, so the third entry becomes "dropped:2" and stays unique within
// that list. Being hidden, the label is outside the queue until it is asked about.
OcclusionLabel OcclusionLabel::fromDropped(const OcclusionDroppedText& dropped, qsizetype index)
{
    const QString id = QStringLiteral("dropped:") + QString::number(index);
    const QString text = dropped.text.trimmed();
    return {.id = id,
            .pieces = {{id, dropped.box, text, QStringLiteral("user")}},
            .read = text,
            .text = text,
            .lane = Lane::hidden,
            .reason = dropped.reason,
            .state = State::open,
            .asked = false,
            .fragment = startsFragment(dropped.reason),
            .prose = isProse(std::nullopt, dropped.reason),
            .joined = false};
}

bool OcclusionLabel::isProse(const std::optional<QString>& code, const QString& reason)
{
    if (code)
        return *code == QStringLiteral("not-a-label") || *code == QStringLiteral("prose");
    return reason.contains(u"not a diagram label", Qt::CaseInsensitive) ||
           reason.contains(u"explanatory text", Qt::CaseInsensitive);
}

// Clean, hidden and drawn labels get in only through `asked`; covering a label or making it
// visible takes it out whatever its lane.
bool OcclusionLabel::inQueue() const
{
    return state == State::open && (lane == Lane::doubt || lane == Lane::unchecked || asked);
}

// The order of the tests sets the priority. A joined label reports its pieces whatever its lane,
// and a doubtful one keeps its own reason even when asked about; the asked note is left for asked
// clean, hidden or drawn labels.
QString OcclusionLabel::joinedNote() const
{
    if (joined)
        return QCoreApplication::translate("Occlusion", "Joined from %Ln pieces.", nullptr, int(pieces.size()));
    if (lane == Lane::unchecked)
        return OcclusionQueueRules::unfinishedNote();
    if (lane == Lane::doubt || !asked)
        return occlusionAskReasonExplanation(OcclusionQueueRules::askReason(reason));
    return OcclusionQueueRules::askedNote();
}

QList<QString> OcclusionLabel::pieceIds() const
{
    QList<QString> ids;
    ids.reserve(pieces.size());
    for (const OcclusionPiece& piece : pieces)
        ids.append(piece.id);
    return ids;
}

QList<OcclusionBox> OcclusionLabel::boxes() const
{
    QList<OcclusionBox> result;
    result.reserve(pieces.size());
    for (const OcclusionPiece& piece : pieces)
        result.append(piece.box);
    return result;
}

size_t qHash(const OcclusionPiece& piece, size_t seed)
{
    return qHashMulti(seed, piece.id, piece.box, piece.text, piece.source);
}

// Covers the same fields as equality, including the changeable state, text and asked, so a label
// used as a hash key must not be altered while it is stored.
size_t qHash(const OcclusionLabel& label, size_t seed)
{
    return qHashMulti(seed, label.id, label.pieces, label.read, label.text, int(label.lane), label.reason,
                      int(label.state), label.asked, label.fragment, label.prose, label.joined);
}

} // namespace sorvel
