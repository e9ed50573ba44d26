#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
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

// One file of a subject: an uploaded PDF or an imported flashcard deck, identified by its file
// hash. Marker texts are compared exactly; only the file-name extension tests ignore case.
struct SetFile {
    QString id;
    QString fileName;
    std::optional<QDateTime> uploadDate;
    std::optional<QDateTime> importedAt;
    std::optional<QString> storagePath;
    std::optional<QString> contentType;
    std::optional<qint64> pageCount;
    std::optional<QString> kind;
    std::optional<QString> mimeType;
    std::optional<SetFileIngestState> ingestState;
    std::optional<QString> ingestError;
    std::optional<QString> sourceKind;
    std::optional<SetFileAnalysisState> analysisState;
    std::optional<bool> isQuestionBank;
    std::optional<SetFileQuestionBank> questionBank;
    std::optional<SetFileFirstLook> firstLook;
    std::optional<QString> quickQuiz;
    std::optional<QString> plannerParticipation;
    std::optional<QString> ingestFailureReason;

    bool isPdf() const;
    bool isDeck() const;
    // Not an errata or highlight-selection file.
    bool isStudySource() const;
    bool hasNoStudyContent() const;
    bool isFailedOrErrata() const;
    bool hasNotFailedIngest() const { return ingestState != SetFileIngestState::failed; }
    bool skipsQuickQuiz() const { return quickQuiz == QStringLiteral("none"); }
    bool isExcludedFromPlan() const { return plannerParticipation == QStringLiteral("excluded"); }

    // True when the list holds study sources and every one of them failed (or holds only errata
    // and highlight selections); false for an empty list.
    static bool allStudySourcesFailed(const QList<SetFile>& files);
    // The number of study files when every one is left out of the plan; 0 as soon as one takes
    // part. A schedule entry, when the map has one, decides over the file's own participation.
    static qint64 excludedStudyFileCount(const QList<SetFile>& files, const QMap<QString, SetFileSchedule>& schedules);

    // The presented status; `isReading` is set while a reading (OCR) job runs for the file.
    std::optional<SetFileIngestStatus> ingestStatus(bool isReading) const;
    std::optional<SetFileAnalysisMark> analysisMark() const;
    static QString skippedStatusLabel();
    static QString noStudyContentDetail();

    static SetFile fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFile&) const = default;
};

} // namespace sorvel
