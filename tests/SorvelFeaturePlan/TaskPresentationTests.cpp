/*
 * Checks the wording and symbols shown for a study plan task, first on its row and then on the
 * objectives button and panel. Most tests walk a table of named cases: each case builds a small
 * record, passes it to a function of the row, button or panel, and compares the text that comes
 * back. The records come from shared helpers such as planTask and spanEntry, and a case sets just
 * the fields it is about. No state passes from one test to another, and SCOPED_TRACE puts the name
 * of the case into a failure message.
 */
#include "PlanTestRecords.h"
#include "TaskListFixtures.h"

#include "SorvelFeaturePlan/TaskList/PlanTaskObjectives.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Status = SpanObjectives::Status;

// Fills the module by position, so the arguments must keep the order ordinal, label, page start,
// page end. The cases below leave both pages out, because none of the expected texts mention them.
SpanObjectives::Module module(std::optional<qint64> ordinal, std::optional<QString> label,
                              std::optional<qint64> pageStart = std::nullopt, std::optional<qint64> pageEnd = std::nullopt)
{
    return {ordinal, std::move(label), pageStart, pageEnd};
}

} // namespace

TEST(PlanTaskPresentation, EveryKindHasItsSymbolAndLabel)
{
    struct Case {
        const char* raw;
        const char* symbol;
        const char* label;
    };
    // The two checks share the label "Check" and differ in their symbol alone. A raw text that
    // names no known kind, like "mind_map" or the empty one, must still give a usable row, here
    // "checklist" and "Task".
    const Case cases[] = {
        {"read_section", "book.pages", "Reading"},
        {"review_flashcards", "bolt.fill", "Flashcards"},
        {"quiz", "brain", "Quiz"},
        {"understanding_check", "lightbulb.fill", "Check"},
        {"thinking_check", "puzzlepiece.fill", "Check"},
        {"practice_set", "pencil.and.outline", "Practice"},
        {"chat_reflection", "bubble.left.and.text.bubble.right.fill", "Reflection"},
        {"mind_map", "checklist", "Task"},
        {"", "checklist", "Task"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // Parsing the raw text, instead of naming an enum value, sends known and unknown kinds
        // down the same path.
        const auto kind = PlanTaskKind::fromRawText(QString::fromUtf8(c.raw));
        EXPECT_EQ(PlanTaskRow::kindSymbol(kind), QString::fromUtf8(c.symbol));
        EXPECT_EQ(PlanTaskRow::kindLabel(kind), QString::fromUtf8(c.label));
    }
}

TEST(PlanTaskPresentation, MetaLineAndStartIdentifierCarryKindAndId)
{
    // The helper leaves the kind at read_section, and both expectations below rely on that.
    SubjectPlanTask reading = planTask(QStringLiteral("t1"));
    reading.recommendedMinutes = 25;
    EXPECT_EQ(PlanTaskRow::metaLine(reading), QStringLiteral("Reading \u00B7 25 min"));
    EXPECT_EQ(PlanTaskRow::startIdentifier(reading), QStringLiteral("plan.start.read_section.t1"));

    SubjectPlanTask odd = planTask(QStringLiteral("t2"));
    odd.kind = PlanTaskKind::fromRawText(QStringLiteral("mind_map"));
    // Zero minutes are still written out, as "0 min", so the line keeps its two parts.
    odd.recommendedMinutes = 0;
    EXPECT_EQ(PlanTaskRow::metaLine(odd), QStringLiteral("Task \u00B7 0 min"));
    // An unknown kind keeps its raw text in the identifier, between the prefix and the id.
    EXPECT_EQ(PlanTaskRow::startIdentifier(odd), QStringLiteral("plan.start.mind_map.t2"));
}

// A source is passed over when its file hash is absent or empty, or when it has no page. Page 0
// does count, since a page number here may be zero.
TEST(PlanTaskPresentation, SectionLabelTakesTheFirstPagedSourceAndFallsBack)
{
    struct Case {
        const char* name;
        QList<PlanTaskSourceRef> refs;
        std::optional<QString> expected;
    };
    // Every argument is optional so that a case can tell an absent label or heading path from one
    // that is there but blank; both must lead to the next fallback.
    auto ref = [](std::optional<QString> hash, std::optional<qint64> page, std::optional<QString> moduleLabel,
                  std::optional<QList<QString>> headings) {
        PlanTaskSourceRef value = pagesOf(std::move(hash), page);
        value.moduleLabel = std::move(moduleLabel);
        value.headingPath = std::move(headings);
        return value;
    };
    // The last heading has spaces and a line break around it, so the expected "Cells" proves two
    // things: the fallback takes the last heading, not "Part I", and trims it like a module label.
    const QList<QString> headings{QStringLiteral("Part I"), QStringLiteral("  Cells \n")};
    const Case cases[] = {
        {"module label trimmed", {ref(QStringLiteral("f"), 0, QStringLiteral("  Membranes "), headings)}, QStringLiteral("Membranes")},
        {"blank module label falls to last heading", {ref(QStringLiteral("f"), 0, QStringLiteral("   "), headings)}, QStringLiteral("Cells")},
        {"both blank", {ref(QStringLiteral("f"), 0, QStringLiteral(" "), QList<QString>{QStringLiteral("\n")})}, std::nullopt},
        {"both absent", {ref(QStringLiteral("f"), 0, std::nullopt, std::nullopt)}, std::nullopt},
        {"empty heading path", {ref(QStringLiteral("f"), 0, std::nullopt, QList<QString>{})}, std::nullopt},
        {"first without page is skipped",
         {ref(QStringLiteral("f"), std::nullopt, QStringLiteral("Skipped"), std::nullopt),
          ref(QStringLiteral("g"), 3, QStringLiteral("Taken"), std::nullopt)},
         QStringLiteral("Taken")},
        {"empty file hash is skipped",
         {ref(QStringLiteral(""), 1, QStringLiteral("Skipped"), std::nullopt), ref(QStringLiteral("g"), 3, QStringLiteral("Taken"), std::nullopt)},
         QStringLiteral("Taken")},
        {"no paged source", {ref(std::nullopt, 1, QStringLiteral("Nothing"), std::nullopt)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubjectPlanTask task = planTask(QStringLiteral("t"));
        task.sourceRefs = c.refs;
        // The comparison is between optionals, so an empty text would not pass for a missing
        // label.
        EXPECT_EQ(PlanTaskRow::sectionLabel(task), c.expected);
    }
}

TEST(PlanTaskObjectivesTexts, ButtonLabelFollowsTheStateAndItsFallbacks)
{
    using State = PlanTaskObjectivesState;
    // The number on the button is the length of this list: three objectives give "3 objectives",
    // while a ready entry to which none were added gives "0 objectives" and not a fallback text.
    SpanObjectives::Entry three = spanEntry(Status::ready);
    three.objectives = {objective(QStringLiteral("a")), objective(QStringLiteral("b")), objective(QStringLiteral("c"))};
    struct Case {
        const char* name;
        State state;
        std::optional<QString> sectionLabel;
        PlanTaskObjectivesButton::Label expected;
    };
    // The flag beside each text is false for pending and loading and true for ready and none.
    // Pending and loading also ignore the section label they are given. For none the order is the
    // module's label, then the section label passed in, then the plain word "Section".
    const Case cases[] = {
        {"ready counts", State::ready(three), std::nullopt, {QStringLiteral("3 objectives"), true}},
        {"ready and empty", State::ready(spanEntry(Status::ready)), std::nullopt, {QStringLiteral("0 objectives"), true}},
        {"pending", State::pending(spanEntry(Status::pending)), QStringLiteral("Cells"), {QStringLiteral("Pending"), false}},
        {"none with module label", State::none(spanEntry(Status::none, module(2, QStringLiteral("Tissues")))),
         QStringLiteral("Cells"), {QStringLiteral("Tissues"), true}},
        {"none with host label", State::none(spanEntry(Status::none, module(2, std::nullopt))), QStringLiteral("Cells"),
         {QStringLiteral("Cells"), true}},
        {"none with neither", State::none(spanEntry(Status::none)), std::nullopt, {QStringLiteral("Section"), true}},
        {"loading", State::loading(), QStringLiteral("Cells"), {QStringLiteral("Objectives"), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanTaskObjectivesButton::label(c.state, c.sectionLabel), c.expected);
    }
}

TEST(PlanTaskObjectivesTexts, PendingMessageAndProgress)
{
    struct Case {
        const char* name;
        SpanObjectives::Entry entry;
        QString message;
        // Holds the sections done, then the total. The total is at least 1 even when the counts
        // are absent, so the pair is {0, 1} where the message says "0 of 0".
        std::pair<qint64, qint64> progress;
    };
    // After the module, spanEntry takes the total before the number done, so 12, 2 reads as "2 of
    // 12". The message names a section only when the module has an ordinal; a label alone is not
    // enough. In the case with "Chapter %4", filling the sentence by chained QString::arg calls
    // could replace the %4 inside the label with a later value, so the label must come out
    // unchanged.
    const Case cases[] = {
        {"counts absent", spanEntry(Status::pending),
         QStringLiteral("The objectives for these pages are still being found; 0 of 0 sections are done."), {0, 1}},
        {"module without ordinal", spanEntry(Status::pending, module(std::nullopt, QStringLiteral("Cells")), 12, 2),
         QStringLiteral("The objectives for these pages are still being found; 2 of 12 sections are done."), {2, 12}},
        {"ordinal and label", spanEntry(Status::pending, module(3, QStringLiteral("Cells")), 12, 2),
         QStringLiteral("The objectives for these pages are still being found. Section 3 of 12 (Cells) has not been read "
                        "yet; 2 of 12 are done."),
         {2, 12}},
        {"ordinal without label", spanEntry(Status::pending, module(1, std::nullopt), 4, 0),
         QStringLiteral("The objectives for these pages are still being found. Section 1 of 4 (untitled) has not been read "
                        "yet; 0 of 4 are done."),
         {0, 4}},
        // A label is the learner's material, never a placeholder.
        {"label with a percent sign", spanEntry(Status::pending, module(2, QStringLiteral("Chapter %4")), 5, 1),
         QStringLiteral("The objectives for these pages are still being found. Section 2 of 5 (Chapter %4) has not been read "
                        "yet; 1 of 5 are done."),
         {1, 5}},
        // More done than exist: the bar is full while the text keeps both numbers.
        {"done beyond total", spanEntry(Status::pending, std::nullopt, 3, 5),
         QStringLiteral("The objectives for these pages are still being found; 5 of 3 sections are done."), {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanTaskObjectivesPanel::pendingMessage(c.entry), c.message);
        EXPECT_EQ(PlanTaskObjectivesPanel::pendingProgress(c.entry), c.progress);
    }
}

TEST(PlanTaskObjectivesTexts, NoneMessageSpeaksOfReadingOnlyForReadingTasks)
{
    const QString reading =
        QStringLiteral("No learning objectives are attached to these pages, so the reading follows its section.");
    const QString quiz = QStringLiteral("No learning objectives are attached to these pages, so the quiz follows its section.");
    EXPECT_EQ(PlanTaskObjectivesPanel::noneMessage(PlanTaskKind::of(PlanTaskKindCase::read_section)), reading);
    // Flashcards, practice and an unknown kind get the quiz sentence too, so the quiz wording is
    // the default and reading is the exception.
    for (const char* raw : {"review_flashcards", "practice_set", "quiz", "mind_map"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(PlanTaskObjectivesPanel::noneMessage(PlanTaskKind::fromRawText(QString::fromUtf8(raw))), quiz);
    }
    // The section line prefers the module's label and is left out without any label.
    EXPECT_EQ(PlanTaskObjectivesPanel::noneSectionLabel(spanEntry(Status::none, module(1, QStringLiteral("A"))), QStringLiteral("B")),
              QStringLiteral("A"));
    EXPECT_EQ(PlanTaskObjectivesPanel::noneSectionLabel(spanEntry(Status::none), QStringLiteral("B")), QStringLiteral("B"));
    // The button shows "Section" in this situation, but the panel gets no value at all and can
    // tell that there is nothing to show.
    EXPECT_EQ(PlanTaskObjectivesPanel::noneSectionLabel(spanEntry(Status::none), std::nullopt), std::nullopt);
}
