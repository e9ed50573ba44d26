#pragma once

#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

// What the plan home shows while a subject has no usable plan yet.
enum class PlanBuildStage { ready, building, stalled, waitingForMaterial };

// One of the four steps the build screen shows while a subject's plan is being built.
struct PlanBuildStep {
    enum class Key { read, objectives, compose, prepare };
    enum class State { done, live, background, blocked, queued };

    Key key = Key::read;
    QString label{};
    State state = State::queued;
    // A short figure beside the label.
    std::optional<QString> count{};
    // One sentence under the step.
    std::optional<QString> note{};

    bool operator==(const PlanBuildStep&) const = default;
};

SORVEL_ENUM_STRINGS(PlanBuildStep::Key, {PlanBuildStep::Key::read, "read"}, {PlanBuildStep::Key::objectives, "objectives"},
                    {PlanBuildStep::Key::compose, "compose"}, {PlanBuildStep::Key::prepare, "prepare"})

// The pure rules and texts of the build screen: what state each file is in, the steps with their
// counts and notes, the progress line, the remaining-time estimate and the notes around them. Page
// sums stop at the largest integer instead of overflowing. Texts from the server (a file's ingest
// error) are handed back as they came, for plain-text display.
namespace PlanBuildSteps {

using IngestMap = QMap<QString, UploadIngestProgress>;

enum class FileState { mapped, reading, queued, failed };

FileState fileState(const SetFile& file, const std::optional<UploadIngestProgress>& ingest);
QList<PlanBuildStep> steps(const QList<SetFile>& files, const IngestMap& ingest,
                           const std::optional<SubjectBuildStatus>& status);
// (pages read, pages known) over the files whose progress knows their page total.
std::pair<qint64, qint64> pagesProgress(const QList<SetFile>& files, const IngestMap& ingest);
qint64 totalPages(const QList<SetFile>& files, const IngestMap& ingest);
PlanBuildStep objectivesStep(const std::optional<SubjectBuildStatus::Facet>& facet, bool objectivesStageSeen,
                             bool readingDone);
QList<PlanBuildStep> composeAndPrepareSteps(const std::optional<SubjectBuildStatus>& status, bool readingDone);
std::optional<QString> planStepNote(const std::optional<QString>& reason);
std::optional<QString> remainingTimeNote(qint64 fileCount, qint64 pageCount, double elapsedSeconds);
QString waitingNote(const QList<PlanBuildStep>& steps);
bool showsFileList(const QList<SetFile>& files, const IngestMap& ingest);
std::optional<QString> largeUploadNote(bool buildActive, bool boundToPublishedMaterial, double elapsedSeconds);
// The objectives facet's inflight states by source key; none when any level is missing. The plan
// home compares it across metadata reads to see objectives move, and reads it for published ones.
using ObjectivesFingerprint = std::optional<QMap<QString, std::optional<QString>>>;
ObjectivesFingerprint objectivesFingerprint(const std::optional<SubjectBuildStatus>& status);
QString fileStatusLabel(const SetFile& file, const std::optional<UploadIngestProgress>& ingest);
QString noMaterialMessage(const std::optional<QList<SetFile>>& files);

} // namespace PlanBuildSteps

} // namespace sorvel
