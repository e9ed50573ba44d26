/*
 * Covers the dates and suspension of page ranges within a source, from decoding to editing and
 * undoing. Rows and sources are read from JSON leniently, while their required fields still throw
 * DecodingError. A patch holds a keep, clear or set choice per field; applying turns it and an
 * optional earlier row into a new row, and undoPatch builds the patch that leads back. Batches of
 * patches are checked for size separately.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using DatePatch = SchedulePatch<QString>;
using FlagPatch = SchedulePatch<bool>;

// Every patch targets pages 10 to 20 of the same source, and fields not given are left as keep, so
// a test names just what it changes.
SectionSchedulePatch sectionPatch(DatePatch finishBy, DatePatch buriedUntil = DatePatch::keep(),
                                  FlagPatch suspended = FlagPatch::keep())
{
    return {"src-1", 10, 20, std::move(finishBy), std::move(buriedUntil), std::move(suspended)};
}

SectionScheduleRow rowOf(const char* json) { return SectionScheduleRow::fromJson(json::parseOrThrow(json)); }

} // namespace

TEST(SectionScheduleRow, DecodesLeniently)
{
    // Pages accept numeric strings and are rounded, so 14.6 gives 15, and a missing or null end
    // falls back to start. Dates and the flag with a wrong type are read as absent instead of
    // failing the row.
    struct Case {
        const char* json;
        SectionScheduleRow row;
    } cases[] = {
        {R"({"start":3})", {3, 3, std::nullopt, std::nullopt, std::nullopt}},
        {R"({"start":"12","end":14.6})", {12, 15, std::nullopt, std::nullopt, std::nullopt}},
        {R"({"start":1,"end":null,"finishBy":20240501,"suspended":"true"})", {1, 1, std::nullopt, std::nullopt, std::nullopt}},
        {R"({"start":1,"end":2,"finishBy":"2024-05-01","buriedUntil":"2024-04-12","suspended":true})",
         {1, 2, QStringLiteral("2024-05-01"), QStringLiteral("2024-04-12"), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(rowOf(c.json), c.row);
        EXPECT_EQ(SectionScheduleRow::fromJson(c.row.toJson()), c.row);
    }
    // The end taken from start is written out, so the encoded row no longer depends on the
    // fallback.
    EXPECT_EQ(json::toCompactJson(rowOf(R"({"start":3})").toJson()), R"({"end":3,"start":3})");

    // An end alone is not enough: without a start the row has no pages, and null counts as
    // missing.
    for (const char* missing : {R"({})", R"({"start":null,"end":4})"}) {
        SCOPED_TRACE(missing);
        try {
            rowOf(missing);
            // Without this the test would pass silently if nothing were thrown.
            ADD_FAILURE() << "decoded a row without pages";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::keyNotFound);
            EXPECT_EQ(e.debugDescription(), "A section row has pages.");
        }
    }
    try {
        // A start that is present but not numeric is a different error from a missing one, hence
        // the other message.
        rowOf(R"({"start":"x"})");
        ADD_FAILURE() << "decoded a non-numeric start";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.debugDescription(), "Expected a numeric value.");
    }
    // The fallback to start covers a missing or null end, not an unreadable one.
    EXPECT_THROW(rowOf(R"({"start":1,"end":"y"})"), DecodingError);
}

TEST(SectionScheduleSource, Decodes)
{
    // Holds a hash and a flag of the wrong type, which are ignored, and a list in which two of
    // four entries are unusable.
    const auto source = SectionScheduleSource::fromJson(json::parseOrThrow(
        R"({"id":"s1","uploadedFileHash":7,"finishBy":"2024-05-01","suspended":"yes",
            "sectionSchedule":[{"start":1,"end":4},{"end":9},{"start":5,"end":9},7]})"));
    EXPECT_EQ(source.id, "s1");
    EXPECT_FALSE(source.fileHash);
    EXPECT_EQ(source.finishBy, "2024-05-01");
    EXPECT_FALSE(source.suspended);
    ASSERT_TRUE(source.sectionSchedule.served);
    ASSERT_TRUE(source.sectionSchedule.value);
    // The entry without a start and the bare number are skipped one by one. The two good rows
    // stay, in their order.
    ASSERT_EQ(source.sectionSchedule.value->size(), 2);
    EXPECT_EQ(source.sectionSchedule.value->at(0).start, 1);
    EXPECT_EQ(source.sectionSchedule.value->at(1).start, 5);

    // Served tells whether the key was present at all, and value whether it held a list. A null or
    // an object is therefore served without a value, while an empty list is a value with zero
    // rows.
    struct Case {
        const char* json;
        bool served;
        std::optional<qsizetype> rows;
    } cases[] = {
        {R"({"id":"s"})", false, std::nullopt},
        {R"({"id":"s","sectionSchedule":null})", true, std::nullopt},
        {R"({"id":"s","sectionSchedule":{"start":1}})", true, std::nullopt},
        {R"({"id":"s","sectionSchedule":[]})", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto s = SectionScheduleSource::fromJson(json::parseOrThrow(c.json));
        EXPECT_EQ(s.sectionSchedule.served, c.served);
        EXPECT_EQ(s.sectionSchedule.value ? std::optional<qsizetype>(s.sectionSchedule.value->size()) : std::nullopt,
                  c.rows);
        EXPECT_FALSE(s.suspended);
    }
    // The id is the strict part of a source: it must be there and be a string.
    EXPECT_THROW(SectionScheduleSource::fromJson(json::parseOrThrow(R"({"sectionSchedule":[]})")), DecodingError);
    EXPECT_THROW(SectionScheduleSource::fromJson(json::parseOrThrow(R"({"id":4})")), DecodingError);
}

TEST(SectionScheduleSource, RowByPageRange)
{
    SectionScheduleSource source;
    source.id = "s";
    // A source without a schedule has no rows to find, which is not an error.
    EXPECT_FALSE(source.row(1, 4));
    source.sectionSchedule = PlanServedValue<QList<SectionScheduleRow>>::make(
        true, QList<SectionScheduleRow>{{1, 4, QStringLiteral("first"), std::nullopt, std::nullopt},
                                        {1, 5, QStringLiteral("other"), std::nullopt, std::nullopt},
                                        {1, 4, QStringLiteral("second"), std::nullopt, std::nullopt}});
    // Start and end must both match, so the row for 1 to 5 is passed over. Of two rows with the
    // same range the first wins.
    EXPECT_EQ(source.row(1, 4)->finishBy, "first");
    EXPECT_FALSE(source.row(4, 1));
}

TEST(SectionSchedulePatch, EncodingAndBatchLimits)
{
    // Even a patch that changes nothing encodes its source and pages, which say what it is about.
    const auto empty = sectionPatch(DatePatch::keep());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(json::toCompactJson(empty.toJson()), R"({"end":20,"sourceId":"src-1","start":10})");
    // The three choices look different in JSON: keep leaves the key out, clear writes null and set
    // writes the value, including false.
    EXPECT_EQ(json::toCompactJson(sectionPatch(DatePatch::set("2024-05-01"), DatePatch::clear(), FlagPatch::set(false)).toJson()),
              R"({"buriedUntil":null,"end":20,"finishBy":"2024-05-01","sourceId":"src-1","start":10,"suspended":false})");

    // Both edges are covered: 0 and 201 fail, 1 and 200 pass. The description is null where no
    // error is expected, and the loop moves on before reading it.
    struct Case {
        qsizetype count;
        std::optional<SectionScheduleBatchError::Case> error;
        const char* description;
    } cases[] = {
        {0, SectionScheduleBatchError::Case::empty, "Pick a section to change its dates."},
        {1, std::nullopt, nullptr},
        {200, std::nullopt, nullptr},
        {201, SectionScheduleBatchError::Case::tooMany, "Change the dates of at most 200 sections at a time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const QList<SectionSchedulePatch> batch(c.count, empty);
        if (!c.error) {
            EXPECT_NO_THROW(SectionScheduleBatchError::check(batch));
            continue;
        }
        try {
            SectionScheduleBatchError::check(batch);
            ADD_FAILURE() << "batch passed";
        } catch (const SectionScheduleBatchError& e) {
            EXPECT_EQ(e.errorCase(), *c.error);
            EXPECT_EQ(e.description(), c.description);
        }
    }
    EXPECT_EQ(SectionDatesUnavailable().description(), "Section dates aren't available yet.");
}

TEST(SectionSchedulePatch, ApplyingAndUndo)
{
    // Setting the flag to false on a row that never had it leaves it without a value, so "not
    // suspended" has one form.
    EXPECT_EQ(SectionScheduleRow::applying(sectionPatch(DatePatch::keep(), DatePatch::keep(), FlagPatch::set(false)),
                                           std::nullopt),
              (SectionScheduleRow{10, 20, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(SectionScheduleRow::applying(sectionPatch(DatePatch::keep(), DatePatch::keep(), FlagPatch::set(true)),
                                           std::nullopt)
                  .suspended,
              true);
    const SectionScheduleRow previous{1, 2, QStringLiteral("2024-04-20"), QStringLiteral("2024-04-15"), true};
    // Pages come from the patch, 10 to 20, and not from the earlier row. The kept flag carries
    // over, the cleared date goes.
    EXPECT_EQ(SectionScheduleRow::applying(sectionPatch(DatePatch::set("2024-05-01"), DatePatch::clear()), previous),
              (SectionScheduleRow{10, 20, QStringLiteral("2024-05-01"), std::nullopt, true}));

    // Earlier than all dates used here, so none of them has passed yet.
    const QString today = "2024-04-10";
    // There was no date before, so going back means clearing it.
    EXPECT_EQ(sectionPatch(DatePatch::set("2024-05-01")).undoPatch(std::nullopt, today),
              sectionPatch(DatePatch::clear()));
    // The patch sets the date the row already had. Nothing changed, so there is no undo patch.
    EXPECT_EQ(sectionPatch(DatePatch::set("2024-04-20")).undoPatch(previous, today), std::nullopt);
    // Only the touched field is restored; the dates stay on keep.
    EXPECT_EQ(sectionPatch(DatePatch::keep(), DatePatch::keep(), FlagPatch::clear()).undoPatch(previous, today),
              sectionPatch(DatePatch::keep(), DatePatch::keep(), FlagPatch::set(true)));

    // A missing row still gives a complete schedule for the given source id, and a row's suspended
    // flag is carried into it.
    const auto schedule = SectionScheduleRow::asFileSchedule(std::nullopt, "src-9");
    EXPECT_EQ(schedule, (SetFileSchedule{"src-9", false, true, std::nullopt, std::nullopt, false, "primary_reading", true}));
    EXPECT_TRUE(SectionScheduleRow::asFileSchedule(previous, "src-9").isSuspended);
}
