#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// The whole state of one image-occlusion review: the picked figures, where the learner stands,
// the undo history of label edits and the counter of made label ids. A plain value with no I/O;
// the flow replaces its copy after every operation. An id that names no figure is never an error.
class OcclusionReviewSession {
public:
    // Where the review stands.
    struct Position {
        enum class Kind { wait, split, board, done };
        Kind kind = Kind::done;
        // The figure to show; empty for `done`.
        QString figureId;
        bool operator==(const Position&) const = default;
    };

    // The most snapshots the undo history keeps, over all figures.
    static constexpr qsizetype historyLimit = 80;

    OcclusionReviewSession() = default;
    explicit OcclusionReviewSession(QList<OcclusionReviewFigure> figures);

    const QList<OcclusionReviewFigure>& figures() const { return figures_; }
    const std::optional<QString>& activeFigureId() const { return activeFigureId_; }
    qint64 sequence() const { return sequence_; }

    // Lookup and navigation.
    std::optional<OcclusionReviewFigure> figure(const QString& id) const;
    // The figures not replaced by a split: the board's figure rail.
    QList<OcclusionReviewFigure> shownFigures() const;
    // The first open figure from the active one on, wrapping round.
    Position position() const;
    std::optional<OcclusionReviewFigure> nextQueuedFigure() const;
    // The first open, unmade figure after the given one, wrapping round, never the figure itself.
    std::optional<OcclusionReviewFigure> nextFigure(const QString& afterId) const;
    void select(const QString& figureId);

    // Reading.
    void markReading(const QString& figureId, const QDateTime& since);
    void markUnread(const QString& figureId);
    // Applies a figure's detection: unread without proposals, a split question for an unsettled
    // layout with panels, the figure planned from a single proposal, else one figure per proposal.
    void splitIntoPanels(const QString& figureId, const OcclusionDetection& detection);
    // Keeps a figure waiting for its split choice whole, planned from its stored proposal.
    void reapplyProposal(const QString& figureId);
    // Splits a figure waiting for its split choice into one queued figure per panel.
    QList<OcclusionReviewFigure> acceptPanelSplit(const QString& figureId);
    // The figure and every queued figure stop.
    void stop(const QString& figureId);
    void stopAll();

    // Saves.
    std::optional<OcclusionCommitPlan> commitPlan(const QString& figureId, OcclusionMode mode,
                                                  OcclusionProduct product) const;
    bool canMakeQuiz(const QString& figureId) const;
    void recordCommit(const QString& figureId, const OcclusionReviewFigure::Commit& commit,
                      const std::optional<OcclusionSaveReceipt>& receipt);
    // A finished save; the figure's undo history goes with it.
    void markMade(const QString& figureId, const OcclusionSaveReceipt& receipt,
                  const std::optional<QList<OcclusionLabel>>& labels);
    // Reopens a made figure; given labels replace its labels and its undo history.
    void clearMade(const QString& figureId, const std::optional<QList<OcclusionLabel>>& labels,
                   const OcclusionReviewFigure::Commit& commit);
    OcclusionLeaveSummary leaveSummary(OcclusionMode mode, OcclusionProduct product) const;

    // Label edits: none touches a figure while it is saving, and each keeps an undo snapshot
    // Clean labels in the set go to the check queue; the clean step ends.
    void finishClean(const QString& figureId, const QSet<QString>& labelIds);
    // Sets the label's state (and corrected text) and moves on to the next queue label.
    void decide(const QString& figureId, const QString& labelId, OcclusionLabel::State state,
                const std::optional<QString>& text);
    // Replaces the two labels by one joined label "j<n>", which becomes current.
    void join(const QString& figureId, const QString& firstId, const QString& secondId);
    // Covered becomes visible; open or visible goes back to the queue as the current label.
    void toggle(const QString& figureId, const QString& labelId);
    void cover(const QString& figureId, const QString& labelId, const std::optional<QString>& text);
    // Adds a covered label "drawn-<n>" over the box.
    void draw(const QString& figureId, const QString& text, const OcclusionBox& box);
    bool canUndo(const QString& figureId) const;
    // Takes back the figure's last edit; false when there is none to take back.
    bool undo(const QString& figureId);

    bool operator==(const OcclusionReviewSession&) const = default;

private:
    struct Snapshot {
        QString figureId;
        QList<OcclusionLabel> labels;
        bool cleanDone = true;
        std::optional<QString> currentId;
        bool operator==(const Snapshot&) const = default;
    };

    qsizetype indexOf(const QString& figureId) const;
    // Runs one label edit on the figure: refuses a saving figure, records a snapshot, updates `edited`.
    template <class Change>
    void edit(const QString& figureId, Change change);
    void dropSnapshots(const QString& figureId);
    // Inserts new figures after `index` unless one of their ids is taken already.
    bool insertAfter(qsizetype index, const QList<OcclusionReviewFigure>& added);

    QList<OcclusionReviewFigure> figures_;
    std::optional<QString> activeFigureId_;
    QList<Snapshot> history_;
    qint64 sequence_ = 0;
};

} // namespace sorvel
