#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString tr(const char* source, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("sorvel", source, disambiguation);
}

} // namespace

const SetFileIngestStatus& SetFileIngestStatus::processing()
{
    // A function-local static is initialised once, safely across threads.
    static const SetFileIngestStatus shared{SetFileIngestState::processing, tr("Processing\u2026"),
                                            SetFileIngestStatusTone::processing, std::nullopt, std::nullopt};
    return shared;
}

QString SetFile::skippedStatusLabel()
{
    // Status of a file left out because it has no study content, e.g. a schedule.
    return tr("Skipped", "upload.ingestStatus.skipped");
}

QString SetFile::noStudyContentDetail()
{
    return tr("We found no study content in this file, so it is left out of your plan.");
}

std::optional<SetFileAnalysisMark> SetFile::analysisMark() const
{
    if (analysisState == SetFileAnalysisState::pending)
        return SetFileAnalysisMark{
            SetFileAnalysisMarkKind::analyzing, tr("Analyzing"),
            tr("Ready to read and chat. Mastery analysis is still running in the background.")};
    if (analysisState == SetFileAnalysisState::failed)
        return SetFileAnalysisMark{SetFileAnalysisMarkKind::failed, tr("Analysis failed"),
                                   tr("The file is ready to read and chat. Mastery analysis failed, so this file "
                                      "is missing from mastery tracking.")};
    return std::nullopt;
}

std::optional<SetFileIngestStatus> SetFile::ingestStatus(bool isReading) const
{
    if (!ingestState) {
        if (isReading)
            return SetFileIngestStatus::processing();
        return std::nullopt;
    }
    switch (*ingestState) {
    case SetFileIngestState::processing:
        return SetFileIngestStatus::processing();
    case SetFileIngestState::ready:
        if (isReading)
            return SetFileIngestStatus::processing();
        return SetFileIngestStatus{SetFileIngestState::ready, tr("Ready"), SetFileIngestStatusTone::ready,
                                   analysisMark(), std::nullopt};
    case SetFileIngestState::failed:
        if (ingestFailureReason == QStringLiteral("coverage_empty_after_filtering"))
            return SetFileIngestStatus{SetFileIngestState::failed, skippedStatusLabel(),
                                       SetFileIngestStatusTone::skipped, std::nullopt, noStudyContentDetail()};
        const QString error = text::trimmed(ingestError.value_or(QString()));
        return SetFileIngestStatus{
            SetFileIngestState::failed, tr("Needs attention"), SetFileIngestStatusTone::attention, std::nullopt,
            error.isEmpty() ? tr("We could not read this file. Re-upload it or contact support.") : error};
    }
    return std::nullopt;
}

SetFileIngestSummary SetFileIngestSummary::summarize(const QList<SetFile>& files)
{
    SetFileIngestSummary summary;
    summary.total = files.size();
    for (const SetFile& file : files) {
        if (file.ingestState == SetFileIngestState::processing)
            ++summary.processing;
        else if (file.ingestState == SetFileIngestState::failed)
            ++summary.failed;
    }
    summary.ready = summary.total - summary.processing - summary.failed;
    return summary;
}

SetFileAnalysisMark SetFileAnalysisMark::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<SetFileAnalysisMarkKind>("kind"),
            .label = in.required<QString>("label"),
            .detail = in.required<QString>("detail")};
}

QJsonValue SetFileAnalysisMark::toJson() const
{
    return json::Writer().set("kind", kind).set("label", label).set("detail", detail).value();
}

SetFileIngestStatus SetFileIngestStatus::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.indexState = in.required<SetFileIngestState>("indexState"),
            .label = in.required<QString>("label"),
            .tone = in.required<SetFileIngestStatusTone>("tone"),
            .analysis = in.optional<SetFileAnalysisMark>("analysis"),
            .detail = in.optional<QString>("detail")};
}

QJsonValue SetFileIngestStatus::toJson() const
{
    return json::Writer()
        .set("indexState", indexState)
        .set("label", label)
        .set("tone", tone)
        .setIfPresent("analysis", analysis)
        .setIfPresent("detail", detail)
        .value();
}

SetFileIngestSummary SetFileIngestSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.total = in.required<qint64>("total"),
            .ready = in.required<qint64>("ready"),
            .processing = in.required<qint64>("processing"),
            .failed = in.required<qint64>("failed")};
}

QJsonValue SetFileIngestSummary::toJson() const
{
    return json::Writer()
        .set("total", total)
        .set("ready", ready)
        .set("processing", processing)
        .set("failed", failed)
        .value();
}

} // namespace sorvel
