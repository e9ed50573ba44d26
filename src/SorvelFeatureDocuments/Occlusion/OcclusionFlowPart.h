#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowTypes.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

class OcclusionReviewSession;
class TaskBag;
struct OcclusionBox;
struct OcclusionDetection;
struct OcclusionSaveReceipt;

// What the parts of an image-occlusion run reach of their owner. The model keeps the stage, the
// run's figures (the review session) and the clock, and is the one writer of the session: a part
// reads it here and changes it only through the actions below, each part its own side of a figure
// (the reading, the labels, the saves). The port also gives the few actions of the model and of the
// other parts a part needs.
class OcclusionFlowPort {
public:
    virtual ~OcclusionFlowPort() = default;

    virtual const OcclusionFlowInputs& inputs() const = 0;
    virtual OcclusionFlowStage stage() const = 0;
    virtual const OcclusionReviewSession& session() const = 0;
    // The figure the session position puts on the board; nothing for a wait, a split or done.
    virtual std::optional<OcclusionReviewFigure> currentFigure() const = 0;
    // The clean labels the board's clean pass takes out to check one by one, before it is kept.
    virtual const QSet<QString>& cleanLabelsToCheck() const = 0;

    // The model's actions.
    virtual void openFigure(const QString& figureId) = 0;
    virtual void finishRun() = 0;
    virtual void finishIfDone() = 0;
    // The summary shows, the clock running on; the caller's change follows.
    virtual void showSummary() = 0;
    // The PDF is gone from the server: back to picking, which says so; the caller's change follows.
    virtual void showNoStoredPdf() = 0;

    // The reading's changes of the run's figures (OcclusionFlowReading); the caller's change follows.
    virtual void markReading(const QString& figureId, const QDateTime& since) = 0;
    virtual void markUnread(const QString& figureId) = 0;
    virtual void splitIntoPanels(const QString& figureId, const OcclusionDetection& detection) = 0;
    virtual void reapplyProposal(const QString& figureId) = 0;
    virtual void acceptPanelSplit(const QString& figureId) = 0;
    virtual void stopFigure(const QString& figureId) = 0;
    virtual void stopAllFigures() = 0;

    // The label edits of the board's figure (OcclusionFlowLabels); the caller's change follows.
    virtual void finishClean(const QString& figureId, const QSet<QString>& labelIds) = 0;
    virtual void decideLabel(const QString& figureId, const QString& labelId, OcclusionLabel::State state,
                             const std::optional<QString>& text) = 0;
    virtual void joinLabels(const QString& figureId, const QString& firstId, const QString& secondId) = 0;
    virtual void toggleLabel(const QString& figureId, const QString& labelId) = 0;
    virtual void coverLabel(const QString& figureId, const QString& labelId, const std::optional<QString>& text) = 0;
    virtual void drawLabel(const QString& figureId, const QString& text, const OcclusionBox& box) = 0;
    virtual void undoLabelEdit(const QString& figureId) = 0;

    // The saves' marks on the run's figures (OcclusionFlowMaking); the caller's change follows.
    virtual void recordCommit(const QString& figureId, const OcclusionReviewFigure::Commit& commit,
                              const std::optional<OcclusionSaveReceipt>& receipt) = 0;
    virtual void markMade(const QString& figureId, const OcclusionSaveReceipt& receipt,
                          const std::optional<QList<OcclusionLabel>>& labels) = 0;
    virtual void clearMade(const QString& figureId, const std::optional<QList<OcclusionLabel>>& labels,
                           const OcclusionReviewFigure::Commit& commit) = 0;

    // The board's actions (OcclusionFlowLabels); the caller's change follows.
    virtual void keepCleanOf(const OcclusionReviewFigure& figure) = 0;
    virtual void closeBoardEditors() = 0;
};

// What every part of one run is made with: its owner (also its QObject parent) and the bag of
// tasks that end with the owner.
struct OcclusionFlowContext {
    QObject& parent;
    OcclusionFlowPort& owner;
    TaskBag& tasks;
};

// One part of an image-occlusion run's model: a child of the model on the GUI thread with its own
// state, deleted before the model's members. It reads and changes the rest only through the port.
// changed() follows every change of its state; the model passes it on.
class OcclusionFlowPart : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    explicit OcclusionFlowPart(const OcclusionFlowContext& context);
    ~OcclusionFlowPart() override;

    void notify() { emit changed(); }

    OcclusionFlowPort& owner_;
    TaskBag& tasks_;
};

} // namespace sorvel
