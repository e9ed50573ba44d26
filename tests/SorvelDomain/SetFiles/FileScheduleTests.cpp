/*
 * Covers the schedule of a source file and the patches that change it. A patch field has three
 * states, keep, clear and set, and both the JSON form and the applying step have to tell them
 * apart. Applying a patch gives a new schedule, while applyingForToday works out the patch that
 * would undo it, judging old dates against a given day. Dates are year-month-day strings
 * throughout.
 */
#include "SorvelDomain/SetFiles/FileSchedule.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using DatePatch = SchedulePatch<QString>;
using FlagPatch = SchedulePatch<bool>;

// Fixes the source id, the role and the remaining flags, so schedules built here differ in their
// dates and suspension alone.
SetFileSchedule schedule(std::optional<QString> finishBy = std::nullopt, std::optional<QString> buriedUntil = std::nullopt,
                         bool suspended = false)
{
    return {"src-1", false, true, std::move(finishBy), std::move(buriedUntil), suspended, "primary_reading", true};
}

// Uses the same source id as schedule() and defaults the later fields to keep, so a case spells
// out just the fields it changes.
SetFileSchedulePatch patch(DatePatch finishBy, DatePatch buriedUntil = DatePatch::keep(),
                           FlagPatch suspended = FlagPatch::keep())
{
    return {"src-1", std::move(finishBy), std::move(buriedUntil), std::move(suspended)};
}

QByteArray compact(const QJsonValue& value) { return json::toCompactJson(value); }

} // namespace

TEST(SetFileSchedulePatch, EncodesKeepAsAbsentClearAsNullSetAsValue)
{
    // A patch counts as empty when all three fields are keep, even though the source id is still
    // written. Clear is a change and appears as null, which keeps it distinct from set(false),
    // written as false. Keys are in sorted order because QJsonObject stores them that way.
    struct Case {
        SetFileSchedulePatch patch;
        QByteArray json;
        bool empty;
    } cases[] = {
        {patch(DatePatch::keep()), R"({"sourceId":"src-1"})", true},
        {patch(DatePatch::keep(), DatePatch::clear()), R"({"buriedUntil":null,"sourceId":"src-1"})", false},
        {patch(DatePatch::set("2024-04-20"), DatePatch::keep(), FlagPatch::clear()),
         R"({"finishBy":"2024-04-20","sourceId":"src-1","suspended":null})", false},
        {patch(DatePatch::keep(), DatePatch::set("2024-04-12"), FlagPatch::set(false)),
         R"({"buriedUntil":"2024-04-12","sourceId":"src-1","suspended":false})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(compact(c.patch.toJson()), c.json);
        EXPECT_EQ(c.patch.isEmpty(), c.empty);
    }
}

TEST(SetFileSchedule, ApplyingChangesOnlyTheDatesAndSuspension)
{
    const SetFileSchedule before = schedule("2024-04-20", "2024-04-15", true);
    // Clearing the flag gives false, since a schedule's suspension has no unset state. The patch's
    // source id is neither compared nor copied: the result keeps "src-1".
    SetFileSchedulePatch other = patch(DatePatch::clear(), DatePatch::keep(), FlagPatch::clear());
    other.sourceId = "another-source";
    const SetFileSchedule after = before.applying(other);
    EXPECT_FALSE(after.finishBy);
    EXPECT_EQ(after.buriedUntil, "2024-04-15");
    EXPECT_FALSE(after.isSuspended);
    EXPECT_EQ(after.sourceId, "src-1");
    EXPECT_EQ(after.role, before.role);

    const SetFileSchedule set = schedule().applying(patch(DatePatch::set("2024-05-01"), DatePatch::set("2024-04-12"),
                                                          FlagPatch::set(true)));
    EXPECT_EQ(set, schedule("2024-05-01", "2024-04-12", true));
}

TEST(SetFileSchedule, UndoPatchAgainstToday)
{
    const QString today = "2024-04-10";
    // An old value is worth restoring only if it still counts today. With today at 2024-04-10, a
    // finish-by of 04-10 is restored but one of 04-01 is undone by clearing. A bury has to end
    // later than today, so one until 04-10 is cleared while one until 04-12 is set again. When
    // nothing that counted has changed, as when clearing a past finish-by or setting equal values,
    // there is no undo.
    struct Case {
        const char* name;
        SetFileSchedule before;
        SetFileSchedulePatch sent;
        std::optional<SetFileSchedulePatch> undo;
    } cases[] = {
        {"set finish-by on a file without one", schedule(), patch(DatePatch::set("2024-04-20")),
         patch(DatePatch::clear())},
        {"move a future finish-by", schedule("2024-04-20"), patch(DatePatch::set("2024-05-01")),
         patch(DatePatch::set("2024-04-20"))},
        {"finish-by of today still counts", schedule("2024-04-10"), patch(DatePatch::set("2024-05-01")),
         patch(DatePatch::set("2024-04-10"))},
        {"move a past finish-by", schedule("2024-04-01"), patch(DatePatch::set("2024-05-01")),
         patch(DatePatch::clear())},
        {"clear a past finish-by", schedule("2024-04-01"), patch(DatePatch::clear()), std::nullopt},
        {"clear a future finish-by", schedule("2024-04-20"), patch(DatePatch::clear()),
         patch(DatePatch::set("2024-04-20"))},
        {"rebury a bury that ends today", schedule(std::nullopt, "2024-04-10"),
         patch(DatePatch::keep(), DatePatch::set("2024-04-12")), patch(DatePatch::keep(), DatePatch::clear())},
        {"unbury a running bury", schedule(std::nullopt, "2024-04-12"), patch(DatePatch::keep(), DatePatch::clear()),
         patch(DatePatch::keep(), DatePatch::set("2024-04-12"))},
        {"suspend", schedule(), patch(DatePatch::keep(), DatePatch::keep(), FlagPatch::set(true)),
         patch(DatePatch::keep(), DatePatch::keep(), FlagPatch::clear())},
        {"resume", schedule(std::nullopt, std::nullopt, true), patch(DatePatch::keep(), DatePatch::keep(), FlagPatch::clear()),
         patch(DatePatch::keep(), DatePatch::keep(), FlagPatch::set(true))},
        {"set what is already there", schedule("2024-04-20", "2024-04-15", true),
         patch(DatePatch::set("2024-04-20"), DatePatch::set("2024-04-15"), FlagPatch::set(true)), std::nullopt},
        {"keep everything", schedule("2024-04-20"), patch(DatePatch::keep()), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The return value is the undo patch, not the changed schedule; nullopt means there is
        // nothing to undo.
        const auto undo = c.before.applyingForToday(c.sent, today);
        EXPECT_EQ(undo, c.undo);
        if (undo) {
            EXPECT_EQ(undo->sourceId, c.before.sourceId);
        }
    }

    // Sending the undo restores the dates that counted.
    const SetFileSchedule before = schedule("2024-04-20", "2024-04-15", false);
    // The undo sets finish-by back to 04-20 and the bury to 04-15 and clears the suspension. The
    // full equality below works because both old dates lie after today; an expired date would come
    // back empty instead.
    const SetFileSchedulePatch sent = patch(DatePatch::clear(), DatePatch::set("2024-04-30"), FlagPatch::set(true));
    const auto undo = before.applyingForToday(sent, today);
    ASSERT_TRUE(undo);
    EXPECT_EQ(before.applying(sent).applying(*undo), before);
}

TEST(SetFileSchedule, BuriedAndHeld)
{
    // The bury date is the first day the file is free again: until 04-10 is already over on 04-10,
    // until 04-11 still hides it. Being held means buried or suspended, so either one is enough.
    EXPECT_FALSE(schedule(std::nullopt, "2024-04-10").isBuried("2024-04-10"));
    EXPECT_TRUE(schedule(std::nullopt, "2024-04-11").isBuried("2024-04-10"));
    EXPECT_FALSE(schedule().isBuried("2024-04-10"));
    EXPECT_TRUE(schedule(std::nullopt, std::nullopt, true).isHeld("2024-04-10"));
    EXPECT_TRUE(schedule(std::nullopt, "2024-04-11").isHeld("2024-04-10"));
    EXPECT_FALSE(schedule(std::nullopt, "2024-04-10").isHeld("2024-04-10"));

    SetFileSchedule s = schedule();
    s.role = "course_context";
    EXPECT_TRUE(s.isCourseContext());
    EXPECT_FALSE(s.isLibrary());
    // The role is matched with regard to case, so the capitalised spelling isn't taken for a
    // library.
    s.role = "Library";
    EXPECT_FALSE(s.isLibrary());
}

TEST(SetFileSchedule, DatesUnavailableDescription)
{
    EXPECT_EQ(SetFileDatesUnavailable().description(), "File dates aren't available yet.");
}
