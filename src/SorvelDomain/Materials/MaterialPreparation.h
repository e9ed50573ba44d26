#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How far an uploaded file has come, as the learner reads it: bytes sent, the five preparation
// steps and the status line. Built in memory on every refresh; texts in the current locale.
namespace sorvel {

struct BookMapProgress;
struct OnboardingMaterialFile;
struct PdfUploadPlanStatus;
struct ProcessingGeneration;
struct SetFile;
struct UploadIngestProgress;

struct MaterialTransfer {
    qint64 sent = 0;
    qint64 expected = 0;
    QDateTime measuredAt{};

    bool operator==(const MaterialTransfer&) const = default;
};

struct MaterialPreparationStep {
    enum class Kind { upload, read, structure, search, objectives };
    enum class State { queued, running, finalizing, done, skipped, failed, ended };
    struct Metric {
        QString label{};
        QString value{};
        bool operator==(const Metric&) const = default;
    };

    Kind kind = Kind::upload;
    State state = State::queued;
    // In the step's unit: megabytes for the upload, else pages or passages.
    std::optional<double> done{};
    std::optional<double> total{};
    // Fraction digits shown: 1 for megabytes, 0 otherwise.
    int decimals = 0;
    QString summary{};
    // Shown instead of counts while the step has none.
    std::optional<QString> placeholder{};
    QList<Metric> metrics{};
    // What the step does or waits for, or why it failed.
    std::optional<QString> activity{};

    bool operator==(const MaterialPreparationStep&) const = default;

    bool isActive() const { return state == State::running || state == State::finalizing; }
    bool hasCounts() const { return done && total && *total > 0; }
    // Done share capped at 1 (1 once finalizing); 0 for a failed step without counts.
    std::optional<double> fraction() const;
    QString title() const;
    QString formatCount(double value) const;
    // Exactly `decimals` fraction digits, halves away from zero, no grouping.
    static QString formatNumber(double value, int decimals);
    // The words after a count, in the plural form of the rounded total.
    QString unitText() const;
    QString progressText() const;

    static MaterialPreparationStep uploadReceived(qint64 byteCount);
    // Read, structure, search and objectives before anything has started.
    static QList<MaterialPreparationStep> waitingSteps();
    static QList<MaterialPreparationStep> ingestSteps(qint64 byteCount, const std::optional<SetFile>& setFile,
                                                      const std::optional<UploadIngestProgress>& ingest, bool fileReady);
    static MaterialPreparationStep readStep(const std::optional<UploadIngestProgress>& ingest, const std::optional<QString>& stage,
                                            bool pastReading, bool hasRecord, bool zeroPages, std::optional<qint64> pageCount);
    static MaterialPreparationStep structureStep(const std::optional<UploadIngestProgress>& ingest,
                                                 const std::optional<QString>& stage, bool pastReading, bool zeroPages);
    static MaterialPreparationStep searchStep(const std::optional<UploadIngestProgress>& ingest, bool pastReading,
                                              bool fileReady, bool zeroPages);
};
SORVEL_ENUM_STRINGS(MaterialPreparationStep::Kind, {MaterialPreparationStep::Kind::upload, "Upload"},
                    {MaterialPreparationStep::Kind::read, "Read"}, {MaterialPreparationStep::Kind::structure, "Structure"},
                    {MaterialPreparationStep::Kind::search, "Search"},
                    {MaterialPreparationStep::Kind::objectives, "Objectives"})

struct MaterialPreparationStatus {
    enum class Stage { uploading, preprocessing, processing, ready };
    // The line about the study tools requested with the upload.
    struct Outputs {
        QString text{};
        std::optional<QString> activity{};
        bool failed = false;
        bool operator==(const Outputs&) const = default;
    };

    Stage stage = Stage::uploading;
    double fraction = 0;
    QString detail{};
    bool failed = false;
    bool indeterminate = false;
    // In the order upload, read, structure, search, objectives; some statuses hold the upload alone.
    QList<MaterialPreparationStep> steps{};
    bool fileReady = false;
    std::optional<QString> staleNote{};
    std::optional<qint64> staleMinutes{};
    bool noStudyContent = false;
    bool removedFromSubject = false;
    std::optional<Outputs> outputs{};
    // False for files that are no primary study material (errata).
    bool studySource = true;

    bool operator==(const MaterialPreparationStatus&) const = default;

    bool feedsStudy() const { return studySource && (fileReady || !failed); }
    // The book map's line for the file; `pageCount` is the page total the caller knows.
    BookMapProgress bookMapProgress(std::optional<qint64> pageCount) const;
    // The book map's bar, 0 to 1.
    double bookMapFraction(const BookMapProgress& progress) const;

    // The whole status of a picked file; `generations` are accepted and not read.
    static MaterialPreparationStatus build(const OnboardingMaterialFile& file, const std::optional<MaterialTransfer>& transfer,
                                           const std::optional<SetFile>& setFile, const QList<ProcessingGeneration>& generations,
                                           const std::optional<UploadIngestProgress>& ingest,
                                           const std::optional<PdfUploadPlanStatus>& planStatus, const QDateTime& now);
    // A file still being sent; the later steps listed when asked for.
    static MaterialPreparationStatus transferring(MaterialPreparationStep::State state, qint64 sent, qint64 expected,
                                                  const std::optional<QString>& detail, const std::optional<QString>& activity,
                                                  bool includeLaterSteps);
    static MaterialPreparationStatus deckImport(qint64 byteCount, const std::optional<SetFile>& setFile);
    static MaterialPreparationStatus removed(qint64 byteCount);
    static QString removedDetail();
    // Received, with no report from the server yet.
    static MaterialPreparationStatus awaitingProgress(qint64 byteCount, const QString& detail);
    // Megabytes sent of the whole: "3.1 / 12.0 MB".
    static QString transferText(qint64 sent, qint64 expected);
};
SORVEL_ENUM_STRINGS(MaterialPreparationStatus::Stage, {MaterialPreparationStatus::Stage::uploading, "Uploading"},
                    {MaterialPreparationStatus::Stage::preprocessing, "Preprocessing"},
                    {MaterialPreparationStatus::Stage::processing, "Processing"},
                    {MaterialPreparationStatus::Stage::ready, "Ready"})

} // namespace sorvel
