#include "SorvelDomain/SetFiles/IngestStatus.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QCoreApplication>

namespace sorvel {

const SetFileIngestStatus& SetFileIngestStatus::processing()
{
    // A function-local static is initialised once, safely across threads.
    static const SetFileIngestStatus shared{SetFileIngestState::processing,
                                            QCoreApplication::translate("SetFiles", "Processing\u2026"),
                                            SetFileIngestStatusTone::processing, std::nullopt, std::nullopt};
    return shared;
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
