/*
 * Turns the server's JSON about an uploaded file into plain values and answers questions about
 * them. Progress is decoded key by key, so an unreadable key costs only itself, while the plan
 * status and the objective preview go through constant key tables that serve decoding, encoding
 * and hashing alike. The pending and failure queries walk one ordered list of four tools and share
 * two small word tests; the readiness check uses the same tests but names the tools itself. The
 * queries are const and compute their answer afresh from the fields on each call.
 */
#include "SorvelDomain/Materials/UploadStatus.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace sorvel {

namespace {

// Zero is a real count and stays; -1 becomes absent. The presence test comes first because reading
// an empty optional is undefined.
void dropNegative(std::optional<qint64>& count)
{
    if (count && *count < 0)
        count.reset();
}

} // namespace

// The argument is a copy, so the pointers below reach into that copy and the caller's value is
// untouched.
UploadIngestProgress UploadIngestProgress::make(UploadIngestProgress fields)
{
    // The list holds pointers so that the reset lands in the fields themselves. A new count has to
    // be added here too, or its negative values pass through. Done and total are not compared with
    // each other: 12 of 10 stays as given.
    for (std::optional<qint64>* count :
         {&fields.pagesOcrDone, &fields.pagesTotal, &fields.chapterCount, &fields.structurePagesDone,
          &fields.structurePagesTotal, &fields.sectionsFound, &fields.searchPassagesDone, &fields.searchPassagesTotal})
        dropNegative(*count);
    return fields;
}

UploadIngestProgress UploadIngestProgress::fromJson(const QJsonValue& value)
{
    const json::Reader top(value);
    const QJsonValue nestedValue = top.raw("ingestProgress");
    // A missing "ingestProgress", or one that is no object, is replaced by an empty object, so the
    // reads from inside find nothing and the status beside it still gets through.
    const json::Reader inside(nestedValue.isObject() ? nestedValue.toObject() : QJsonObject());
    std::optional<qint64> chapterCount = top.lenient<qint64>("chapterCount");
    // The choice is made before negatives are dropped. A readable count beside "ingestProgress"
    // wins whatever its value, so -1 there and 7 inside ends as absent, not as 7.
    if (!chapterCount)
        chapterCount = inside.lenient<qint64>("chapterCount");
    // Going through make gives decoded counts the same negative check as counts built in code.
    // Designated initializers must keep the declaration order of the struct.
    return make(UploadIngestProgress{
        .indexStatus = top.lenient<QString>("status"),
        .stage = inside.lenient<QString>("stage"),
        .pagesOcrDone = inside.lenient<qint64>("pagesOcrDone"),
        .pagesTotal = inside.lenient<qint64>("pagesTotal"),
        .chapterCount = chapterCount,
        .updatedAt = inside.lenient<QDateTime>("updatedAt"),
        .recentHeadings = inside.lenient<QList<QString>>("recentHeadings").value_or(QList<QString>()),
        .structurePagesDone = inside.lenient<qint64>("structurePagesDone"),
        .structurePagesTotal = inside.lenient<qint64>("structurePagesTotal"),
        .sectionsFound = inside.lenient<qint64>("sectionsFound"),
        .searchState = inside.lenient<SearchState>("searchState"),
        .searchPassagesDone = inside.lenient<qint64>("searchPassagesDone"),
        .searchPassagesTotal = inside.lenient<qint64>("searchPassagesTotal"),
    });
}

// Covers the same thirteen fields that the defaulted comparison covers. The first result is the
// seed of the second call, so both halves shape the final hash.
size_t qHash(const UploadIngestProgress& p, size_t seed)
{
    seed = qHashMulti(seed, hashOptional(p.indexStatus), hashOptional(p.stage), hashOptional(p.pagesOcrDone),
                      hashOptional(p.pagesTotal), hashOptional(p.chapterCount), hashOptional(p.updatedAt));
    return qHashMulti(seed, p.recentHeadings, hashOptional(p.structurePagesDone), hashOptional(p.structurePagesTotal),
                      hashOptional(p.sectionsFound), hashOptional(p.searchState), hashOptional(p.searchPassagesDone),
                      hashOptional(p.searchPassagesTotal));
}

namespace {

constexpr auto toolResultFields = json::fields(json::optional("runId", &PdfUploadPlanStatus::Tool::Result::runId));

// Pairs each JSON key with its member. A member left out of a table like this one is neither read,
// written nor hashed, although the defaulted comparison still looks at it.
constexpr auto toolFields = json::fields(
    json::optional("enabled", &PdfUploadPlanStatus::Tool::enabled),
    json::optional("status", &PdfUploadPlanStatus::Tool::status),
    json::optional("runStatus", &PdfUploadPlanStatus::Tool::runStatus),
    json::optional("runError", &PdfUploadPlanStatus::Tool::runError),
    json::optional("error", &PdfUploadPlanStatus::Tool::error),
    json::optional("result", &PdfUploadPlanStatus::Tool::result));

constexpr auto planStatusFields = json::fields(
    json::optional("requestId", &PdfUploadPlanStatus::requestId),
    json::optional("fileHash", &PdfUploadPlanStatus::fileHash),
    json::optional("status", &PdfUploadPlanStatus::status),
    json::optional("failureReason", &PdfUploadPlanStatus::failureReason),
    json::optional("flashcards", &PdfUploadPlanStatus::flashcards),
    json::optional("quiz", &PdfUploadPlanStatus::quiz),
    json::optional("studyGuide", &PdfUploadPlanStatus::studyGuide),
    json::optional("imageOcclusion", &PdfUploadPlanStatus::imageOcclusion),
    json::optional("fileName", &PdfUploadPlanStatus::fileName));

// An absent text matches no word, so a tool with neither a status nor a run status counts as
// neither failed nor finished.
bool is(const std::optional<QString>& text, QLatin1StringView word) { return text && *text == word; }

// One tool with its names. The tool is a reference into the status it came from, so a slot must
// not outlive that status. The key is the fixed JSON name; the label is translated text for
// display.
struct ToolSlot {
    const std::optional<PdfUploadPlanStatus::Tool>& tool;
    const char* key;
    QString label;
};

// The order here decides the order of the pending labels and the failed tools, and which failure
// is reported first. Labels are translated on each call, so they follow the language in force at
// that moment.
std::array<ToolSlot, 4> slotsOf(const PdfUploadPlanStatus& s)
{
    return {{{s.flashcards, "flashcards", QCoreApplication::translate("Materials", "flashcards")},
             {s.quiz, "quiz", QCoreApplication::translate("Materials", "quiz")},
             {s.studyGuide, "studyGuide", QCoreApplication::translate("Materials", "study guide")},
             {s.imageOcclusion, "imageOcclusion", QCoreApplication::translate("Materials", "figure selection")}}};
}

// One failed word is enough: a tool that never launched and a launched one whose run failed both
// count.
bool toolFailed(const PdfUploadPlanStatus::Tool& tool)
{
    return is(tool.status, QLatin1StringView("failed")) || is(tool.runStatus, QLatin1StringView("failed"));
}

// Both words are needed. A tool that is "launched" with no completed run is not finished, and
// unless its run failed it counts as still being made.
bool toolFinished(const PdfUploadPlanStatus::Tool& tool)
{
    return is(tool.status, QLatin1StringView("launched")) && is(tool.runStatus, QLatin1StringView("completed"));
}

QString generationFailed() { return QCoreApplication::translate("Materials", "Study task generation failed."); }

} // namespace

PdfUploadPlanStatus::Tool::Result PdfUploadPlanStatus::Tool::Result::fromJson(const QJsonValue& value)
{
    return json::decodeFields(toolResultFields, value);
}
QJsonValue PdfUploadPlanStatus::Tool::Result::toJson() const { return json::encodeFields(toolResultFields, *this); }
size_t qHash(const PdfUploadPlanStatus::Tool::Result& r, size_t seed) { return json::hashFields(toolResultFields, r, seed); }

PdfUploadPlanStatus::Tool PdfUploadPlanStatus::Tool::fromJson(const QJsonValue& value) { return json::decodeFields(toolFields, value); }
QJsonValue PdfUploadPlanStatus::Tool::toJson() const { return json::encodeFields(toolFields, *this); }
size_t qHash(const PdfUploadPlanStatus::Tool& tool, size_t seed) { return json::hashFields(toolFields, tool, seed); }

PdfUploadPlanStatus PdfUploadPlanStatus::fromJson(const QJsonValue& value) { return json::decodeFields(planStatusFields, value); }
QJsonValue PdfUploadPlanStatus::toJson() const { return json::encodeFields(planStatusFields, *this); }
size_t qHash(const PdfUploadPlanStatus& status, size_t seed) { return json::hashFields(planStatusFields, status, seed); }

QList<QString> PdfUploadPlanStatus::pendingToolLabels() const
{
    QList<QString> labels;
    for (const ToolSlot& slot : slotsOf(*this)) {
        // The key is wrapped in a string view because comparing two bare character pointers would
        // compare addresses, not text.
        if (!slot.tool || QLatin1StringView(slot.key) == QLatin1StringView("imageOcclusion"))
            continue;
        const Tool& tool = *slot.tool;
        // An absent "enabled" is not equal to true, so such a tool is never pending. An enabled
        // tool with status "launched" and no run status is listed; once its run is "completed" or
        // "failed" it drops out.
        if (tool.enabled == true && !toolFinished(tool) && !toolFailed(tool))
            labels.append(slot.label);
    }
    return labels;
}

std::optional<QString> PdfUploadPlanStatus::failureMessage() const
{
    for (const ToolSlot& slot : slotsOf(*this)) {
        // The run's own error comes before the tool's error, and the general sentence stands in
        // when both are absent. Whether the tool is enabled plays no part.
        if (slot.tool && toolFailed(*slot.tool))
            return slot.tool->runError.value_or(slot.tool->error.value_or(generationFailed()));
    }
    // Reached only when no tool failed, so a tool's error takes precedence over the reason given
    // for the request.
    if (is(status, QLatin1StringView("failed")))
        return failureReason.value_or(generationFailed());
    return std::nullopt;
}

QList<PdfUploadPlanStatus::FailedTool> PdfUploadPlanStatus::failedTools() const
{
    QList<FailedTool> failed;
    const bool requestFailed = is(status, QLatin1StringView("failed"));
    for (const ToolSlot& slot : slotsOf(*this)) {
        // When the request itself failed, tools still "pending" count as failed too. With
        // flashcards launched and completed and the quiz pending, a failed request lists only the
        // quiz. The figure selection can appear here, unlike in the pending labels.
        if (slot.tool && (toolFailed(*slot.tool) || (requestFailed && is(slot.tool->status, QLatin1StringView("pending")))))
            failed.append({QString::fromLatin1(slot.key), slot.label});
    }
    return failed;
}

bool PdfUploadPlanStatus::isReady(const QString& hash, const QString& request) const
{
    // An absent optional is unequal to any string, so a record without a file hash or request id
    // never matches.
    if (fileHash != hash || requestId != request || !is(status, QLatin1StringView("completed")))
        return false;
    // A tool missing from the record does not hold readiness back, but one that is present must be
    // both enabled and finished. Pointers avoid copying the tools into the list.
    for (const std::optional<Tool>* tool : {&flashcards, &quiz, &studyGuide})
        if (*tool && !((*tool)->enabled == true && toolFinished(**tool)))
            return false;
    // The figure selection needs only to be launched; its run status is not consulted.
    return !imageOcclusion || is(imageOcclusion->status, QLatin1StringView("launched"));
}

namespace {

constexpr auto objectiveFields = json::fields(json::required("text", &UploadObjectivePreview::Section::Objective::text));

constexpr auto sectionFields = json::fields(
    json::required("id", &UploadObjectivePreview::Section::id),
    json::required("title", &UploadObjectivePreview::Section::title),
    json::required("startPage", &UploadObjectivePreview::Section::startPage),
    json::required("endPage", &UploadObjectivePreview::Section::endPage),
    json::required("status", &UploadObjectivePreview::Section::status),
    json::required("objectives", &UploadObjectivePreview::Section::objectives));

// The two ids are the only optional keys. An absent publishedRevisionId is what isPublished reads
// as not published.
constexpr auto previewFields = json::fields(
    json::required("fileHash", &UploadObjectivePreview::fileHash),
    json::optional("compilationInputId", &UploadObjectivePreview::compilationInputId),
    json::optional("publishedRevisionId", &UploadObjectivePreview::publishedRevisionId),
    json::required("state", &UploadObjectivePreview::state),
    json::required("sections", &UploadObjectivePreview::sections));

} // namespace

UploadObjectivePreview::Section::Objective UploadObjectivePreview::Section::Objective::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectiveFields, value);
}
QJsonValue UploadObjectivePreview::Section::Objective::toJson() const { return json::encodeFields(objectiveFields, *this); }
size_t qHash(const UploadObjectivePreview::Section::Objective& o, size_t seed) { return json::hashFields(objectiveFields, o, seed); }

UploadObjectivePreview::Section UploadObjectivePreview::Section::fromJson(const QJsonValue& value)
{
    return json::decodeFields(sectionFields, value);
}
QJsonValue UploadObjectivePreview::Section::toJson() const { return json::encodeFields(sectionFields, *this); }
size_t qHash(const UploadObjectivePreview::Section& s, size_t seed) { return json::hashFields(sectionFields, s, seed); }

UploadObjectivePreview UploadObjectivePreview::fromJson(const QJsonValue& value) { return json::decodeFields(previewFields, value); }
QJsonValue UploadObjectivePreview::toJson() const { return json::encodeFields(previewFields, *this); }
size_t qHash(const UploadObjectivePreview& preview, size_t seed) { return json::hashFields(previewFields, preview, seed); }

QList<UploadObjectivePreview::Section> UploadObjectivePreview::sortedSections() const
{
    // Sorts a copy, so the sections keep their received order.
    QList<Section> sorted = sections;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Section& a, const Section& b) {
        // Pairs compare the first page and then the last: pages 3 to 4 come before 3 to 9, which
        // come before 5 to 6.
        return std::pair(a.startPage, a.endPage) < std::pair(b.startPage, b.endPage);
    });
    return sorted;
}

qint64 UploadObjectivePreview::processedSectionCount() const
{
    // Empty and blocked sections count as processed as well as ready ones: ready, empty and
    // processing give 2.
    return std::count_if(sections.begin(), sections.end(), [](const Section& s) { return s.status != Section::Status::processing; });
}

qint64 UploadObjectivePreview::readyObjectiveCount() const
{
    qint64 count = 0;
    // Objectives attached to a section in another status are left out: a ready section with 3 and
    // a processing one with 2 give 3.
    for (const Section& section : sections)
        if (section.status == Section::Status::ready)
            count += section.objectives.size();
    return count;
}

// The ready state alone is not enough; a revision id must be there too.
bool UploadObjectivePreview::isPublished() const { return state == State::ready && publishedRevisionId.has_value(); }

} // namespace sorvel
