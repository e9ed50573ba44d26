/*
 * Checks the edits made to a plan structure, which is loose JSON with a list under
 * expectedSources. An edit takes a structure and returns a changed one, or nothing when there is
 * nothing to change. Including files also returns the old values of the keys it touched; addedRows
 * joins these with the saved structure, and revertingRows uses the rows to undo. Tables pin down
 * single edits, and a random run checks that including and undoing gives back the same structure.
 */
#include "SorvelData/Repositories/PlanStructureEdits.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace sorvel;
namespace edits = sorvel::PlanStructureEdits;

namespace {

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void; text that doesn't
// parse fails the test and yields a default value.
AnyCodable json(const char* text)
{
    const auto value = AnyCodable::parse(QString::fromUtf8(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(AnyCodable());
}

// A structure whose sources are the given entries, next to a key no edit owns.
AnyCodable structure(const char* sources)
{
    // The temporary string lives until the end of the full expression, so c_str() stays valid
    // while json reads it.
    return json((std::string(R"({"planId":"p","expectedSources":)") + sources + "}").c_str());
}

// The id doubles as the hash that edits look for: file("h1") matches entries whose
// uploadedFileHash is "h1".
SetFile file(const char* id)
{
    SetFile f;
    f.id = QString::fromUtf8(id);
    f.fileName = f.id + ".pdf";
    return f;
}

TEST(PlanStructureEdits, EditsChangeOnlyTheirKeys)
{
    using Edit = std::function<std::optional<AnyCodable>(const AnyCodable&)>;
    // Applies a detected role to h1. It acts on each entry of that file, but only to bring it into
    // study from a role outside it, and then also sets roleOrigin to user and required to true. An
    // entry without a role already counts as study, so it gives no edit.
    auto detected = [](const char* role) {
        return Edit([role](const AnyCodable& s) { return edits::applyingDetectedRole(s, "h1", role); });
    };
    // Applies an edit chosen for h1. Unlike a detected role, it changes only the first matching
    // entry that has an id, and it counts as an edit even when the values stay the same. A role
    // edit sets required to false on exclusion and to true on return from it; between two study
    // roles required is kept.
    auto sourceEdit = [](SetFileSourceEdit edit) {
        return Edit([edit](const AnyCodable& s) { return edits::applyingSourceEdit(s, "h1", edit); });
    };
    struct Case {
        const char* name;
        const char* sources;
        Edit edit;
        const char* expected; // the edited sources; nullptr: no edit
    };
    // Entries carry extras such as "x" and a bare 7, since the comparison is on the whole
    // structure: an edit that drops or reorders something it doesn't own fails.
    const Case cases[] = {
        {"library file comes back as practice", R"([{"id":"a","uploadedFileHash":"h1","role":"library","required":false,"x":[1]}])",
         detected("practice"),
         R"([{"id":"a","uploadedFileHash":"h1","role":"practice","roleOrigin":"user","required":true,"x":[1]}])"},
        {"every entry of the file", R"([{"uploadedFileHash":"h1","role":"excluded"},7,{"uploadedFileHash":"h1","role":"course_context"}])",
         detected("primary_reading"),
         R"([{"uploadedFileHash":"h1","role":"primary_reading","roleOrigin":"user","required":true},7,{"uploadedFileHash":"h1","role":"primary_reading","roleOrigin":"user","required":true}])"},
        {"study to study is no change", R"([{"id":"a","uploadedFileHash":"h1","role":"primary_reading"}])", detected("practice"), nullptr},
        {"no role reads as study", R"([{"id":"a","uploadedFileHash":"h1"}])", detected("practice"), nullptr},
        {"hash not a string", R"([{"id":"a","uploadedFileHash":1,"role":"library"}])", detected("practice"), nullptr},
        {"exclusion clears required", R"([{"id":"a","uploadedFileHash":"h1","role":"primary_reading","required":true}])",
         sourceEdit(SetFileSourceEdit::role("excluded")),
         R"([{"id":"a","uploadedFileHash":"h1","role":"excluded","roleOrigin":"user","required":false}])"},
        {"back from excluded is required", R"([{"id":"a","uploadedFileHash":"h1","role":"excluded","required":false}])",
         sourceEdit(SetFileSourceEdit::role("practice")),
         R"([{"id":"a","uploadedFileHash":"h1","role":"practice","roleOrigin":"user","required":true}])"},
        {"study to study keeps required", R"([{"id":"a","uploadedFileHash":"h1","role":"primary_reading","required":false}])",
         sourceEdit(SetFileSourceEdit::role("practice")),
         R"([{"id":"a","uploadedFileHash":"h1","role":"practice","roleOrigin":"user","required":false}])"},
        {"first entry with an id only", R"([{"uploadedFileHash":"h1"},{"id":"b","uploadedFileHash":"h1"},{"id":"c","uploadedFileHash":"h1"}])",
         sourceEdit(SetFileSourceEdit::required(false)),
         R"([{"uploadedFileHash":"h1"},{"id":"b","uploadedFileHash":"h1","required":false},{"id":"c","uploadedFileHash":"h1"}])"},
        {"same values still an edit", R"([{"id":"a","uploadedFileHash":"h1","required":true}])",
         sourceEdit(SetFileSourceEdit::required(true)), R"([{"id":"a","uploadedFileHash":"h1","required":true}])"},
        {"entry without id", R"([{"uploadedFileHash":"h1","role":"library"}])", sourceEdit(SetFileSourceEdit::required(true)), nullptr},
        {"no entry for the file", R"([{"id":"a","uploadedFileHash":"h2"}])", sourceEdit(SetFileSourceEdit::required(true)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edited = c.edit(structure(c.sources));
        // Has to stop the test on a mismatch, because the edited value is dereferenced below.
        ASSERT_EQ(edited.has_value(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(*edited, structure(c.expected)) << edited->jsonString()->toStdString();
        }
    }
    // None of these has a list under expectedSources. Each function then has to return nothing,
    // even for the edits that succeed in the table above.
    for (const char* offersNothing : {"null", "[]", "{}", R"({"expectedSources":{}})", R"("x")"}) {
        SCOPED_TRACE(offersNothing);
        const AnyCodable s = json(offersNothing);
        EXPECT_FALSE(edits::structureSchedules(s));
        for (const Case& c : cases)
            EXPECT_FALSE(c.edit(s));
        EXPECT_FALSE(edits::includingFiles(s, {file("h1")}, {}));
        EXPECT_FALSE(edits::revertingRows(s, {{.sourceId = "a", .role = "practice"}}));
        EXPECT_FALSE(edits::addedRows({{.sourceId = "a"}}, s));
    }
}

TEST(PlanStructureEdits, SchedulesReadEachKeyStrictly)
{
    // A value of the wrong type is read as if the key were absent: "true" as text doesn't suspend,
    // 0 doesn't clear required, and 5 is no date. Where a file is listed twice, its first entry
    // wins, so h1 is read from "a" and not from the excluded "b". Entries without an id or a hash,
    // and loose values, give no schedule.
    const auto schedules = edits::structureSchedules(structure(R"([
        {"id":"a","uploadedFileHash":"h1","suspended":"true","required":0,"finishBy":"2026-03-01","buriedUntil":5},
        {"id":"b","uploadedFileHash":"h1","role":"excluded"},
        {"id":"c","uploadedFileHash":"h2","role":"excluded","required":false,"suspended":true},
        {"id":"d","uploadedFileHash":"h3","role":"course_context"},
        {"uploadedFileHash":"h4"}, {"id":"e"}, "loose"])"));
    ASSERT_TRUE(schedules);
    EXPECT_EQ(schedules->keys(), (QList<QString>{"h1", "h2", "h3"}));
    EXPECT_EQ(schedules->value("h1"), (SetFileSchedule{.sourceId = "a", .isExcluded = false, .isStudyEligible = true,
                                                       .finishBy = "2026-03-01", .buriedUntil = std::nullopt,
                                                       .isSuspended = false,
                                                       .role = "primary_reading", .isRequired = true}));
    EXPECT_EQ(schedules->value("h2"), (SetFileSchedule{.sourceId = "c", .isExcluded = true, .isStudyEligible = false,
                                                       .finishBy = std::nullopt, .buriedUntil = std::nullopt,
                                                       .isSuspended = true, .role = "excluded", .isRequired = false}));
    // A third state besides study and excluded: course_context is neither, so isStudyEligible
    // can't be derived from isExcluded alone.
    EXPECT_FALSE(schedules->value("h3").isExcluded);
    EXPECT_FALSE(schedules->value("h3").isStudyEligible);
}

TEST(PlanStructureEdits, InclusionRecordsWhatItChangedAndUndoes)
{
    const AnyCodable before = structure(R"([
        {"id":"a","uploadedFileHash":"h1","role":"library","required":false,"finishBy":"2026-05-01"},
        {"id":"b","uploadedFileHash":"h2","role":"library","roleOrigin":"auto","roleUpdatedAt":{"s":1}},
        {"id":"c","uploadedFileHash":"h3","role":"excluded"}])");
    // The last argument names the files that come in as practice, so h2 does and h1 becomes
    // primary_reading. h3 was excluded rather than in the library, so it stays as it was although
    // it is in the list.
    const auto inclusion = edits::includingFiles(before, {file("h1"), file("h2"), file("h3")}, {"h2"});
    ASSERT_TRUE(inclusion);
    EXPECT_EQ(inclusion->structure, structure(R"([
        {"id":"a","uploadedFileHash":"h1","role":"primary_reading","roleOrigin":"user","required":true,"finishBy":"2026-05-01"},
        {"id":"b","uploadedFileHash":"h2","role":"practice","roleOrigin":"user","required":true,"roleUpdatedAt":{"s":1}},
        {"id":"c","uploadedFileHash":"h3","role":"excluded"}])"));
    // Holds only the role keys an entry had before. For "a" no roleOrigin is listed, which tells
    // the undo to remove that key rather than restore a value. finishBy is not recorded, as
    // inclusion leaves it alone.
    EXPECT_EQ(inclusion->pending,
              (QList<edits::PendingInclusion>{
                  {"a", {{"role", AnyCodable::string("library")}, {"required", AnyCodable::boolean(false)}}},
                  {"b", {{"role", AnyCodable::string("library")}, {"roleOrigin", AnyCodable::string("auto")},
                         {"roleUpdatedAt", json(R"({"s":1})")}}}}));

    // The rows take their new values from the structure passed in, so they describe what was saved
    // and not what was asked for.
    const auto added = edits::addedRows(inclusion->pending, inclusion->structure);
    ASSERT_TRUE(added);
    ASSERT_EQ(added->rows.size(), 2);
    EXPECT_EQ(added->rows[0].role, "primary_reading");
    EXPECT_EQ(added->rows[0].roleOrigin, "user");
    EXPECT_EQ(added->rows[0].required, true);
    EXPECT_EQ(added->schedules.value("h2").role, "practice");
    // Equality with the starting structure also shows that keys added by the inclusion are gone
    // again, such as required on "b".
    EXPECT_EQ(edits::revertingRows(inclusion->structure, added->rows), before);

    // A save that kept the old roles changed nothing to undo; neither does a file moved on since.
    EXPECT_FALSE(edits::addedRows(inclusion->pending, before));
    // h1 is excluded after the inclusion, so its role no longer matches its row. The undo leaves
    // it excluded and still takes h2 back to library.
    const AnyCodable movedOn = *edits::applyingSourceEdit(inclusion->structure, "h1", SetFileSourceEdit::role("excluded"));
    const auto partly = edits::revertingRows(movedOn, added->rows);
    ASSERT_TRUE(partly);
    EXPECT_EQ(edits::structureSchedules(*partly)->value("h1").role, "excluded");
    EXPECT_EQ(edits::structureSchedules(*partly)->value("h2").role, "library");
    // The roles here are already the old ones, so no row applies and the result is nothing rather
    // than an unchanged copy.
    EXPECT_FALSE(edits::revertingRows(before, added->rows));
    // Nothing out of the plan: nothing to include.
    EXPECT_FALSE(edits::includingFiles(inclusion->structure, {file("h1"), file("h2")}, {}));
}

// Random structures (files listed twice, entries without ids, loose values): including then undoing
// gives back the structure exactly, role keys and every other key alike.
TEST(PlanStructureEdits, IncludeThenUndoRestoresExactly)
{
    // A fixed seed makes each run build the same structures, so a failing round can be repeated.
    std::mt19937 random(7401);
    // The order matters, because the draw below takes a prefix: the first two give library alone,
    // the first four add excluded and course_context.
    const QStringList roles{"library", "library", "excluded", "course_context", "primary_reading", "practice"};
    // Gives 0 to n - 1, so pick(8) is zero about once in eight draws; n has to be above zero.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int undone = 0;
    for (int round = 0; round < 300; ++round) {
        AnyCodable::Array sources;
        QList<SetFile> files;
        QSet<QString> practice;
        const int count = 1 + pick(6);
        for (int i = 0; i < count; ++i) {
            // Up to six entries share five hashes, which is how the same file comes to be listed
            // twice.
            const QString hash = QStringLiteral("h%1").arg(pick(5));
            AnyCodable::Object entry{{"uploadedFileHash", AnyCodable::string(hash)}, {"extra", AnyCodable::integer(i)}};
            if (pick(8))
                entry.insert("id", AnyCodable::string(QStringLiteral("s%1").arg(i)));
            // While everything sits out of the plan, roles are non-study ones.
            entry.insert("role", AnyCodable::string(roles[pick(round % 3 ? 2 : 4)]));
            // Absent, null and "auto" all occur, since an undo has to tell a key that was null
            // from one that wasn't there.
            if (pick(2))
                entry.insert("roleOrigin", pick(2) ? AnyCodable::string("auto") : AnyCodable::null());
            // Sometimes the text "yes" instead of a boolean: the old value has to come back as it
            // was, not as it would be read.
            if (pick(2))
                entry.insert("required", pick(3) ? AnyCodable::boolean(pick(2)) : AnyCodable::string("yes"));
            if (pick(2))
                entry.insert("roleUpdatedAt", AnyCodable::integer(pick(1000)));
            // About one entry in ten is replaced by a bare number, yet its file is still asked for
            // below, so some files have no entry to include.
            sources.append(pick(10) ? AnyCodable::object(entry) : AnyCodable::integer(i));
            files.append(file(hash.toUtf8().constData()));
            if (pick(3) == 0)
                practice.insert(hash);
        }
        const AnyCodable before = AnyCodable::object(
            {{"expectedSources", AnyCodable::array(sources)}, {"keep", AnyCodable::string(QStringLiteral("r%1").arg(round))}});
        const auto inclusion = edits::includingFiles(before, files, practice);
        // A round with nothing to include is no failure; it just doesn't count as undone.
        if (!inclusion)
            continue;
        EXPECT_EQ(inclusion->structure.asObject()->value("keep"), before.asObject()->value("keep"));
        const auto added = edits::addedRows(inclusion->pending, inclusion->structure);
        if (!added)
            continue;
        const auto reverted = edits::revertingRows(inclusion->structure, added->rows);
        ASSERT_TRUE(reverted);
        EXPECT_EQ(*reverted, before) << reverted->jsonString()->toStdString();
        ++undone;
    }
    // Skipped rounds would let the test pass without checking anything, so more than 50 of the 300
    // have to get through the whole undo.
    EXPECT_GT(undone, 50);
}

} // namespace
