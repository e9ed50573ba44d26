#pragma once

#include <QMap>
#include <QString>
#include <exception>
#include <optional>

namespace sorvel {

struct NarrationHighlightSummary;
struct PlanTaskNarrationManifest;

// Where the narration of a reading stands, as the reading screen shows it.
struct ReadingNarrationState {
    enum class Kind {
        idle,       // nothing requested, or torn down
        preparing,  // the artifact is being requested or downloaded
        generating, // the server is still making the audio
        ready,      // audio and manifest are loaded and playable
        failed,     // `message` is shown to the learner, who may try again
        unavailable, // this session has no narration service: `message` says so, nothing is offered
    };
    Kind kind = Kind::idle;
    QString message{};

    static ReadingNarrationState idle() { return {Kind::idle, {}}; }
    static ReadingNarrationState preparing() { return {Kind::preparing, {}}; }
    static ReadingNarrationState generating() { return {Kind::generating, {}}; }
    static ReadingNarrationState ready() { return {Kind::ready, {}}; }
    static ReadingNarrationState failed(QString message) { return {Kind::failed, std::move(message)}; }
    static ReadingNarrationState unavailable(QString message) { return {Kind::unavailable, std::move(message)}; }
    bool isBusy() const { return kind == Kind::preparing || kind == Kind::generating; }
    bool operator==(const ReadingNarrationState&) const = default;
};

// Identifies the current narration preparation: every start and every cancellation moves it on
// (wrapping), and a preparation may change state only while the value it started with is current.
struct NarrationPreparationGeneration {
    quint64 current = 0;

    quint64 advance() { return ++current; }
    bool operator==(const NarrationPreparationGeneration&) const = default;
};

// Per segment id: whether the reader managed to place the highlight while the segment was spoken.
struct NarrationHighlightTally {
    QMap<QString, bool> placedBySegmentId{};

    // Once placed, a segment stays placed.
    void record(const QString& segmentId, bool placed);
    NarrationHighlightSummary summary(const PlanTaskNarrationManifest& manifest) const;
    bool operator==(const NarrationHighlightTally&) const = default;
};

// A narration jump to another page that can still be undone: the page jumped to and the position to
// return to.
struct NarrationPageUndo {
    qint64 pageNumber = 0;
    qint64 anchorMs = 0;

    bool operator==(const NarrationPageUndo&) const = default;
};

// True when a failure means the plan task can no longer be acted on: a 409, or a description naming
// an inactive, blocked, outside-window, stale or missing plan task.
bool isPlanTaskGoneError(const std::exception& error);
bool isPlanTaskGoneError(const std::exception_ptr& error);

// The narration log: the system log's "narration" category and the feature log at ERROR, as
// "event key=value ..." with the fields in key order.
void logNarrationError(const QString& event, const QMap<QString, QString>& fields = {});
// The same at warning level (the feature log's WARN).
void logNarrationWarning(const QString& event, const QMap<QString, QString>& fields = {});

} // namespace sorvel
