#pragma once

#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"

#include <QHash>
#include <QList>

namespace sorvel {

struct OcclusionReviewFigure;

// The pick screen of a run: the server's figure index (its image candidates, one per place), the
// search over them and the learner's picks, at most pickLimit.
class OcclusionFlowPicking : public OcclusionFlowPart {
    Q_OBJECT
public:
    static constexpr qsizetype pickLimit = 10;

    explicit OcclusionFlowPicking(const OcclusionFlowContext& context);
    ~OcclusionFlowPicking() override;

    // "<page>:<x0>,<y0>,<x1>,<y1>", corners rounded half away from zero; a corner that is not a
    // number counts as 0 and one beyond the 64-bit range saturates.
    static QString pickKey(const OcclusionFigureCandidate& candidate);

    const OcclusionFlowIndexState& indexState() const { return indexState_; }
    const QList<OcclusionFigureCandidate>& candidates() const { return candidates_; }
    const QString& query() const { return query_; }
    const QSet<QString>& picked() const { return picked_; }
    const std::optional<QString>& pickNotice() const { return pickNotice_; }
    // The cards the subject already has from this file's figures, by page, as read with the index.
    qint64 cardsMadeBefore(qint64 pageIndex) const { return madeBefore_.value(pageIndex); }
    // The quizzes the subject already has from this file's figures, by page, likewise.
    qint64 quizzesMadeBefore(qint64 pageIndex) const { return quizzesBefore_.value(pageIndex); }
    // A figure read earlier in the session that had no labels, so its run dropped it.
    bool hadNoLabels(const OcclusionFigureCandidate& candidate) const { return withoutLabels_.contains(pickKey(candidate)); }
    // The picked figures whose page already has cards.
    qsizetype pickedWithCards() const;
    QList<OcclusionFigureCandidate> visibleCandidates() const;
    // The picked figures in the index's order, as a run's figures.
    QList<OcclusionReviewFigure> pickedFigures() const;

    void setQuery(const QString& query);
    void loadIndex();
    void togglePick(const OcclusionFigureCandidate& candidate);
    // The index says the PDF is not stored; the caller's change follows.
    void markNoStoredPdf();

private:
    OcclusionFlowIndexState indexState_;
    QList<OcclusionFigureCandidate> candidates_;
    QString query_;
    QSet<QString> picked_;
    std::optional<QString> pickNotice_;
    QHash<qint64, qint64> madeBefore_;
    QHash<qint64, qint64> quizzesBefore_;
    QSet<QString> withoutLabels_;
};

} // namespace sorvel
