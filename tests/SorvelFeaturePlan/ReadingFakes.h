/*
 * Supplies the test doubles for the reading session: gMock repositories for plan tasks and saved
 * exhibits, and hand-written fakes for audio playback and media controls. The mocks let a test
 * script replies and failures. The fakes record what the code under test asks for in public
 * fields, and a test drives them the other way by calling tickAt() or the stored handlers.
 */
#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"
#include "SorvelFeaturePlan/Narration/NarrationAudioPlayer.h"
#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace sorvel::testing {

// The plan port with the reading session's non-pure operations mocked too.
class ReadingPlanRepositoryMock : public SubjectPlanRepositoryMock {
public:
    MOCK_METHOD(StartResult, startTask, (const QString&, const QString&, const std::optional<StartPlanTaskInput>&),
                (override));
    // With no action set, gMock returns a default-constructed value, here an empty optional.
    MOCK_METHOD(std::optional<PlanTaskCompletionResult>, completeTaskWithReceipt,
                (const QString&, const QString&, const std::optional<CompletePlanTaskInput>&), (override));
    MOCK_METHOD(PlanActivityResult, recordPlanActivity, (const QString&, const PlanActivityRequest&), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, getNarrationArtifactForPage, (const QString&, const QString&, qint64),
                (override));
};

// The void operations do nothing unless a test sets an action, so an unscripted save or delete
// counts as a success; failure has to be scripted as a throw.
class SavedExhibitsRepositoryMock : public SavedExhibitsRepository {
public:
    MOCK_METHOD(QList<SavedExhibit>, fetchSavedExhibits, (const QString&), (override));
    MOCK_METHOD(void, saveExhibit, (const SavedExhibit&), (override));
    MOCK_METHOD(void, deleteExhibit, (const QString&, const QString&, const QString&), (override));
    MOCK_METHOD(void, updateExhibitTags, (const QString&, const QString&, const QString&, const QList<QString>&),
                (override));
    MOCK_METHOD(void, updateExhibitNote, (const QString&, const QString&, const QString&, const std::optional<QString>&),
                (override));
};

// A player that plays nothing: tests move it and make it report.
class FakeNarrationPlayer final : public NarrationAudioPlayer {
public:
    void setSource(const QUrl& url) override { source = url; }
    void play() override
    {
        ++plays;
        playing = true;
    }
    void pause() override { playing = false; }
    // The log keeps the raw request while the position is clamped at zero: seek(-500) records -500
    // and leaves the position at 0. No tick is emitted, so a test that needs one calls tickAt().
    void seek(qint64 ms) override
    {
        seeks.append(ms);
        position = std::max<qint64>(0, ms);
    }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return 0; }
    double rate() const override { return playing ? 1.0 : 0.0; }

    // The position is set before the signal, so a slot that reads positionMs() sees the same value
    // it was passed. Unlike seek(), this neither clamps nor logs, and it works while paused.
    void tickAt(qint64 ms)
    {
        position = ms;
        emit ticked(ms);
    }

    QUrl source;
    qint64 position = 0;
    bool playing = false;
    // Counts calls, not transitions, so play() on a player that is already playing adds one too.
    int plays = 0;
    QList<qint64> seeks;
};

class FakeMediaControls final : public NarrationMediaControls {
public:
    void install(Handlers h) override
    {
        handlers = std::move(h);
        installed = true;
    }
    // Clearing the handlers also releases whatever they captured. The enabled flags, now-playing
    // value and playback state keep their last values, so a test can still read them afterwards.
    void remove() override
    {
        handlers = {};
        installed = false;
    }
    void setSegmentCommandsEnabled(bool previous, bool next) override
    {
        previousEnabled = previous;
        nextEnabled = next;
    }
    void setNowPlaying(const std::optional<NowPlaying>& value) override { nowPlaying = value; }
    void setPlaybackState(PlaybackState value) override { state = value; }

    // Public so that a test can invoke a handler as if the user had pressed the matching media
    // control.
    Handlers handlers;
    bool installed = false;
    bool previousEnabled = false;
    bool nextEnabled = false;
    std::optional<NowPlaying> nowPlaying;
    PlaybackState state = PlaybackState::stopped;
};

} // namespace sorvel::testing
