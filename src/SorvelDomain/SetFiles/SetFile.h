#pragma once

#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/FirstLook.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// One file of a subject: an uploaded PDF or an imported flashcard deck, identified by its file
// hash. Marker texts are compared exactly; only the file-name extension tests ignore case.
struct SetFile {
    QString id{};
    QString fileName{};
    std::optional<QDateTime> uploadDate{};
    std::optional<QDateTime> importedAt{};
    std::optional<QString> storagePath{};
    std::optional<QString> contentType{};
    std::optional<qint64> pageCount{};
    std::optional<QString> kind{};
    std::optional<QString> mimeType{};
    std::optional<SetFileIngestState> ingestState{};
    std::optional<QString> ingestError{};
    std::optional<QString> sourceKind{};
    std::optional<SetFileAnalysisState> analysisState{};
    std::optional<bool> isQuestionBank{};
    std::optional<SetFileQuestionBank> questionBank{};
    std::optional<SetFileFirstLook> firstLook{};
    std::optional<QString> quickQuiz{};
    std::optional<QString> plannerParticipation{};
    std::optional<QString> ingestFailureReason{};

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
    // The role the file gets when it enters the plan: practice for a question bank or a file in
    // `practiceOnly`, else primary reading.
    static QString planEntryRole(const SetFile& file, const QSet<QString>& practiceOnly);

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
