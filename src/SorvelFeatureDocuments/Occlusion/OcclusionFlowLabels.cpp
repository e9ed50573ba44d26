/*
 * Turns taps, keys and text entries on the board into label decisions. The board's editing state
 * lives here, while figures and their labels are read from and changed through the owner. A
 * typical action fetches the current figure, returns quietly if its conditions fail, passes the
 * decision to the owner, closes the editing state it used and then notifies. Whether the figure's
 * clean pass is done decides what several of the actions mean.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowLabels.h"

#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QCoreApplication>

namespace sorvel {

OcclusionFlowLabels::OcclusionFlowLabels(const OcclusionFlowContext& context) : OcclusionFlowPart(context) {}

OcclusionFlowLabels::~OcclusionFlowLabels() = default;

// The change runs on a copy, so a change that leaves the board equal to what it was sends no
// notification.
void OcclusionFlowLabels::changeBoard(const std::function<void(OcclusionBoardState&)>& change)
{
    OcclusionBoardState board = board_;
    change(board);
    if (board == board_)
        return;
    board_ = std::move(board);
    notify();
}

void OcclusionFlowLabels::reset() { board_ = {}; }

void OcclusionFlowLabels::closeEditors()
{
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
}

QList<OcclusionLabel> OcclusionFlowLabels::joinPartners() const
{
    const auto figure = owner_.currentFigure();
    if (!figure || !figure->cleanDone || board_.drawing)
        return {};
    const auto current = figure->currentLabel();
    if (!current)
        return {};
    // A label picked by hand takes precedence over the suggested partners. If the figure no longer
    // has it, the answer is empty and does not fall back to the suggestions.
    if (board_.pick) {
        const auto picked = figure->label(*board_.pick);
        return picked ? QList<OcclusionLabel>{*picked} : QList<OcclusionLabel>{};
    }
    if (current->fragment)
        return OcclusionJoinRules::partners(figure->labels, *current);
    return {};
}

void OcclusionFlowLabels::tapLabel(const QString& labelId)
{
    const auto figure = owner_.currentFigure();
    if (!figure || board_.drawing)
        return;
    const auto label = figure->label(labelId);
    if (!label)
        return;
    // After the clean pass a tap picks a label to act on beside the current one; the current label
    // itself cannot be picked. During the pass a tap chooses what to ask.
    if (figure->cleanDone) {
        const auto current = figure->currentLabel();
        if (current && current->id == labelId)
            return;
        // Tapping the picked label again drops the pick.
        board_.pick = board_.pick == labelId ? std::nullopt : std::optional<QString>(labelId);
        notify();
        return;
    }
    // Labels in other lanes cannot be toggled by a tap; they are only peeked at.
    if (label->lane == OcclusionLabel::Lane::clean)
        toggleAsk(labelId);
    board_.peek = labelId;
    notify();
}

void OcclusionFlowLabels::toggleAsk(const QString& labelId)
{
    if (board_.asking.contains(labelId))
        board_.asking.remove(labelId);
    else
        board_.asking.insert(labelId);
    board_.peek = labelId;
    notify();
}

void OcclusionFlowLabels::keepCleanOf(const OcclusionReviewFigure& figure)
{
    if (figure.cleanDone)
        return;
    // The chosen set must be handed over before it is cleared. Clearing it keeps these ids out of
    // the next figure's pass.
    owner_.finishClean(figure.id, board_.asking);
    board_.asking.clear();
}

void OcclusionFlowLabels::keepClean()
{
    const auto figure = owner_.currentFigure();
    if (!figure || figure->cleanDone)
        return;
    keepCleanOf(*figure);
    notify();
}

// Does nothing while a drawing or a fix is open, so accepting cannot decide a label behind an open
// editor.
void OcclusionFlowLabels::acceptCurrent()
{
    if (board_.drawing || board_.fixing || board_.fixTarget)
        return;
    const auto figure = owner_.currentFigure();
    if (!figure)
        return;
    // The first accept only ends the clean pass; it takes another one to decide a label.
    if (!figure->cleanDone) {
        keepClean();
        return;
    }
    const auto current = figure->currentLabel();
    if (!current)
        return;
    if (current->fragment) {
        // A piece of a longer label is never covered by Return alone: the learner chooses.
        board_.note = QCoreApplication::translate("Occlusion", "This looks like part of a longer label. Press 1 to cover it as it is, J or K to join, or 2 to fix.");
        notify();
        return;
    }
    decideCurrent(OcclusionLabel::State::cover, std::nullopt);
}

void OcclusionFlowLabels::decideCurrent(OcclusionLabel::State state, const std::optional<QString>& answer)
{
    const auto figure = owner_.currentFigure();
    if (!figure || !figure->cleanDone)
        return;
    const auto current = figure->currentLabel();
    if (!current)
        return;
    owner_.decideLabel(figure->id, current->id, state, answer);
    // The fix, the pick and the note belonged to the label just decided, so they must not carry
    // over to the one that becomes current.
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
    board_.swipeHint = false;
    notify();
}

void OcclusionFlowLabels::joinCurrent(const QString& labelId)
{
    const auto figure = owner_.currentFigure();
    if (!figure)
        return;
    const auto current = figure->currentLabel();
    if (!current)
        return;
    owner_.joinLabels(figure->id, current->id, labelId);
    board_.pick.reset();
    board_.note.reset();
    notify();
}

// Moves the pick into the fix target. From then on acceptCurrent is blocked until the fix is saved
// or otherwise cleared.
void OcclusionFlowLabels::fixPicked()
{
    board_.fixTarget = board_.pick;
    board_.pick.reset();
    notify();
}

void OcclusionFlowLabels::flipPicked()
{
    if (!board_.pick)
        return;
    if (const auto figure = owner_.currentFigure())
        owner_.toggleLabel(figure->id, *board_.pick);
    // The pick is dropped even if no figure is current, so no stale id stays behind.
    board_.pick.reset();
    notify();
}

void OcclusionFlowLabels::coverPicked()
{
    if (!board_.pick)
        return;
    // No text is passed here, unlike in saveFixTarget, which hands over the text typed for the
    // label.
    if (const auto figure = owner_.currentFigure())
        owner_.coverLabel(figure->id, *board_.pick, std::nullopt);
    board_.pick.reset();
    notify();
}

void OcclusionFlowLabels::saveFixTarget(const QString& text)
{
    // Text of spaces alone is refused and the fix stays open. Accepted text is passed on
    // untrimmed.
    if (!board_.fixTarget || text.trimmed().isEmpty())
        return;
    if (const auto figure = owner_.currentFigure())
        owner_.coverLabel(figure->id, *board_.fixTarget, text);
    board_.fixTarget.reset();
    notify();
}

// Switching either way drops the unfinished draft and the pick, so drawing starts from an empty
// state.
void OcclusionFlowLabels::toggleDrawing()
{
    board_.drawing = !board_.drawing;
    board_.draft.reset();
    board_.pick.reset();
    board_.figureOpen = true;
    notify();
}

void OcclusionFlowLabels::saveDrawn(const QString& text)
{
    // A box must have been drawn and a name typed. Otherwise drawing mode and the draft are left
    // as they are.
    if (!board_.draft || text.trimmed().isEmpty())
        return;
    if (const auto figure = owner_.currentFigure())
        owner_.drawLabel(figure->id, text, *board_.draft);
    board_.drawing = false;
    board_.draft.reset();
    notify();
}

void OcclusionFlowLabels::undoBoard()
{
    const auto figure = owner_.currentFigure();
    if (!figure)
        return;
    owner_.undoLabelEdit(figure->id);
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
    // The fix target is closed too, since the label it names may be changed by the undo.
    board_.fixTarget.reset();
    notify();
}

} // namespace sorvel

#include "moc_OcclusionFlowLabels.cpp"
