/*
 * Decodes and encodes the schedule of page ranges and borrows the whole-file rules instead of
 * having date rules of its own. A row becomes a SetFileSchedule, the patch becomes a file patch,
 * and the outcome is copied back into a new row or an undo patch. The page range takes no part in
 * that calculation and is carried over from the patch. Decoding a source tolerates bad rows, and
 * the batch check looks only at the number of patches.
 */
#include "SorvelDomain/SetFiles/SectionSchedule.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

SectionScheduleRow SectionScheduleRow::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The start page is the one field a row cannot do without; SectionScheduleSource::fromJson
    // relies on this exception to drop the row.
    const auto start = PlanDecoding::decodeLenientNumber(QStringLiteral("start"), in.object());
    if (!start)
        throw DecodingError(DecodingError::Kind::keyNotFound, QStringLiteral("A section row has pages."),
                            QStringLiteral("start"));
    const auto end = PlanDecoding::decodeLenientNumber(QStringLiteral("end"), in.object());
    // Without a readable end the row covers a single page: start 12 alone gives 12 to 12.
    return {.start = *start,
            .end = end.value_or(*start),
            .finishBy = in.lenient<QString>("finishBy"),
            .buriedUntil = in.lenient<QString>("buriedUntil"),
            .suspended = in.lenient<bool>("suspended")};
}

QJsonValue SectionScheduleRow::toJson() const
{
    return json::Writer()
        .set("start", start)
        .set("end", end)
        .setIfPresent("finishBy", finishBy)
        .setIfPresent("buriedUntil", buriedUntil)
        .setIfPresent("suspended", suspended)
        .value();
}

SetFileSchedule SectionScheduleRow::asFileSchedule(const std::optional<SectionScheduleRow>& row, const QString& sourceId)
{
    // A row stores only dates and the flag, so the other file properties get fixed values here. No
    // row at all gives no dates and not suspended, and an absent flag counts the same as false.
    return {.sourceId = sourceId,
            .isExcluded = false,
            .isStudyEligible = true,
            .finishBy = row ? row->finishBy : std::nullopt,
            .buriedUntil = row ? row->buriedUntil : std::nullopt,
            .isSuspended = row && row->suspended == true,
            .role = QStringLiteral("primary_reading"),
            .isRequired = true};
}

SectionScheduleRow SectionScheduleRow::applying(const SectionSchedulePatch& patch,
                                                const std::optional<SectionScheduleRow>& previous)
{
    const SetFileSchedule after = asFileSchedule(previous, patch.sourceId).applying(patch.asFilePatch());
    // A false flag is stored as absent. A decoded row with an explicit false therefore compares
    // unequal to a row made here with the same pages and dates.
    return {.start = patch.start,
            .end = patch.end,
            .finishBy = after.finishBy,
            .buriedUntil = after.buriedUntil,
            .suspended = after.isSuspended ? std::optional<bool>(true) : std::nullopt};
}

std::optional<SectionScheduleRow> SectionScheduleSource::row(qint64 start, qint64 end) const
{
    if (!sectionSchedule.value)
        return std::nullopt;
    for (const SectionScheduleRow& candidate : *sectionSchedule.value) {
        // Both ends must match, overlap is not enough: with a row for 1 to 10, asking for 1 to 5
        // finds nothing.
        if (candidate.start == start && candidate.end == end)
            return candidate;
    }
    return std::nullopt;
}

SectionScheduleSource SectionScheduleSource::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    SectionScheduleSource source{.id = in.required<QString>("id"),
                                 .fileHash = in.lenient<QString>("uploadedFileHash"),
                                 .finishBy = in.lenient<QString>("finishBy"),
                                 .buriedUntil = in.lenient<QString>("buriedUntil"),
                                 .suspended = in.lenientValue<bool>("suspended", false),
                                 .sectionSchedule = {}};
    // Three outcomes stay distinct: no key leaves the default value, a key that holds no array is
    // served without a list, and an array is served with a list, possibly empty.
    if (in.contains("sectionSchedule")) {
        std::optional<QList<SectionScheduleRow>> rows;
        const QJsonValue list = in.raw("sectionSchedule");
        if (list.isArray()) {
            // Created before the loop, so an array whose rows all fail still yields an empty list
            // rather than none.
            rows.emplace();
            // One bad row never fails the list.
            for (const QJsonValue& element : list.toArray()) {
                try {
                    rows->append(SectionScheduleRow::fromJson(element));
                } catch (const DecodingError&) {
                }
            }
        }
        source.sectionSchedule = PlanServedValue<QList<SectionScheduleRow>>::make(true, std::move(rows));
    }
    return source;
}

// `previous` must be the row as it was before this patch, since the undo is worked out from it.
// The result targets the same source and pages.
std::optional<SectionSchedulePatch> SectionSchedulePatch::undoPatch(const std::optional<SectionScheduleRow>& previous,
                                                                    const QString& today) const
{
    const auto undo = SectionScheduleRow::asFileSchedule(previous, sourceId).applyingForToday(asFilePatch(), today);
    if (!undo)
        return std::nullopt;
    return SectionSchedulePatch{sourceId, start, end, undo->finishBy, undo->buriedUntil, undo->suspended};
}

namespace {
// The changes are SchedulePatch values, which have a keep state besides a value, and so go through
// json::served rather than json::required.
constexpr auto sectionSchedulePatchFields = json::fields(
    json::required("sourceId", &SectionSchedulePatch::sourceId),
    json::required("start", &SectionSchedulePatch::start),
    json::required("end", &SectionSchedulePatch::end),
    json::served("finishBy", &SectionSchedulePatch::finishBy),
    json::served("buriedUntil", &SectionSchedulePatch::buriedUntil),
    json::served("suspended", &SectionSchedulePatch::suspended));
} // namespace

QJsonValue SectionSchedulePatch::toJson() const
{
    return json::encodeFields(sectionSchedulePatchFields, *this);
}

namespace {

QString batchDescription(SectionScheduleBatchError::Case errorCase)
{
    const int maximum = int(SectionScheduleBatchError::maximumBatch);
    switch (errorCase) {
    case SectionScheduleBatchError::Case::empty:
        return QCoreApplication::translate("SetFiles", "Pick a section to change its dates.");
    case SectionScheduleBatchError::Case::tooMany:
        return QCoreApplication::translate("SetFiles", "Change the dates of at most %Ln sections at a time.", nullptr,
                                           maximum);
    }
    // Both cases return above, so only a value outside the enum gets here.
    return {};
}

} // namespace

// The message is translated when the error is constructed; a later language change does not alter
// it.
SectionScheduleBatchError::SectionScheduleBatchError(Case errorCase)
    : Error(batchDescription(errorCase)), case_(errorCase)
{
}

void SectionScheduleBatchError::check(const QList<SectionSchedulePatch>& patches)
{
    if (patches.isEmpty())
        throw SectionScheduleBatchError(Case::empty);
    // The limit itself is allowed: 200 patches pass, 201 throw.
    if (patches.size() > maximumBatch)
        throw SectionScheduleBatchError(Case::tooMany);
}

SectionDatesUnavailable::SectionDatesUnavailable()
    : Error(QCoreApplication::translate("SetFiles", "Section dates aren't available yet."))
{
}

} // namespace sorvel
