// What the server reports about an uploaded file, over any JSON: the ingest progress never fails on
// an object and holds no negative count; the plan status and the objective preview fail only with
// DecodingError, write back to what they read, and their operations keep their promises.
#include "FuzzSupport.h"

#include "SorvelDomain/Materials/UploadStatus.h"

#include <algorithm>

using namespace sorvel;

namespace {

// Turns a DecodingError into an empty optional; any other exception leaves the target, so the
// fuzzer reports it as a failure.
template <class Record>
std::optional<Record> read(const QJsonValue& value)
{
    try {
        return Record::fromJson(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Decoding and the kind of value must agree in both directions: a DecodingError is accepted only
// for a value that is not an object, and a success only for one that is.
void checkProgress(const QJsonValue& value)
{
    std::optional<UploadIngestProgress> progress;
    try {
        progress = UploadIngestProgress::fromJson(value);
    } catch (const DecodingError&) {
        FUZZ_CHECK(!value.isObject());
        return;
    }
    FUZZ_CHECK(value.isObject());
    for (const auto& count : {progress->pagesOcrDone, progress->pagesTotal, progress->chapterCount, progress->structurePagesDone,
                              progress->structurePagesTotal, progress->sectionsFound, progress->searchPassagesDone,
                              progress->searchPassagesTotal})
        FUZZ_CHECK(!count || *count >= 0);
    // Passing a progress that was just read through make again must change nothing, so reading has
    // to yield values make already accepts as they are.
    FUZZ_CHECK(UploadIngestProgress::make(*progress) == *progress);
}

// Checks how the derived answers relate: a failed tool implies a failure message, and a ready
// status is completed, carries both ids and has no pending tool.
void checkPlanStatus(const PdfUploadPlanStatus& status)
{
    FUZZ_CHECK(fuzz::survivesJson(status));
    const QList<QString> pending = status.pendingToolLabels();
    const QList<PdfUploadPlanStatus::FailedTool> failed = status.failedTools();
    FUZZ_CHECK(pending.size() <= 3 && failed.size() <= 4);
    const std::optional<QString> failure = status.failureMessage();
    for (const auto& tool : failed)
        FUZZ_CHECK(!tool.label.isEmpty());
    if (!failed.isEmpty())
        FUZZ_CHECK(failure.has_value());
    const bool ready = status.isReady(status.fileHash.value_or(QString()), status.requestId.value_or(QString()));
    FUZZ_CHECK(!ready || (status.status == QStringLiteral("completed") && status.fileHash && status.requestId));
    FUZZ_CHECK(!ready || pending.isEmpty());
}

void checkPreview(const UploadObjectivePreview& preview)
{
    FUZZ_CHECK(fuzz::survivesJson(preview));
    const QList<UploadObjectivePreview::Section> sorted = preview.sortedSections();
    FUZZ_CHECK(sorted.size() == preview.sections.size());
    // Equal sizes alone would miss a sort that drops one section and repeats another, such as A, B
    // becoming A, A.
    FUZZ_CHECK(std::is_permutation(sorted.begin(), sorted.end(), preview.sections.begin(), preview.sections.end()));
    // Pairs compare by start page, then by end page: 3-5, 3-9, 4-4 is in order, and sections with
    // equal pages may stand side by side.
    for (qsizetype k = 1; k < sorted.size(); ++k)
        FUZZ_CHECK(std::pair(sorted[k - 1].startPage, sorted[k - 1].endPage) <= std::pair(sorted[k].startPage, sorted[k].endPage));
    FUZZ_CHECK(preview.processedSectionCount() >= 0 && preview.processedSectionCount() <= preview.sections.size());
    FUZZ_CHECK(preview.readyObjectiveCount() >= 0);
    FUZZ_CHECK(!preview.isPublished() || preview.state == UploadObjectivePreview::State::ready);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    checkProgress(*value);
    if (const auto status = read<PdfUploadPlanStatus>(*value))
        checkPlanStatus(*status);
    if (const auto preview = read<UploadObjectivePreview>(*value))
        checkPreview(*preview);
    return 0;
}
