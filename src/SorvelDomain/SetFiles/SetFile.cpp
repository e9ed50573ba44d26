/*
 * Answers questions about a subject's files from their stored marks: what type a file is, whether
 * it counts as study material, how it enters the plan and which status to show. Errata and
 * highlight selections are secondary sources, which the two list-wide checks pass over. The status
 * combines the stored ingest state with a running reading job, and only a ready file gets the
 * analysis mark added. Nothing here changes a file; the status texts are translated on each call.
 */
#include "SorvelDomain/SetFiles/SetFile.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanEntryRole.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// A file without a source kind equals neither marker and so counts as a study source.
bool isSecondarySource(const std::optional<QString>& sourceKind)
{
    return sourceKind == QStringLiteral("errata") || sourceKind == QStringLiteral("highlight_selection");
}

} // namespace

bool SetFile::isPdf() const
{
    // Asked of every file each time a list is drawn: no lower-cased copy of the name.
    const QLatin1StringView pdf("application/pdf");
    // Any one sign is enough: "Notes.PDF" passes by its name alone, whereas the two type fields
    // must match exactly, including case.
    return fileName.endsWith(QLatin1StringView(".pdf"), Qt::CaseInsensitive) || contentType == pdf || mimeType == pdf;
}

bool SetFile::isDeck() const
{
    return fileName.endsWith(QLatin1StringView(".apkg"), Qt::CaseInsensitive) || kind == QLatin1StringView("deck");
}

bool SetFile::isStudySource() const { return !isSecondarySource(sourceKind); }

// Needs the failed state as well as the reason, so a reason left on a file in another state has no
// effect. ingestStatus tests the same reason text; keep the two in step.
bool SetFile::hasNoStudyContent() const
{
    return ingestState == SetFileIngestState::failed &&
           ingestFailureReason == QStringLiteral("coverage_empty_after_filtering");
}

bool SetFile::isFailedOrErrata() const
{
    // Narrower than the secondary-source test: a highlight selection counts here only if its
    // ingest failed.
    return ingestState == SetFileIngestState::failed || sourceKind == QStringLiteral("errata");
}

bool SetFile::allStudySourcesFailed(const QList<SetFile>& files)
{
    // Without this check an empty list would fall through the loop and return true.
    if (files.isEmpty())
        return false;
    for (const SetFile& file : files) {
        if (isSecondarySource(file.sourceKind))
            continue;
        // A file with no ingest state yet counts as not failed, so it is enough to make the answer
        // false.
        if (file.ingestState != SetFileIngestState::failed)
            return false;
    }
    return true;
}

qint64 SetFile::excludedStudyFileCount(const QList<SetFile>& files, const QMap<QString, SetFileSchedule>& schedules)
{
    qint64 count = 0;
    for (const SetFile& file : files) {
        if (isSecondarySource(file.sourceKind) || file.ingestState == SetFileIngestState::failed)
            continue;
        // An entry for the file settles the matter in both directions: an eligible entry keeps the
        // file in even if its own participation says excluded.
        const auto schedule = schedules.constFind(file.id);
        const bool leftOut =
            schedule != schedules.cend() ? !schedule->isStudyEligible : file.isExcludedFromPlan();
        // All or nothing: three files left out give 3, but two left out and one taking part give
        // 0. The result is also 0 when no file qualifies for the count.
        if (!leftOut)
            return 0;
        ++count;
    }
    return count;
}

QString SetFile::planEntryRole(const SetFile& file, const QSet<QString>& practiceOnly)
{
    // questionBank counts by its mere presence, whatever it holds, while isQuestionBank must be
    // explicitly true.
    return PlanEntryRole::forPractice(file.questionBank || file.isQuestionBank == true || practiceOnly.contains(file.id));
}

namespace {
constexpr auto setFileFields = json::fields(
    json::required("id", &SetFile::id),
    json::required("fileName", &SetFile::fileName),
    json::optional("uploadDate", &SetFile::uploadDate),
    json::optional("importedAt", &SetFile::importedAt),
    json::optional("storagePath", &SetFile::storagePath),
    json::optional("contentType", &SetFile::contentType),
    json::optional("pageCount", &SetFile::pageCount),
    json::optional("kind", &SetFile::kind),
    json::optional("mimeType", &SetFile::mimeType),
    json::optional("ingestState", &SetFile::ingestState),
    json::optional("ingestError", &SetFile::ingestError),
    json::optional("sourceKind", &SetFile::sourceKind),
    json::optional("analysisState", &SetFile::analysisState),
    json::optional("isQuestionBank", &SetFile::isQuestionBank),
    json::optional("questionBank", &SetFile::questionBank),
    json::optional("firstLook", &SetFile::firstLook),
    json::optional("quickQuiz", &SetFile::quickQuiz),
    json::optional("plannerParticipation", &SetFile::plannerParticipation),
    json::optional("ingestFailureReason", &SetFile::ingestFailureReason));
} // namespace

SetFile SetFile::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileFields, value);
}

QJsonValue SetFile::toJson() const
{
    return json::encodeFields(setFileFields, *this);
}

QString SetFile::skippedStatusLabel()
{
    // Status of a file left out because it has no study content, e.g. a schedule.
    return QCoreApplication::translate("SetFiles", "Skipped", "upload.ingestStatus.skipped");
}

QString SetFile::noStudyContentDetail()
{
    return QCoreApplication::translate("SetFiles",
                                       "We found no study content in this file, so it is left out of your plan.");
}

// Does not look at the ingest state itself; ingestStatus asks for the mark only when the file is
// ready. States other than pending and failed, and an absent one, give no mark.
std::optional<SetFileAnalysisMark> SetFile::analysisMark() const
{
    if (analysisState == SetFileAnalysisState::pending)
        return SetFileAnalysisMark{
            SetFileAnalysisMarkKind::analyzing, QCoreApplication::translate("SetFiles", "Analyzing"),
            QCoreApplication::translate(
                "SetFiles", "Ready to read and chat. Mastery analysis is still running in the background.")};
    if (analysisState == SetFileAnalysisState::failed)
        return SetFileAnalysisMark{
            SetFileAnalysisMarkKind::failed, QCoreApplication::translate("SetFiles", "Analysis failed"),
            QCoreApplication::translate("SetFiles", "The file is ready to read and chat. Mastery analysis failed, "
                                                    "so this file is missing from mastery tracking.")};
    return std::nullopt;
}

std::optional<SetFileIngestStatus> SetFile::ingestStatus(bool isReading) const
{
    // With no stored state, a running job is the only thing to report.
    if (!ingestState) {
        if (isReading)
            return SetFileIngestStatus::processing();
        return std::nullopt;
    }
    switch (*ingestState) {
    case SetFileIngestState::processing:
        return SetFileIngestStatus::processing();
    case SetFileIngestState::ready:
        // A running job hides the ready state and its analysis mark. The failed case below does
        // not consult `isReading`, so a failed file keeps its failure status during a job.
        if (isReading)
            return SetFileIngestStatus::processing();
        return SetFileIngestStatus{SetFileIngestState::ready, QCoreApplication::translate("SetFiles", "Ready"),
                                   SetFileIngestStatusTone::ready, analysisMark(), std::nullopt};
    case SetFileIngestState::failed:
        // Must come before the general failure, which would otherwise show this file as needing
        // attention.
        if (ingestFailureReason == QStringLiteral("coverage_empty_after_filtering"))
            return SetFileIngestStatus{SetFileIngestState::failed, skippedStatusLabel(),
                                       SetFileIngestStatusTone::skipped, std::nullopt, noStudyContentDetail()};
        // Trimmed so that a blank error gets the general advice instead of an empty detail. A case
        // added after this one needs braces around this block, because C++ forbids jumping past
        // the initialization.
        const QString error = text::trimmed(ingestError.value_or(QString()));
        return SetFileIngestStatus{
            SetFileIngestState::failed, QCoreApplication::translate("SetFiles", "Needs attention"),
            SetFileIngestStatusTone::attention, std::nullopt,
            error.isEmpty()
                ? QCoreApplication::translate("SetFiles", "We could not read this file. Re-upload it or contact support.")
                : error};
    }
    return std::nullopt;
}

} // namespace sorvel
