/*
 * Checks how a subject's name is cleaned up and limited, and how the records around a subject
 * travel through JSON. Literal JSON goes through parsed() into a record's fromJson, and the result
 * is compared, hashed and written back with toJson. Missing required keys and wrong value types
 * must end in DecodingError, while absent optional keys stay empty and are left out of the output.
 * The tests share nothing but constants, so their order does not matter.
 */
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelDomain/Subjects/SubjectName.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Inside EXPECT_THROW the parsing runs too, so those literals must be well-formed JSON or the test
// would no longer be about the record.
QJsonValue parsed(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

// Both messages are compared word for word, so a change of wording has to be made here as well.
const QString tooLong = QStringLiteral("Keep the name to 60 characters or fewer.");
const QString empty = QStringLiteral("Enter a subject name.");

} // namespace

TEST(SubjectNameRules, NormalisedAndValidatedTable)
{
    const QString letter = QStringLiteral("a");
    const QString emojiWithTone = QStringLiteral("\U0001F44D\U0001F3FD");   // two code points, one character
    const QString combining = QStringLiteral("e\u0301");                      // e + combining acute
    // A message of nullopt means the name is accepted. Length is measured after white space is
    // collapsed and in characters as a reader sees them: "a", 70 spaces and "b" shrink to three
    // characters, and sixty thumbs with a skin tone pass although they fill 240 UTF-16 units.
    const struct {
        const char* name;
        QString input;
        QString normal;
        std::optional<QString> message;
    } cases[] = {
        {"spaces, runs and a line break", "  Cell   biology\nand\tgenetics ", "Cell biology and genetics", std::nullopt},
        {"blank only", " \t\n\r ", "", empty},
        {"empty", "", "", empty},
        {"no-break and ideographic spaces", QStringLiteral("a\u00A0b\u3000c\u2028d"), "a b c d", std::nullopt},
        {"sixty letters", letter.repeated(60), letter.repeated(60), std::nullopt},
        {"sixty-one letters", letter.repeated(61), letter.repeated(61), tooLong},
        {"length after collapsing", "a" + QString(70, ' ') + "b", "a b", std::nullopt},
        {"sixty emoji with skin tone", emojiWithTone.repeated(60), emojiWithTone.repeated(60), std::nullopt},
        {"sixty-one emoji with skin tone", emojiWithTone.repeated(61), emojiWithTone.repeated(61), tooLong},
        {"sixty combined letters", combining.repeated(60), combining.repeated(60), std::nullopt},
        {"sixty-one combined letters", combining.repeated(61), combining.repeated(61), tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name that is too long still comes back whole from normalized(); the refusal comes from
        // validationMessage(), which takes the raw input.
        EXPECT_EQ(SubjectName::normalized(c.input), c.normal);
        EXPECT_EQ(SubjectName::validationMessage(c.input), c.message);
    }
}

TEST(GenerationRecords, ProcessingProgressAndJson)
{
    ProcessingGeneration job = ProcessingGeneration::fromJson(parsed(R"({"id":"j","flashcardSetId":"s","fileHash":"h",
        "fileName":"a.pdf","generationType":"ocr","totalChunks":8,"processedChunks":2,
        "startedAt":"2026-01-05T12:00:00Z","generationMessage":null})"));
    // An explicit null reads as no message, and writing the record drops the key instead of
    // writing null back.
    EXPECT_FALSE(job.generationMessage);
    EXPECT_EQ(job.progressDone(), 2);
    EXPECT_EQ(job.progressTotal(), 8);
    EXPECT_FALSE(job.toJson().toObject().contains("generationMessage"));
    // Once set, the overall pair takes precedence over the chunk counts: progress goes from 2 of 8
    // to 3 of 10 with the chunk fields untouched.
    job.overallDone = 3;
    job.overallTotal = 10;
    EXPECT_EQ(job.progressDone(), 3);
    EXPECT_EQ(job.progressTotal(), 10);
    EXPECT_EQ(ProcessingGeneration::fromJson(job.toJson()), job);

    ProcessingGeneration other = job;
    other.generationMessage = "Reading page 3";
    EXPECT_NE(other, job);
    // Unequal records may legally share a hash; this shows that generationMessage feeds into it.
    EXPECT_NE(qHash(other), qHash(job));

    EXPECT_THROW(ProcessingGeneration::fromJson(parsed(R"({"id":"j"})")), DecodingError);
    // Starting from a record that reads well leaves the text "8" in place of the number 8 as the
    // one reason to fail.
    QJsonObject badCount = job.toJson().toObject();
    badCount.insert("totalChunks", "8");
    EXPECT_THROW(ProcessingGeneration::fromJson(badCount), DecodingError);
}

TEST(GenerationRecords, StartRecords)
{
    EXPECT_THROW(FlashcardsGenerationStart::fromJson(parsed(R"({"progressKey":"k"})")), DecodingError);
    const auto flashcards = FlashcardsGenerationStart::fromJson(parsed(R"({"runId":"r"})"));
    EXPECT_FALSE(flashcards.progressChannel);
    EXPECT_FALSE(flashcards.progressKey);
    EXPECT_EQ(flashcards.toJson().toObject().keys(), QStringList({"runId"}));

    // Even an empty object is a valid quiz start, unlike the flashcards start, which needs its
    // runId.
    const auto quiz = QuizGenerationStart::fromJson(parsed("{}"));
    EXPECT_EQ(quiz, QuizGenerationStart());
    EXPECT_TRUE(quiz.toJson().toObject().isEmpty());

    EXPECT_THROW(StudyGuideGenerationStart::fromJson(parsed(R"({"runId":"r"})")), DecodingError);
    const auto guide = StudyGuideGenerationStart::fromJson(parsed(R"({"documentId":"d","status":"building"})"));
    EXPECT_EQ(guide.status, "building");
    EXPECT_EQ(StudyGuideGenerationStart::fromJson(guide.toJson()), guide);
}

#include "SorvelDomain/Subjects/FlashcardSet.h"

TEST(FlashcardSetRecord, Json)
{
    EXPECT_THROW(FlashcardSet::fromJson(parsed(R"({"id":"s"})")), DecodingError);
    const FlashcardSet bare = FlashcardSet::fromJson(parsed(R"({"id":"s","name":"Biology","cardCount":null})"));
    // Comparing the whole record would expose an optional field that picked up a value from
    // nowhere.
    EXPECT_EQ(bare, (FlashcardSet{.id = "s", .name = "Biology", .createdAt = {}, .updatedAt = {}, .cardCount = {},
                                  .path = {}, .learningPlanConfig = {}, .libraryFolderId = {}, .libraryOrder = {},
                                  .isLibraryPreview = {}, .libraryFiles = {}, .reviewSummary = {}}));
    // QJsonObject::keys() is sorted, so the expected list must be alphabetical.
    EXPECT_EQ(bare.toJson().toObject().keys(), QStringList({"id", "name"}));
    EXPECT_THROW(FlashcardSet::fromJson(parsed(R"({"id":"s","name":"B","cardCount":"3"})")), DecodingError);

    const FlashcardSet full = FlashcardSet::fromJson(parsed(R"({"id":"s","name":"Biology","cardCount":12,
        "createdAt":"2026-01-01T10:00:00Z","learningPlanConfig":{"timeZone":"America/New_York"},
        "libraryOrder":2.5,"isLibraryPreview":false,
        "libraryFiles":[{"hash":"h","fileName":"a.pdf","ingestState":"ready","pageCount":4}],
        "reviewSummary":{"schemaVersion":1,"startedNoDue":0,"reviewDueByEpochHour":{"493000":2},"needsRecompute":false}})"));
    // ASSERT ends the test here, because the next line would otherwise look into an empty
    // optional.
    ASSERT_TRUE(full.libraryFiles);
    EXPECT_EQ(full.libraryFiles->at(0).ingestState, SetFileIngestState::ready);
    EXPECT_EQ(full.reviewSummary->reviewDueByEpochHour.value("493000"), 2);
    // The false isLibraryPreview and the zero startedNoDue are present values and must not be lost
    // as if they were absent.
    EXPECT_EQ(FlashcardSet::fromJson(full.toJson()), full);

    FlashcardSet reordered = full;
    reordered.libraryOrder = 3.5;
    EXPECT_NE(reordered, full);
    EXPECT_NE(qHash(reordered), qHash(full));

    // A nested record that fails fails the subject.
    EXPECT_THROW(FlashcardSet::fromJson(parsed(R"({"id":"s","name":"B",
        "libraryFiles":[{"hash":"h","fileName":"a","ingestState":"done"}]})")),
                 DecodingError);
    // This summary lacks needsRecompute, which the accepted one above has. The error must reach
    // the caller instead of leaving reviewSummary empty.
    EXPECT_THROW(FlashcardSet::fromJson(parsed(R"({"id":"s","name":"B",
        "reviewSummary":{"schemaVersion":1,"startedNoDue":0,"reviewDueByEpochHour":{}}})")),
                 DecodingError);
}
