// The current-focus answer: toggling files and parts, the finish-by day against today and the
// exams, its three stored forms and the picker's rows.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Onboarding/OnboardingFocus.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

namespace {

using Answer = OnboardingCurrentFocusAnswer;

// "A" is the whole of file A, "A10-20" its pages 10 to 20.
OnboardingFocusMember member(const QString& text)
{
    // Text without a dash is taken whole as the hash, so a whole-file member may have a hash of
    // more than one letter.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return {text, std::nullopt, std::nullopt};
    // A part has a hash of exactly one letter. In "A10-20" the dash is at index 3, so two
    // characters from index 1 give 10 and the rest after the dash gives 20.
    return {text.left(1), text.mid(1, dash - 1).toLongLong(), text.mid(dash + 1).toLongLong()};
}

// Fills the members in directly, without the toggling rules, so a test can start from any state, a
// full or an empty focus included.
Answer focusOf(const QStringList& members, const std::optional<QString>& finishBy = std::nullopt)
{
    OnboardingCurrentFocus focus;
    for (const QString& m : members)
        focus.members.append(member(m));
    focus.finishBy = finishBy;
    return {focus};
}

// Puts an answer into one line for the tables: "absent" for none, "skip", or the members in order
// followed by the finish-by day. A part without an end would show -1, so it cannot pass for a
// whole file.
QString describe(const std::optional<Answer>& answer)
{
    if (!answer)
        return QStringLiteral("absent");
    if (answer->isSkip())
        return QStringLiteral("skip");
    QStringList parts;
    for (const OnboardingFocusMember& m : answer->focus()->members)
        parts.append(m.start ? QStringLiteral("%1%2-%3").arg(m.fileHash).arg(*m.start).arg(m.end.value_or(-1))
                             : m.fileHash);
    if (answer->focus()->finishBy)
        parts.append("by " + *answer->focus()->finishBy);
    return parts.join(u' ');
}

// Each tap works on the result of the one before, so an answer that became absent midway is the
// start of the next tap.
std::optional<Answer> toggled(std::optional<Answer> answer, const QStringList& taps)
{
    for (const QString& tap : taps)
        answer = Answer::toggleMember(member(tap), answer);
    return answer;
}

QList<OnboardingExam> exams(const QStringList& dates)
{
    QList<OnboardingExam> list;
    for (const QString& date : dates)
        list.append({QStringLiteral("Exam"), date});
    return list;
}

OnboardingMaterialFile material(const std::optional<QString>& hash, const QString& name = QStringLiteral("f.pdf"))
{
    OnboardingMaterialFile file;
    file.fileHash = hash;
    file.fileName = name;
    return file;
}

} // namespace

TEST(OnboardingFocus, TogglesFilesAndParts)
{
    // A file and its own parts exclude each other: tapping A10-20 removes A and puts the part at
    // the end, and tapping A removes its parts. Different parts of one file can stand together. A
    // second tap takes a member off, and when the last one goes the whole answer goes, finish-by
    // day included.
    const struct {
        std::optional<Answer> start;
        QStringList taps;
        QString expected;
    } cases[] = {
        {std::nullopt, {"A"}, "A"},
        {Answer::skip(), {"A"}, "A"},
        {focusOf({"B"}, "2025-03-01"), {"A"}, "B A by 2025-03-01"},
        {focusOf({"B"}), {"A", "A"}, "B"},
        {focusOf({"A"}, "2025-03-01"), {"A"}, "absent"},
        {focusOf({"A", "B"}), {"A10-20"}, "B A10-20"},
        {std::nullopt, {"A", "A10-20", "A"}, "A"},
        {std::nullopt, {"A10-20", "A21-30"}, "A10-20 A21-30"},
        {std::nullopt, {"A10-20", "A21-30", "A10-20"}, "A21-30"},
        {std::nullopt, {"A10-20", "B"}, "A10-20 B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(describe(toggled(c.start, c.taps)), c.expected);
    }
}

TEST(OnboardingFocus, AFullFocusRefusesANewMemberEvenOneThatWouldReplaceOthers)
{
    QStringList parts;
    // Fills the focus with single pages of one file, so that tapping the whole of A would replace
    // them all and leave one member.
    for (int page = 1; page <= OnboardingCurrentFocus::maxMembers; ++page)
        parts.append(QStringLiteral("A%1-%1").arg(page));
    const Answer full = focusOf(parts, "2025-03-01");
    // The limit is checked before any replacing, so even this tap, which would shrink the list,
    // changes nothing.
    EXPECT_EQ(Answer::toggleMember(member("A"), full), full);
    EXPECT_EQ(Answer::toggleMember(member("B"), full), full);
    // Taking one off still works, and makes room again.
    const auto fewer = Answer::toggleMember(member("A1-1"), full);
    ASSERT_TRUE(fewer && fewer->focus());
    EXPECT_EQ(fewer->focus()->members.size(), OnboardingCurrentFocus::maxMembers - 1);
    // The last 15 characters are just "B by 2025-03-01", which shows the new member at the end and
    // the day kept, whatever maxMembers is.
    EXPECT_EQ(describe(Answer::toggleMember(member("B"), fewer)).right(15), "B by 2025-03-01");
}

TEST(OnboardingFocus, FinishByLiesFromTodayUpToTheFirstExamAhead)
{
    const QString today = "2025-01-10";
    // Both ends are allowed: today and the exam day itself pass, the day after the exam does not.
    // A day before today is removed by withValidFinishBy but kept by
    // droppingFinishByAfterFirstExam, which looks at the exam alone. Blank and past exam dates set
    // no limit. Blanks and tabs around a date are trimmed, but a date after a line break sets no
    // limit either.
    const struct {
        std::optional<QString> finishBy;
        QStringList exams;
        QString valid;
        QString afterFirstExamDropped;
    } cases[] = {
        {"2025-01-10", {"2025-02-01"}, "by 2025-01-10", "by 2025-01-10"},
        {"2025-02-01", {"2025-03-01", "2025-02-01"}, "by 2025-02-01", "by 2025-02-01"},
        {"2025-02-02", {"2025-02-01"}, "", ""},
        {"2025-01-09", {"2025-02-01"}, "", "by 2025-01-09"},
        {"2025-02-02", {" \t2025-02-01 "}, "", ""},
        {"2025-02-02", {"\n2025-02-01"}, "by 2025-02-02", "by 2025-02-02"},
        {"2025-06-01", {"", "   ", "2025-01-09"}, "by 2025-06-01", "by 2025-06-01"},
        {"2025-06-01", {}, "by 2025-06-01", "by 2025-06-01"},
        {std::nullopt, {"2025-02-01"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finishBy.value_or("none").toStdString() + " / " + c.exams.join(',').toStdString());
        const Answer answer = focusOf({"A"}, c.finishBy);
        const auto withDay = [](const QString& day) { return day.isEmpty() ? QString("A") : "A " + day; };
        EXPECT_EQ(describe(answer.withValidFinishBy(today, exams(c.exams))), withDay(c.valid));
        EXPECT_EQ(describe(answer.droppingFinishByAfterFirstExam(today, exams(c.exams))),
                  withDay(c.afterFirstExamDropped));
    }
    // The exam of 1 January is earlier but already past, so 1 February is the answer, returned
    // without its tab.
    EXPECT_EQ(OnboardingCurrentFocus::earliestExamDateKey(exams({" 2025-03-01", "2025-02-01\t", "2025-01-01"}), today),
              "2025-02-01");
    // Skip has no finish-by day, so neither checking nor setting one turns it into a focus.
    EXPECT_EQ(Answer::skip().withValidFinishBy(today, exams({"2025-01-01"})), Answer::skip());
    EXPECT_EQ(Answer::skip().settingFinishBy("2025-02-01"), Answer::skip());
    EXPECT_EQ(describe(focusOf({"A"}, "2025-02-01").settingFinishBy(std::nullopt)), "A");
}

TEST(OnboardingFocus, TravelsAsNullObjectOrNothing)
{
    // Each pair holds the stored text and what it becomes when written again, or the path at which
    // decoding fails. finishBy is written even when it is null, while a member's missing start and
    // end are left out. members must be present but may be empty.
    expectRoundTrips<OnboardingCurrentFocus>({
        {R"({"members":[]})", R"({"finishBy":null,"members":[]})"},
        {R"({"finishBy":null,"members":[{"fileHash":"a","start":null}]})", R"({"finishBy":null,"members":[{"fileHash":"a"}]})"},
        {R"({"finishBy":"2025-01-01","members":[{"end":9,"fileHash":"a","start":1}]})",
         R"({"finishBy":"2025-01-01","members":[{"end":9,"fileHash":"a","start":1}]})"},
        {R"({"finishBy":"2025-01-01"})", "fails at members"},
        {R"({"members":[{"fileHash":"a"},{"start":1}]})", "fails at members[1].fileHash"},
    });
    EXPECT_EQ(Answer::fromJson(QJsonValue(QJsonValue::Null)), Answer::skip());
    EXPECT_TRUE(Answer::skip().toJson().isNull());
    EXPECT_THROW(Answer::fromJson(QJsonValue("skip")), DecodingError);
    // A focus without members is still an answer of another kind than skip, for hashing too.
    EXPECT_NE(Answer::skip(), focusOf({}));
    EXPECT_NE(qHash(Answer::skip()), qHash(focusOf({})));
}

TEST(OnboardingFocus, LeavingTheBatchDropsOnlyTheMembersOfFilesThatWereThere)
{
    // One file has no hash and so can match no member; it must not disturb the comparison of the
    // two batches.
    const QList<OnboardingMaterialFile> oldBatch{material("A"), material(std::nullopt), material("B")};
    const struct {
        Answer answer;
        QList<OnboardingMaterialFile> newBatch;
        QString expected;
    } cases[] = {
        {focusOf({"A10-20", "B", "C"}, "2025-02-01"), {material("B")}, "B C by 2025-02-01"},
        {focusOf({"A", "B"}), {material("A"), material("B")}, "A B"},
        {focusOf({"A"}), {}, "absent"},
        {focusOf({"C"}), {}, "C"},
        {Answer::skip(), {}, "skip"},
    };
    // C was not in the old batch, so it cannot have left and stays even when the new batch is
    // empty. A was there and goes, and with no member left the answer becomes absent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(describe(c.answer.removingMembers(oldBatch, c.newBatch)), c.expected);
    }
}

TEST(OnboardingFocus, ChoicesComeFromTheReadyPreviewElseFromTheStudyMaterials)
{
    OnboardingPlanPreview::Ready preview;
    preview.files = {{"p1", "Preview.pdf", {OnboardingPlanPreview::Part{"x", "Ch 1", 1, 9, 30, true}}}};
    const QList<OnboardingMaterialFile> materials{material("A", "first.pdf"), material(std::nullopt),
                                                  material("A", "again.pdf"), material("E", "errata.pdf"),
                                                  material("B", "b.pdf"), material("N", "unknown.pdf")};
    SetFile errata;
    errata.id = "E";
    errata.sourceKind = "errata";
    SetFile a;
    a.id = "A";
    SetFile b;
    b.id = "B";
    b.sourceKind = "highlight_selection";
    // One row is the choice's id, its title and the number of its parts, so the order and the
    // chosen source show in one string.
    const auto rows = [](const QList<OnboardingFocusChoice>& choices) {
        QStringList out;
        for (const OnboardingFocusChoice& choice : choices)
            out.append(choice.id() + ":" + choice.title + ":" + QString::number(choice.parts.size()));
        return out.join(u' ');
    };
    // A preview that has files wins: neither the materials nor the set file contribute a row.
    EXPECT_EQ(rows(OnboardingFocusChoice::makeChoices(&preview, materials, {a})), "p1:Preview.pdf:1");
    // A preview that is ready but has no files is treated like none, and the materials are used.
    const OnboardingPlanPreview::Ready empty;
    EXPECT_EQ(rows(OnboardingFocusChoice::makeChoices(&empty, materials, {})),
              "A:first.pdf:0 E:errata.pdf:0 B:b.pdf:0 N:unknown.pdf:0");
    // With set files at hand, they decide which materials are offered: the errata and the
    // highlight selection are left out, and so is N, which has no set file. The material without a
    // hash gives no row, and the hash A appears once, under its first name.
    EXPECT_EQ(rows(OnboardingFocusChoice::makeChoices(nullptr, materials, {errata, b, a})), "A:first.pdf:0");
}
