#pragma once

#include "SorvelDomain/Occlusion/OcclusionCommitPlan.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionFigurePlan.h"
#include "SorvelDomain/Occlusion/OcclusionLabel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// One figure of a PDF moving through the image-occlusion review. Lives in memory only.
struct OcclusionReviewFigure {
    struct Phase {
        enum class Kind { queued, reading, splitChoice, review, dropped, unread, stopped, replaced };
        Kind kind = Kind::queued;
        // When reading began; `reading` only.
        QDateTime since;
        // The detection whose panels the learner is asked about; `splitChoice` only.
        OcclusionDetection detection;

        static Phase of(Kind kind) { return {kind, {}, {}}; }
        static Phase reading(const QDateTime& since) { return {Kind::reading, since, {}}; }
        static Phase splitChoice(OcclusionDetection detection) { return {Kind::splitChoice, {}, std::move(detection)}; }
        bool operator==(const Phase&) const = default;
    };

    struct Commit {
        enum class Kind { idle, saving, failed };
        Kind kind = Kind::idle;
        // For the learner; `failed` only.
        QString message;

        static Commit idle() { return {}; }
        static Commit saving() { return {Kind::saving, {}}; }
        static Commit failed(QString message) { return {Kind::failed, std::move(message)}; }
        bool operator==(const Commit&) const = default;
    };

    QString id;
    QString title;
    // Zero-based page of the PDF.
    qint64 pageIndex = 0;
    OcclusionRegionPt regionPt;
    std::optional<OcclusionPageSize> pagePt;
    Phase phase;
    // The proposal the labels were built from.
    std::optional<OcclusionProposal> proposal;
    // The label check did not finish on this figure.
    bool incomplete = false;
    // Always in reading order after labels are added.
    QList<OcclusionLabel> labels;
    // The clean step is over, or there was nothing to clean.
    bool cleanDone = true;
    // The label the check queue shows; none shows its first.
    std::optional<QString> currentId;
    OcclusionVisibleCounts visibleCounts;
    // The receipt of the last successful make.
    std::optional<OcclusionSaveReceipt> made;
    // The labels as they were when last made.
    std::optional<QList<OcclusionLabel>> madeLabels;
    // `made` is present and the labels differ from `madeLabels` (or those are unknown).
    bool edited = false;
    Commit commit;

    // A queued figure the learner picked.
    static OcclusionReviewFigure make(QString id, QString title, qint64 pageIndex, OcclusionRegionPt regionPt,
                                      std::optional<OcclusionPageSize> pagePt);

    // Plans the proposal and builds the labels in reading order: kept masks covered, review masks
    // to check, excluded masks and dropped texts hidden; every mask unchecked when the check did
    // not finish. Decisions are compared exactly.
    void applyProposal(const OcclusionProposal& proposal);
    // The undo of a label edit: puts the three values back and works out `edited` again.
    void restoreLabels(QList<OcclusionLabel> labels, bool cleanDone, std::optional<QString> currentId);
    // Works `edited` out from `made`, `madeLabels` and `labels`.
    void updateEdited();

    qint64 pageNumber() const;
    bool hasUnhiddenLabels() const;
    QList<OcclusionLabel> coveredLabels() const;
    QList<OcclusionLabel> queueLabels() const;
    QList<OcclusionLabel> cleanLabels() const;
    // The queue label named by `currentId`, else the first queue label.
    std::optional<OcclusionLabel> currentLabel() const;
    std::optional<OcclusionLabel> label(const QString& id) const;
    // Still needs the learner: waiting to be read or split, or reviewed with a label outside the
    // hidden lane.
    bool isOpen() const;
    // Clean step done, something covered, and not made in this state.
    bool needsMake() const;

    bool operator==(const OcclusionReviewFigure&) const = default;
};

} // namespace sorvel
