/*
 * Checks the focus editor's rules as functions that take values and return values, with no widgets
 * or repository. The path runs from seed, which makes a draft from a saved focus or a target,
 * through edits that return a new draft, to inputs, which turns the draft into the whole list to
 * write. saveCheck then gives the code of a rule that write breaks, or nothing. The helpers below
 * build sections, focuses and members whose ids follow from short names.
 */
#include "BookMapFixtures.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/Focus/FocusMapDecor.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace sorvel::testing;
namespace M = FocusEditorModel;

// The source id defaults to "src-" plus the hash, so member("src-a") belongs to group "a". Passing
// no source id can't make a group without one; a test that needs that resets the field afterwards.
SectionMapGroup groupOf(const QString& hash, QList<CoverageUnit> tiles, QList<CoverageUnit> bank = {},
                        std::optional<QString> sourceId = std::nullopt, QString title = {})
{
    return SectionMapGroup{hash, title.isEmpty() ? QStringLiteral("File ") + hash : title, tiles, bank,
                           sourceId ? sourceId : std::optional(QStringLiteral("src-") + hash), std::nullopt};
}

StudyFocus focusOf(const QString& id, QList<StudyFocusMember> members, std::optional<QString> finishBy = std::nullopt)
{
    return StudyFocus{id, QStringLiteral("Focus ") + id, finishBy, StudyFocusOrder::book, members, StudyFocusOrigin::user, {}};
}

// Without pages the member stands for the whole file. With them, both ends are included.
StudyFocusMember member(const QString& source, std::optional<qint64> start = {}, std::optional<qint64> end = {})
{
    return StudyFocusMember{source, start, end};
}

TEST(FocusEditorModelTest, TargetIdsAndTitleClamping)
{
    // A saved focus is known by its own id, whatever sections come with it. A new one is named
    // after its sections, so two different picks give different ids.
    EXPECT_EQ((FocusEditorTarget{std::nullopt, {"a", "b"}}.id()), "new:a,b");
    EXPECT_EQ(FocusEditorTarget{}.id(), "new:");
    EXPECT_EQ((FocusEditorTarget{QStringLiteral("f1"), {"a"}}.id()), "f1");

    const QString ascii(70, QLatin1Char('x'));
    EXPECT_EQ(M::clampTitle(ascii), QString(60, QLatin1Char('x')));
    const QString emoji = QString::fromUtf8("😀");
    // The limit is 60 UTF-16 units, but the cut falls between whole visible characters. An emoji
    // of 2 units after 59 letters would make 61 and is dropped whole, while after 58 it just fits
    // and the "b" goes. The family is 8 units (three pairs and two joiners), so 55 + 8 = 63 leaves
    // just the 55 letters.
    const struct {
        const char* name;
        QString title;
        QString expected;
    } cases[] = {
        {"surrogate pair across the limit", QString(59, QLatin1Char('a')) + emoji, QString(59, QLatin1Char('a'))},
        {"pair that fits", QString(58, QLatin1Char('a')) + emoji + "b", QString(58, QLatin1Char('a')) + emoji},
        {"combining accent stays with its letter", QString(59, QLatin1Char('a')) + QString::fromUtf8("e\u0301"),
         QString(59, QLatin1Char('a'))},
        {"family emoji sequence is not split",
         QString(55, QLatin1Char('a')) + QString::fromUtf8("👩‍👩‍👧"), QString(55, QLatin1Char('a'))},
        {"short names stay", QStringLiteral("Cardio"), QStringLiteral("Cardio")},
    };
    for (const auto& c : cases) {
        const QString clamped = M::clampTitle(c.title);
        EXPECT_EQ(clamped, c.expected) << c.name;
        EXPECT_LE(clamped.size(), 60) << c.name;
        // A high surrogate at the end would be half a character. The empty check comes first
        // because back() needs at least one.
        EXPECT_FALSE(!clamped.isEmpty() && clamped.back().isHighSurrogate()) << c.name;
    }
}

TEST(FocusEditorModelTest, PlanFilterCountsFilesOutOfThePlan)
{
    const QList<SectionMapGroup> groups{groupOf("a", {unitOf("a1", 0, 1)}), groupOf("b", {unitOf("b1", 0, 1)}),
                                        groupOf("c", {unitOf("c1", 0, 1)}), groupOf("d", {unitOf("d1", 0, 1)})};
    // Without sources every group stays.
    EXPECT_EQ(M::groupsInPlan(groups, {}).second, 0);
    // b and d are dropped for their "library" and "course_context" marks. c has no mark, but its
    // hash is blank and matches no group, though the source id src-c would: files are matched by
    // hash.
    const QList<StudyFocusSource> sources{
        {"src-a", QStringLiteral("a"), std::nullopt, QStringLiteral("primary_reading")},
        {"src-b", QStringLiteral("b"), std::nullopt, QStringLiteral("library")},
        {"src-c", QStringLiteral("  "), std::nullopt, std::nullopt},
        {"src-d", QStringLiteral("d"), std::nullopt, QStringLiteral("course_context")},
    };
    const auto [kept, dropped] = M::groupsInPlan(groups, sources);
    EXPECT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().fileHash, "a");
    EXPECT_EQ(dropped, 3);
}

TEST(FocusEditorModelTest, MembersFromPickedSections)
{
    const SectionMapGroup paged = groupOf("p", {unitOf("t1", 1, 4), unitOf("t2", 5, 9), unitOf("t3", 10, 12), unitOf("t4", 13, 20)},
                                          {bankUnitOf("q", 21, 22)});
    // r2 lies inside r1, so the last tile of this file isn't the one that ends last.
    const SectionMapGroup backwards = groupOf("r", {unitOf("r1", 1, 10), unitOf("r2", 4, 6)});
    // A file becomes a member without pages when its bank unit is picked too; the four tiles alone
    // give 1–20. Leaving out t3 ends one run at 9 and starts the next at 13. The order holds file
    // hashes: r is listed there and comes first, then p, which isn't.
    const struct {
        const char* name;
        QList<SectionMapGroup> groups;
        QSet<QString> selected;
        QStringList order;
        QList<StudyFocusMember> expected;
    } cases[] = {
        {"every unit picked is the whole file", {paged}, {"t1", "t2", "t3", "t4", "q"}, {}, {member("src-p")}},
        {"all tiles without the bank is one range", {paged}, {"t1", "t2", "t3", "t4"}, {}, {member("src-p", 1, 20)}},
        {"a gap splits the runs", {paged}, {"t1", "t2", "t4"}, {}, {member("src-p", 1, 9), member("src-p", 13, 20)}},
        {"the largest end wins", {backwards}, {"r1", "r2"}, {}, {member("src-r")}},
        {"bank units alone give nothing", {paged}, {"q"}, {}, {}},
        {"picked files come first", {paged, backwards}, {"t1", "r1"}, {"r"}, {member("src-r", 1, 10), member("src-p", 1, 4)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::members(c.groups, c.selected, {}, c.order), c.expected) << c.name;
    // A run whose later tile ends first keeps the earlier end.
    const SectionMapGroup runs = groupOf("r", {unitOf("r1", 1, 10), unitOf("r2", 4, 6), unitOf("r3", 30, 31)});
    // r3 stays unpicked, so the file isn't whole and has to be written as a range. Its end is the
    // larger of 10 and 6.
    EXPECT_EQ(M::members({runs}, {"r1", "r2"}, {}, {}), QList<StudyFocusMember>{member("src-r", 1, 10)});
    // A group without any source id is never a member.
    SectionMapGroup orphan = groupOf("o", {unitOf("o1", 0, 1)});
    orphan.sourceId.reset();
    EXPECT_TRUE(M::members({orphan}, {"o1"}, {}, {}).isEmpty());
}

TEST(FocusEditorModelTest, SelectionAddingAndTheMenuTestOnlyTheFirstPage)
{
    const SectionMapGroup group = groupOf("a", {unitOf("u20", 20, 25), unitOf("u21", 21, 22), unitOf("u5", 5, 6)});
    // A tile counts as picked when its first page lies in the member's range. For 10–20, u20 is in
    // although it runs on to 25; u21 and u5 start outside.
    EXPECT_EQ(M::selection({group}, {member("src-a", 10, 20)}, {}), QSet<QString>{"u20"});
    EXPECT_EQ(M::selection({group}, {member("src-a")}, {}), (QSet<QString>{"u20", "u21", "u5"}));

    const QList<StudyFocusMember> members{member("src-a", 10, 20)};
    // No value means the section is already held, by the same first-page test. Otherwise the
    // result is the old members with the new one at the end.
    EXPECT_EQ(M::adding(unitOf("u20", 20, 25), "src-a", members), std::nullopt);
    EXPECT_EQ(M::adding(unitOf("u21", 21, 22), "src-a", members),
              (QList<StudyFocusMember>{member("src-a", 10, 20), member("src-a", 21, 22)}));
    // The same page numbers in another source don't count as held.
    EXPECT_TRUE(M::adding(unitOf("u20", 20, 25), "src-b", members));

    StudyFocuses read;
    read.focuses = {focusOf("holds", members), focusOf("other", {member("src-b")})};
    // A focus that already holds the section is left out of the menu, so "holds" goes. Without a
    // read there is nothing to offer.
    EXPECT_EQ(idsOf(menuFocuses(read, unitOf("u20", 20, 25), "src-a")), QStringList{"other"});
    EXPECT_TRUE(menuFocuses(std::nullopt, unitOf("u20", 20, 25), "src-a").isEmpty());
}

TEST(FocusEditorModelTest, DraftEditsKeepPickOrderAndMarkPicking)
{
    const SectionMapGroup a = groupOf("a", {unitOf("a1", 0, 1), unitOf("a2", 2, 3)});
    const SectionMapGroup b = groupOf("b", {unitOf("b1", 0, 1)});
    FocusEditorDraft draft;
    // Picked b first, against the order of the groups, so the pick order can be told from the list
    // order.
    draft = M::togglingFile(draft, b);
    draft = M::togglingFile(draft, a);
    EXPECT_EQ(draft.fileOrder, (QStringList{"b", "a"}));
    EXPECT_TRUE(draft.picked);
    // Unpicking takes the file's sections out of the selection but leaves its hash in fileOrder.
    // That list can therefore hold files that aren't selected.
    draft = M::togglingFile(draft, b); // unpicked, keeps its place
    draft = M::togglingFile(draft, b);
    EXPECT_EQ(draft.fileOrder, (QStringList{"b", "a"}));
    EXPECT_EQ(M::members({a, b}, draft.selected, {}, draft.fileOrder).first().sourceId, "src-b");

    FocusEditorDraft sections;
    // Choosing the sections already chosen must not mark the draft as picked, since that mark
    // tells a real choice from an untouched draft.
    EXPECT_EQ(M::pickingSections(sections, a, {}), sections); // no change at all
    sections = M::pickingSections(sections, a, {"a2"});
    EXPECT_EQ(sections.selected, QSet<QString>{"a2"});
    EXPECT_EQ(M::fileCheck(a, sections.selected), M::FileCheck::partial);
    sections = M::togglingOpen(M::togglingOpen(sections, "a"), "b");
    EXPECT_EQ(sections.openFiles, (QSet<QString>{"a", "b"}));
    EXPECT_EQ(M::togglingOpen(sections, "a").openFiles, QSet<QString>{"b"});
}

TEST(FocusEditorModelTest, WritesKeepPlacesAndSavedMembersWhenOnlyTheNameChanged)
{
    // The title of 70 letters is there for the new focus below, which takes its name from the file
    // and must be cut to 60.
    const SectionMapGroup a = groupOf("a", {unitOf("a1", 0, 1), unitOf("a2", 2, 3)}, {}, std::nullopt,
                                      QString(70, QLatin1Char('L')));
    const QList<StudyFocusSource> sources{{"src-a", QStringLiteral("a"), std::nullopt, std::nullopt},
                                          {"src-gone", QStringLiteral("g"), std::nullopt, QStringLiteral("excluded")}};
    const QList<StudyFocus> focuses{focusOf("f1", {member("src-a", 0, 0), member("src-gone")}), focusOf("f2", {})};

    // The saved member covers page 0 alone while section a1 covers 0–1. Members built again from
    // the selection would read 0–1, so the expected 0–0 shows that a change of name keeps the
    // saved ones.
    FocusEditorDraft renamed = M::seed(focuses[0], {QStringLiteral("f1"), {}}, {a}, sources);
    renamed.title = QStringLiteral("  New name \n");
    const M::Write edit = M::inputs(renamed, focuses[0], focuses, {a}, sources);
    EXPECT_EQ(edit.input.title, "New name");
    EXPECT_EQ(edit.input.members, QList<StudyFocusMember>{member("src-a", 0, 0)}); // saved, less the excluded source
    EXPECT_EQ(edit.inputs.size(), 2);
    // The edited focus is written at its old place and the others go along, since a write carries
    // the whole list.
    EXPECT_EQ(edit.inputs[0].id, "f1");
    EXPECT_EQ(edit.inputs[1].id, "f2");

    FocusEditorDraft fresh = M::seed(std::nullopt, {std::nullopt, {"a1"}}, {a}, sources);
    const M::Write created = M::inputs(fresh, std::nullopt, focuses, {a}, sources);
    EXPECT_EQ(created.input.title, QString(60, QLatin1Char('L'))); // named after the first picked file
    EXPECT_EQ(created.input.id, std::nullopt);
    // A new focus has no id yet and goes after the two saved ones.
    EXPECT_EQ(created.inputs.last(), created.input);
    EXPECT_EQ(created.inputs.size(), 3);

    EXPECT_EQ(M::removing("f1", focuses).size(), 1);
    EXPECT_EQ(M::removing("f1", focuses).first().id, "f2");
}

TEST(FocusEditorModelTest, SaveChecksInOrder)
{
    const FocusCalendar calendar{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-20"), berlin()};
    const StudyFocusInput good{std::nullopt, QStringLiteral("Cardio"), std::nullopt, StudyFocusOrder::book, {member("s")}};
    // Repeats one input to reach a given number of focuses, since the limit looks at the whole
    // list.
    auto write = [&](StudyFocusInput input, qsizetype total = 1) {
        return M::Write{QList<StudyFocusInput>(total, input), input};
    };
    // Starts from a valid input and changes one thing, so a case can fail for that reason alone.
    auto with = [&](auto change) {
        StudyFocusInput input = good;
        change(input);
        return input;
    };
    // A date that has passed since it was saved may stay: 2026-02-01 is accepted for this focus.
    // Moving it to 2026-02-02, also past, is refused.
    const StudyFocus savedPast = focusOf("f1", {member("s")}, QStringLiteral("2026-02-01"));
    // Both ends of the calendar are allowed: the study day, 2 March, and the exam day, 20 March.
    // One day outside either is refused, with a code for each side.
    const struct {
        const char* name;
        M::Write write;
        std::optional<StudyFocus> editing;
        std::optional<QString> code;
    } cases[] = {
        {"a ninth focus", write(good, 9), std::nullopt, "too_many_focuses"},
        {"eight focuses are fine", write(good, 8), std::nullopt, std::nullopt},
        {"blank name", write(with([](auto& i) { i.title = " \n"; })), std::nullopt, "title_invalid"},
        {"61 units", write(with([](auto& i) { i.title = QString(61, 'x'); })), std::nullopt, "title_invalid"},
        {"no members", write(with([](auto& i) { i.members.clear(); })), std::nullopt, "focus_empty"},
        {"past date", write(with([](auto& i) { i.finishBy = "2026-03-01"; })), std::nullopt, "finish_by_past"},
        {"study day itself", write(with([](auto& i) { i.finishBy = "2026-03-02"; })), std::nullopt, std::nullopt},
        {"exam day itself", write(with([](auto& i) { i.finishBy = "2026-03-20"; })), std::nullopt, std::nullopt},
        {"after the exam", write(with([](auto& i) { i.finishBy = "2026-03-21"; })), std::nullopt, "finish_by_after_exam"},
        {"unchanged past date", write(with([](auto& i) { i.finishBy = "2026-02-01"; })), savedPast, std::nullopt},
        {"changed past date", write(with([](auto& i) { i.finishBy = "2026-02-02"; })), savedPast, "finish_by_past"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::saveCheck(c.write, c.editing, calendar), c.code) << c.name;
}

TEST(FocusEditorModelTest, DefaultFinishByAndDateRange)
{
    const QTimeZone zone = berlin();
    // The default is a week after the study day, 9 March. An exam on 5 March pulls it back to that
    // day, and an exam before the study day can't pull it below 2 March.
    EXPECT_EQ(M::defaultFinishBy({"2026-03-02", std::nullopt, zone}), "2026-03-09");
    EXPECT_EQ(M::defaultFinishBy({"2026-03-02", QStringLiteral("2026-03-05"), zone}), "2026-03-05");
    EXPECT_EQ(M::defaultFinishBy({"2026-03-02", QStringLiteral("2026-02-01"), zone}), "2026-03-02");

    // Set apart from the study day, so falling back to now can be told from reading the calendar.
    const QDateTime now(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The exam lies before the study day here, so the upper end is raised to the lower one and the
    // range is never upside down.
    const auto [lower, upper] = M::dateRange({"2026-03-02", QStringLiteral("2026-02-01"), zone}, now);
    EXPECT_EQ(lower.toTimeZone(zone).date(), QDate(2026, 3, 2));
    EXPECT_EQ(upper, lower);
    // A study day that can't be read gives now as the lower end, and without an exam the upper end
    // lies in the year 9999.
    const auto [bad, open] = M::dateRange({"garbage", std::nullopt, zone}, now);
    EXPECT_EQ(bad, now);
    EXPECT_EQ(open.date().year(), 9999);
}

} // namespace
} // namespace sorvel
