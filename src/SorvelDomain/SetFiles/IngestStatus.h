#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Where the server's ingest of a file stands.
enum class SetFileIngestState { processing, ready, failed };
SORVEL_ENUM_STRINGS(SetFileIngestState, {SetFileIngestState::processing, "processing"},
                    {SetFileIngestState::ready, "ready"}, {SetFileIngestState::failed, "failed"})

// Where the server's mastery analysis of a file stands.
enum class SetFileAnalysisState { pending, done, failed };
SORVEL_ENUM_STRINGS(SetFileAnalysisState, {SetFileAnalysisState::pending, "pending"},
                    {SetFileAnalysisState::done, "done"}, {SetFileAnalysisState::failed, "failed"})

enum class SetFileIngestStatusTone { processing, ready, attention, skipped };
SORVEL_ENUM_STRINGS(SetFileIngestStatusTone, {SetFileIngestStatusTone::processing, "processing"},
                    {SetFileIngestStatusTone::ready, "ready"}, {SetFileIngestStatusTone::attention, "attention"},
                    {SetFileIngestStatusTone::skipped, "skipped"})

enum class SetFileAnalysisMarkKind { analyzing, failed };
SORVEL_ENUM_STRINGS(SetFileAnalysisMarkKind, {SetFileAnalysisMarkKind::analyzing, "analyzing"},
                    {SetFileAnalysisMarkKind::failed, "failed"})

// How the mastery analysis of a ready file stands, when it is not done.
struct SetFileAnalysisMark {
    SetFileAnalysisMarkKind kind = SetFileAnalysisMarkKind::analyzing;
    QString label;
    QString detail;

    static SetFileAnalysisMark fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFileAnalysisMark&) const = default;
};

// The status shown for a file in place of its raw server states.
struct SetFileIngestStatus {
    SetFileIngestState indexState = SetFileIngestState::processing;
    QString label;
    SetFileIngestStatusTone tone = SetFileIngestStatusTone::processing;
    std::optional<SetFileAnalysisMark> analysis;
    std::optional<QString> detail;

    // The shared "Processing…" status, built (and localised) once on first use.
    static const SetFileIngestStatus& processing();
    bool isProcessing() const { return indexState == SetFileIngestState::processing; }

    static SetFileIngestStatus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFileIngestStatus&) const = default;
};

struct SetFile;

// Counts of a subject's files by ingest state; files without a state count as ready.
struct SetFileIngestSummary {
    qint64 total = 0;
    qint64 ready = 0;
    qint64 processing = 0;
    qint64 failed = 0;

    static SetFileIngestSummary summarize(const QList<SetFile>& files);

    static SetFileIngestSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFileIngestSummary&) const = default;
};

} // namespace sorvel
