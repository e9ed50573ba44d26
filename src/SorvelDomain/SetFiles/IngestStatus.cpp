/*
 * Builds the shared status for a file still being ingested, counts files by ingest state, and
 * converts the ingest types to and from JSON. Each JSON conversion runs through a constant field
 * table that pairs a key with a member, and the decoder and encoder of a type use the same table,
 * so a key changed there changes both directions at once. The nested analysis mark has its own
 * table and is an optional field of the status.
 */
#include "SorvelDomain/SetFiles/IngestStatus.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QCoreApplication>

namespace sorvel {

// The label is translated when the first call runs, so a translator installed later does not
// change it. The returned reference stays valid until the program's static objects are destroyed.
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
    // Taking ready as the remainder keeps the three counts adding up to total. Five files with one
    // processing, one failed and one without a state give ready = 5 - 1 - 1 = 3.
    summary.ready = summary.total - summary.processing - summary.failed;
    return summary;
}

namespace {
constexpr auto setFileAnalysisMarkFields = json::fields(
    json::required("kind", &SetFileAnalysisMark::kind),
    json::required("label", &SetFileAnalysisMark::label),
    json::required("detail", &SetFileAnalysisMark::detail));
} // namespace

SetFileAnalysisMark SetFileAnalysisMark::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileAnalysisMarkFields, value);
}

QJsonValue SetFileAnalysisMark::toJson() const
{
    return json::encodeFields(setFileAnalysisMarkFields, *this);
}

namespace {
constexpr auto setFileIngestStatusFields = json::fields(
    json::required("indexState", &SetFileIngestStatus::indexState),
    json::required("label", &SetFileIngestStatus::label),
    json::required("tone", &SetFileIngestStatus::tone),
    json::optional("analysis", &SetFileIngestStatus::analysis),
    json::optional("detail", &SetFileIngestStatus::detail));
} // namespace

SetFileIngestStatus SetFileIngestStatus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileIngestStatusFields, value);
}

QJsonValue SetFileIngestStatus::toJson() const
{
    return json::encodeFields(setFileIngestStatusFields, *this);
}

namespace {
constexpr auto setFileIngestSummaryFields = json::fields(
    json::required("total", &SetFileIngestSummary::total),
    json::required("ready", &SetFileIngestSummary::ready),
    json::required("processing", &SetFileIngestSummary::processing),
    json::required("failed", &SetFileIngestSummary::failed));
} // namespace

// Takes the four counts as stored; nothing here recomputes ready from the others.
SetFileIngestSummary SetFileIngestSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileIngestSummaryFields, value);
}

QJsonValue SetFileIngestSummary::toJson() const
{
    return json::encodeFields(setFileIngestSummaryFields, *this);
}

} // namespace sorvel
