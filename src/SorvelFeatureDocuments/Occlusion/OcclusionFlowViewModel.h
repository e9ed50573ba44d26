#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImage.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowMaking.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPicking.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowTypes.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class OcclusionFlowLabels;
class OcclusionFlowReading;

// One image-occlusion run over one stored PDF of a subject: picking figures from the server's
// figure index, reading them one at a time, deciding their labels on the board, making them into
// flashcards or a quiz (with replace and undo) and the closing summary. Lives on the GUI thread;
// every server call runs on the worker pool and its answer is applied here. Reading and the
// clock stop with stopWork; saves and undos always run to their end, and a leave waits for them
// through finishSaving. Emits changed() after every change of what it publishes.
//
// A thin owner of the stage, the run's figures (the review session), the clock and the dismissed
// notes, and of its parts, each a child with its own state and changed(), which the model passes
// on: the index and the picks (`picking()`), the reading and the figure pictures (`reading()`),
// the label decisions on the board (`labels()`) and the saves with their toast (`making()`). The
// parts reach the model and each other only through the port (OcclusionFlowPort), which the model
// implements; the screens call the model.
class OcclusionFlowViewModel : public QObject, private OcclusionFlowPort {
    Q_OBJECT
public:
    using Stage = OcclusionFlowStage;
    using IndexState = OcclusionFlowIndexState;
    using StopNotice = OcclusionFlowStopNotice;
    using Inputs = OcclusionFlowInputs;

    static constexpr qsizetype pickLimit = OcclusionFlowPicking::pickLimit;
    static constexpr std::chrono::seconds toastLifetime = OcclusionFlowMaking::toastLifetime;

    explicit OcclusionFlowViewModel(Inputs inputs, QObject* parent = nullptr);
    ~OcclusionFlowViewModel() override;

    // "<page>:<x0>,<y0>,<x1>,<y1>", corners rounded half away from zero; a corner that is not a
    // number counts as 0 and one beyond the 64-bit range saturates.
    static QString pickKey(const OcclusionFigureCandidate& candidate);
    // Whether a reading failure stops the whole run: status 429.
    static bool stopsRun(const std::exception_ptr& error);

    // ---- owned parts ----
    OcclusionFlowPicking& picking() const { return *picking_; }
    OcclusionFlowReading& reading() const { return *reading_; }
    OcclusionFlowLabels& labels() const { return *labels_; }
    OcclusionFlowMaking& making() const { return *making_; }

    const Inputs& inputs() const override { return inputs_; }
    const QString& setId() const { return inputs_.setId; }
    const QString& fileHash() const { return inputs_.fileHash; }
    const QString& fileName() const { return inputs_.fileName; }
    const DocumentsFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    Stage stage() const override { return stage_; }
    const IndexState& indexState() const;
    const QList<OcclusionFigureCandidate>& candidates() const;
    const QString& query() const;
    const QSet<QString>& picked() const;
    OcclusionMode mode() const;
    OcclusionProduct product() const;
    const std::optional<QString>& pickNotice() const;
    // The cards the subject had from the figures of that page when the index was read.
    qint64 cardsMadeBefore(qint64 pageIndex) const { return picking_->cardsMadeBefore(pageIndex); }
    qint64 quizzesMadeBefore(qint64 pageIndex) const { return picking_->quizzesMadeBefore(pageIndex); }
    bool hadNoLabels(const OcclusionFigureCandidate& candidate) const { return picking_->hadNoLabels(candidate); }
    qsizetype pickedWithCards() const { return picking_->pickedWithCards(); }
    const OcclusionReviewSession& session() const override { return session_; }
    const OcclusionBoardState& board() const;
    const std::optional<OcclusionToast>& toast() const;
    const std::optional<StopNotice>& stopNotice() const;
    const QHash<QString, OcclusionFigureImage>& figureImages() const;
    const QHash<QString, QString>& figureAddresses() const;
    const QSet<QString>& dismissedNotes() const { return dismissedNotes_; }
    const QDateTime& now() const { return now_; }
    bool isForeground() const;
    bool isReading() const;

    // What the screens write directly.
    void setQuery(const QString& query);
    // Written to the preferences on every call, also with the same value.
    void setMode(OcclusionMode mode);
    void setProduct(OcclusionProduct product);
    void changeBoard(const std::function<void(OcclusionBoardState&)>& change);
    void dismissNote(const QString& figureId);
    // The scene's phase: true exactly when it is active.
    void setForeground(bool foreground);

    // Index, picking and stages.
    void loadIndex();
    QList<OcclusionFigureCandidate> visibleCandidates() const;
    void togglePick(const OcclusionFigureCandidate& candidate);
    void start();
    // The figure the session position puts on the board; nothing for a wait, a split or done.
    std::optional<OcclusionReviewFigure> currentFigure() const override;
    void openFigure(const QString& figureId) override;
    void finishRun() override;
    void finishIfDone() override;
    void startClock();
    void dismissToast();
    void toastShown(const QUuid& id);
    void holdToast(bool held);
    bool toastOverdue() const;

    // Reading.
    void startDetection();
    void resumeForegroundWaiters();
    void stopWork();
    void keepAsOne();
    void splitFigure();
    void fetchFigureImage(const QString& hash);
    void loadFigureImage(const QString& figureId);
    std::optional<OcclusionFigureImage> figureImage(const OcclusionReviewFigure& figure) const;
    // Dropped and unread figures before the one the position names, whose notes stay.
    QList<OcclusionReviewFigure> skippedFigures() const;

    // Label decisions on the board's figure.
    QList<OcclusionLabel> joinPartners() const;
    void tapLabel(const QString& labelId);
    void toggleAsk(const QString& labelId);
    void keepClean();
    void acceptCurrent();
    void decideCurrent(OcclusionLabel::State state, const std::optional<QString>& answer);
    void joinCurrent(const QString& labelId);
    void fixPicked();
    void flipPicked();
    void coverPicked();
    void saveFixTarget(const QString& text);
    void toggleDrawing();
    void saveDrawn(const QString& text);
    // The board's undo: the current figure's last label edit taken back, its editors closed.
    void undoBoard();

    // Making, replacing and undoing.
    // `advance`: after a first make of the board's figure, the next open figure goes on the board.
    // `ended` runs as the make ends, whether or not the model still lives.
    void make(const QString& figureId, bool advance, OcclusionFlowMaking::MakeEnded ended = {});
    void undoMake();
    qint64 madeCount() const;
    OcclusionLeaveSummary leaveSummary() const;
    // Waits for every save in flight, then answers whether the run may close: true when every
    // failed save is among `acceptedFailures` (the toast goes), else false with the stage on done.
    // `done` runs on the GUI thread, never after the model is gone.
    void finishSaving(const QSet<QString>& acceptedFailures, std::function<void(bool)> done);

signals:
    void changed();

private:
    // The session's changes, made for the parts.
    void markReading(const QString& figureId, const QDateTime& since) override;
    void markUnread(const QString& figureId) override;
    void splitIntoPanels(const QString& figureId, const OcclusionDetection& detection) override;
    void reapplyProposal(const QString& figureId) override;
    void acceptPanelSplit(const QString& figureId) override;
    void stopFigure(const QString& figureId) override;
    void stopAllFigures() override;
    void finishClean(const QString& figureId, const QSet<QString>& labelIds) override;
    void decideLabel(const QString& figureId, const QString& labelId, OcclusionLabel::State state,
                     const std::optional<QString>& text) override;
    void joinLabels(const QString& figureId, const QString& firstId, const QString& secondId) override;
    void toggleLabel(const QString& figureId, const QString& labelId) override;
    void coverLabel(const QString& figureId, const QString& labelId, const std::optional<QString>& text) override;
    void drawLabel(const QString& figureId, const QString& text, const OcclusionBox& box) override;
    void undoLabelEdit(const QString& figureId) override;
    void recordCommit(const QString& figureId, const OcclusionReviewFigure::Commit& commit,
                      const std::optional<OcclusionSaveReceipt>& receipt) override;
    void markMade(const QString& figureId, const OcclusionSaveReceipt& receipt,
                  const std::optional<QList<OcclusionLabel>>& labels) override;
    void clearMade(const QString& figureId, const std::optional<QList<OcclusionLabel>>& labels,
                   const OcclusionReviewFigure::Commit& commit) override;
    void showSummary() override;
    void showNoStoredPdf() override;
    void keepCleanOf(const OcclusionReviewFigure& figure) override;
    void closeBoardEditors() override;
    const QSet<QString>& cleanLabelsToCheck() const override;
    // Tells the repository of the figures this run dropped for having no labels, each once.
    void noteFiguresWithoutLabels();

    Inputs inputs_;
    Stage stage_ = Stage::pick;
    OcclusionReviewSession session_;
    QSet<QString> dismissedNotes_;
    QSet<QString> notedWithoutLabels_;
    QDateTime now_;
    TaskHandle clockTask_;
    TaskBag tasks_;
    // Made after the members they reach and deleted before them.
    OcclusionFlowPicking* picking_ = nullptr;
    OcclusionFlowReading* reading_ = nullptr;
    OcclusionFlowLabels* labels_ = nullptr;
    OcclusionFlowMaking* making_ = nullptr;
};

} // namespace sorvel
