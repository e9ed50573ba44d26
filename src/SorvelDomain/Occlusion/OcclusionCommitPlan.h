#pragma once

#include "SorvelDomain/Occlusion/OcclusionCards.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

struct OcclusionLabel;
struct OcclusionReviewFigure;

// What one make produced, kept on the figure so the cards can later be replaced or taken back.
struct OcclusionSaveReceipt {
    // Cards made, or questions in the new quiz.
    qint64 count = 0;
    // Empty for a quiz.
    QList<QString> cardIds;
    // Set for a quiz only.
    std::optional<QString> quizId;
    OcclusionCreateRequest request;

    bool operator==(const OcclusionSaveReceipt&) const = default;
};

// Whether a figure has something to make, and the request that makes it.
struct OcclusionCommitPlan {
    enum class Kind { send, nothingKept, quizNeedsTwo };

    Kind kind = Kind::nothingKept;
    // Meaningful for `send` only.
    OcclusionCreateRequest request;

    // The plan of a figure's covered labels; none for a figure without a proposal. A label of
    // several pieces sends one mask per piece and a group "g-<label id>" that joins them.
    static std::optional<OcclusionCommitPlan> of(const OcclusionReviewFigure& figure, OcclusionMode mode,
                                                 OcclusionProduct product);
    // Different texts among the labels once lower-cased, cut to letters and digits and trimmed.
    static qsizetype distinctLabelCount(const QList<OcclusionLabel>& labels);
    // Trimmed, then at most 200 characters and 200 UTF-16 code units.
    static QString cappedMaskText(const QString& text);

    bool operator==(const OcclusionCommitPlan&) const = default;
};

// What leaving the review would leave unmade.
struct OcclusionLeaveSummary {
    // Reviewed figures that need a make and would send one, in figure order.
    QList<QString> unmadeFigureIds;
    // Covered labels on those figures together.
    qint64 unmadeCount = 0;
    qint64 figuresSaving = 0;
    QSet<QString> failedFigureIds;
    // Reviewed figures whose covers cannot be made as asked (a quiz needs two different labels):
    // leaving loses them as well, so the learner is asked first.
    QList<QString> unmakeableFigureIds;
    // Those of `unmadeFigureIds` that have cards already: leaving keeps their last make.
    QList<QString> updatingFigureIds;

    bool hasUnmade() const;
    bool updatesOnly() const { return hasUnmade() && updatingFigureIds.size() == unmadeFigureIds.size(); }
    bool losesCovers() const { return hasUnmade() || !unmakeableFigureIds.isEmpty(); }
    // "Make 7 cards from 2 figures before leaving?" (or questions, for a quiz).
    // "Update ..." when every unmade figure has cards already.
    QString prompt(OcclusionProduct product) const;
    // What leaving does to those covers.
    QString message(OcclusionProduct product) const;

    bool operator==(const OcclusionLeaveSummary&) const = default;
};

} // namespace sorvel
