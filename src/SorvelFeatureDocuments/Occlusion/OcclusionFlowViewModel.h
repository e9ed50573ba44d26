#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImage.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionSaveWork.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class PreferencesStore;
class RandomSource;
class UrlFetching;

// One image-occlusion run over one stored PDF of a subject: picking figures from the server's
// figure index, reading them one at a time, deciding their labels on the board, making them into
// flashcards or a quiz (with replace and undo) and the closing summary. Lives on the GUI thread;
// every server call runs on the worker pool and its answer is applied here. Reading and the
// clock stop with stopWork; saves and undos always run to their end, and a leave waits for them
// through finishSaving. Emits changed() after every change of what it publishes.
class OcclusionFlowViewModel : public QObject {
    Q_OBJECT
public:
    enum class Stage { pick, review, done };

    struct IndexState {
        enum class Kind { loading, loaded, failed, noStoredPdf };
        Kind kind = Kind::loading;
        // The learner's sentence; `failed` only.
        QString message;
        bool operator==(const IndexState&) const = default;
    };

    // The server stopped label reading for the run.
    struct StopNotice {
        QString message;
        bool operator==(const StopNotice&) const = default;
    };

    struct Inputs {
        QString setId{};
        QString fileHash{};
        QString fileName{};
        std::shared_ptr<ImageOcclusionRepository> repository{};
        // Kept for the screens (thumbnails, sample card); the model calls nothing in it.
        DocumentsFeatureDependencies dependencies{};
        // Where the card style and product are remembered; not remembered without one.
        std::shared_ptr<PreferencesStore> defaults{};
        std::shared_ptr<Clock> clock{};
        // The toasts' ids.
        std::shared_ptr<RandomSource> random{};
        // Downloads figure pictures that are not inline.
        std::shared_ptr<UrlFetching> urlFetcher{};
        // Figure pictures may come over plain http from this machine (a development back end).
        bool allowsLoopbackHttp = false;
    };

    static constexpr qsizetype pickLimit = 10;
    static constexpr std::chrono::seconds toastLifetime{6};

    explicit OcclusionFlowViewModel(Inputs inputs, QObject* parent = nullptr);
    ~OcclusionFlowViewModel() override;

    // "<page>:<x0>,<y0>,<x1>,<y1>", corners rounded half away from zero; a corner that is not a
    // number counts as 0 and one beyond the 64-bit range saturates.
    static QString pickKey(const OcclusionFigureCandidate& candidate);
    // Whether a reading failure stops the whole run: status 429.
    static bool stopsRun(const std::exception_ptr& error);

    const QString& setId() const { return inputs_.setId; }
    const QString& fileHash() const { return inputs_.fileHash; }
    const QString& fileName() const { return inputs_.fileName; }
    const DocumentsFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    Stage stage() const { return stage_; }
    const IndexState& indexState() const { return indexState_; }
    const QList<OcclusionFigureCandidate>& candidates() const { return candidates_; }
    const QString& query() const { return query_; }
    const QSet<QString>& picked() const { return picked_; }
    OcclusionMode mode() const { return mode_; }
    OcclusionProduct product() const { return product_; }
    const std::optional<QString>& pickNotice() const { return pickNotice_; }
    const OcclusionReviewSession& session() const { return session_; }
    const OcclusionBoardState& board() const { return board_; }
    const std::optional<OcclusionToast>& toast() const { return toast_; }
    const std::optional<StopNotice>& stopNotice() const { return stopNotice_; }
    const QHash<QString, OcclusionFigureImage>& figureImages() const { return figureImages_; }
    const QHash<QString, QString>& figureAddresses() const { return figureAddresses_; }
    const QSet<QString>& dismissedNotes() const { return dismissedNotes_; }
    const QDateTime& now() const { return now_; }
    bool isForeground() const { return isForeground_; }
    bool isReading() const { return detectionRunning_; }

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
    std::optional<OcclusionReviewFigure> currentFigure() const;
    void openFigure(const QString& figureId);
    void finishRun();
    void finishIfDone();
    void startClock();
    void dismissToast();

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
    void make(const QString& figureId, bool advance);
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
    void readNext(quint64 generation);
    void readFigure(const QString& figureId, int attempt, quint64 generation);
    void readingFailed(const QString& figureId, int attempt, quint64 generation, const std::exception_ptr& error);
    void applyDetection(const QString& figureId, const OcclusionDetection& detection, quint64 generation);
    void waitForForeground(std::function<void()> resume);
    void keepCleanOf(const OcclusionReviewFigure& figure);
    void finishSave(const QString& figureId, const OcclusionSaveWork::Outcome& outcome,
                    const std::optional<OcclusionSaveWork::EarlierMake>& earlier, const QString& title, bool advance);
    void finishUndo(const OcclusionToast& toast, const OcclusionSaveWork::Outcome& outcome);
    void finishMake(const QString& figureId, const OcclusionSaveReceipt& receipt,
                    const std::optional<OcclusionSaveWork::EarlierMake>& earlier, const QString& title, bool advance);
    void showToast(OcclusionToast toast);
    void showUndoFailure(const OcclusionToast& toast, const OcclusionSaveReceipt& receipt);
    OcclusionToast newToast(QString text, QString figureId) const;
    void saveEnded(const QString& figureId);
    void continueFinishSaving();

    Inputs inputs_;
    Stage stage_ = Stage::pick;
    IndexState indexState_;
    QList<OcclusionFigureCandidate> candidates_;
    QString query_;
    QSet<QString> picked_;
    OcclusionMode mode_ = OcclusionMode::hideAllGuessOne;
    OcclusionProduct product_ = OcclusionProduct::flashcards;
    std::optional<QString> pickNotice_;
    OcclusionReviewSession session_;
    OcclusionBoardState board_;
    std::optional<OcclusionToast> toast_;
    std::optional<StopNotice> stopNotice_;
    QHash<QString, OcclusionFigureImage> figureImages_;
    QHash<QString, QString> figureAddresses_;
    QSet<QString> dismissedNotes_;
    QDateTime now_;
    bool isForeground_ = true;
    // Reads parked until the scene is active again.
    QList<std::function<void()>> foregroundWaiters_;
    // The reading loop: one call in flight at most; a stop moves the generation on, so whatever
    // a stopped loop still receives changes nothing.
    bool detectionRunning_ = false;
    quint64 detectionGeneration_ = 0;
    TaskHandle detectionCall_;
    // The last save or undo of each figure; never cancelled.
    QHash<QString, TaskHandle> saveTasks_;
    struct PendingLeave {
        QSet<QString> acceptedFailures;
        std::function<void(bool)> done;
    };
    std::optional<PendingLeave> pendingLeave_;
    TaskHandle toastTask_;
    TaskHandle clockTask_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
