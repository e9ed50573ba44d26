#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationController.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class NarrationClock;
class ReadingNarrationCache;
class SubjectPlanRepository;

// The narration of one reading session's pages: preparing the audio on the server (polling while it
// is generated), playback and its position, the segment being spoken, the transcript, the undoable
// jump to another page, the system's activity display and the highlight tally. A part of the
// session's model, on the GUI thread; its answers arrive only while it lives. Every change emits
// changed().
class PdfStudySessionNarration : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        QString setId;
        QString taskId;
        QString taskTitle;
        // False: nothing is offered (not a section reading, no file, or a Book map read).
        bool usable = false;
        std::shared_ptr<SubjectPlanRepository> repository;
        // None: narration cannot be loaded (preparing it fails).
        std::shared_ptr<ReadingNarrationCache> cache;
        std::shared_ptr<Clock> clock;
        ReadingNarrationController::PlayerFactory makePlayer;
        std::shared_ptr<NarrationMediaControls> mediaControls;
        ReadingActivityClient readingActivity;
        // How long a page jump can be undone.
        std::chrono::milliseconds undoWindow{4000};
    };

    static constexpr int narrationPollLimit = 60;

    // `progress` is the session's clock for the views, which follows the playback position.
    PdfStudySessionNarration(Inputs inputs, NarrationClock& progress, QObject* parent);
    ~PdfStudySessionNarration() override;

    ReadingNarrationController& narrationController() { return controller_; }

    const ReadingNarrationState& narrationState() const { return narrationState_; }
    const std::optional<PlanTaskNarrationManifest>& narrationManifest() const { return narrationManifest_; }
    const QList<PlanTaskNarrationSegment>& narrationSegments() const { return narrationSegments_; }
    const std::optional<PlanTaskNarrationSegment>& activeNarrationSegment() const { return activeNarrationSegment_; }
    qint64 narrationDurationMs() const { return narrationDurationMs_; }
    qint64 narrationElapsedMs() const { return narrationElapsedMs_; }
    bool isNarrationPlaying() const { return isNarrationPlaying_; }
    bool isTranscriptExpanded() const { return isTranscriptExpanded_; }
    void setTranscriptExpanded(bool expanded);
    const std::optional<NarrationPageUndo>& narrationPageUndo() const { return narrationPageUndo_; }

    void toggleNarration();
    void seekNarration(const PlanTaskNarrationSegment& segment);
    void jumpNarrationToPage(qint64 pageIndex);
    void undoNarrationPageJump();
    // The keyboard came to the jump's Undo or left it: the offer ends only as it leaves.
    void holdNarrationPageUndo(bool held);
    // The jump's Undo came on screen: its time runs from now (once for each jump).
    void narrationPageUndoShown();
    bool narrationPageUndoOverdue() const { return pageUndoHold_.overdue(); }
    void cancelNarrationPageUndo();
    void recordNarrationHighlight(bool placed);
    void teardownNarration();
    bool canUseNarration() const { return inputs_.usable; }
    std::optional<QString> activeNarrationText() const;
    QList<PlanTaskNarrationSegment> activePageNarrationSegments() const;
    QString narrationButtonTitle() const;
    QString narrationButtonSymbol() const;
    bool hasPreviousNarrationSegment() const;
    bool hasNextNarrationSegment() const;

signals:
    void changed();

private:
    void wireNarrationCallbacks();
    void handleNarrationTick(qint64 ms, const std::optional<PlanTaskNarrationSegment>& segment);
    void handleNarrationPlaybackState(bool playing);
    void handleNarrationPlaybackFailure(const QString& message);
    void startNarrationPreparation(bool autoplay, bool force);
    void loadPreparedNarration(const QUrl& audio, const PlanTaskNarrationManifest& manifest,
                               const std::optional<QString>& artifactId, bool autoplay);
    void cancelNarrationPreparation();
    void updateReadingActivity(const std::optional<PlanTaskNarrationSegment>& segment, bool immediate);
    void flushNarrationHighlightTally();

    Inputs inputs_;
    NarrationClock& progress_;
    ReadingNarrationController controller_;
    ReadingNarrationState narrationState_;
    std::optional<PlanTaskNarrationManifest> narrationManifest_;
    QList<PlanTaskNarrationSegment> narrationSegments_;
    std::optional<PlanTaskNarrationSegment> activeNarrationSegment_;
    qint64 narrationDurationMs_ = 0;
    qint64 narrationElapsedMs_ = 0;
    bool isNarrationPlaying_ = false;
    bool isTranscriptExpanded_ = false;
    std::optional<NarrationPageUndo> narrationPageUndo_;
    TaskHandle narrationPageUndoTask_;
    ExpiryHold pageUndoHold_;
    bool pageUndoTimed_ = false;
    TaskHandle narrationPreparationTask_;
    NarrationPreparationGeneration narrationPreparationGeneration_;
    std::optional<QString> lastLoggedNarrationSegmentId_;
    std::optional<NarrationHighlightTally> narrationHighlightTally_;
};

} // namespace sorvel
