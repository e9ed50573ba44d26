#pragma once

#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"
#include "SorvelDomain/Occlusion/OcclusionLabel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace sorvel {

// What the learner is doing on the board of the open figure. Only the flow's view model keeps
// one; opening a figure starts from the default value.
struct OcclusionBoardState {
    // Clean step: clean labels the learner wants checked rather than kept as read.
    QSet<QString> asking;
    // Clean step: the label last singled out.
    std::optional<QString> peek;
    // Queue step: the label tapped on the figure, which the picked-label actions act on.
    std::optional<QString> pick;
    // The label whose answer is typed in the fix editor.
    std::optional<QString> fixTarget;
    bool fixing = false;
    // Dragging a box round a label the reader missed.
    bool drawing = false;
    // The drawn box, in fractions of the figure, waiting for its answer.
    std::optional<OcclusionBox> draft;
    // Open labels outside the queue are drawn too.
    bool showHidden = false;
    // The figure is shown enlarged on a stacked board.
    bool figureOpen = false;
    std::optional<QString> note;
    // The queue's first-use hint is still shown.
    bool swipeHint = true;

    bool operator==(const OcclusionBoardState&) const = default;
};

// The notice of a figure's last make, or of an undo that could not remove what was made, with
// what undo or retry needs. Each toast has an id of its own, so a new one never equals the last.
struct OcclusionToast {
    QUuid id;
    QString text;
    QString figureId;
    // What undo removes; after a failed undo, what is still there.
    std::optional<OcclusionSaveReceipt> receipt;
    // The earlier make the reported make replaced, and the labels it was made from.
    std::optional<OcclusionSaveReceipt> previous;
    std::optional<QList<OcclusionLabel>> previousLabels;
    // An undo failed: the toast offers Retry and has no timer.
    bool failed = false;

    bool operator==(const OcclusionToast&) const = default;
};

} // namespace sorvel
