/*
 * Checks how generation options are read from JSON and written back, and where parsing is
 * forgiving. Scope text is held as sent and only interpreted by parseGenerationScopeMode, which
 * trims and ignores case, while decoding the enum itself is exact. Tool names that are not
 * recognised survive a round trip, whereas a member of the wrong type fails the whole record.
 */
#include "SorvelDomain/Generation/GenerationOptions.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace generation_options_tests {

namespace {

QJsonValue parsed(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

} // namespace

TEST(GenerationScope, LenientParseTable)
{
    const struct {
        std::optional<QString> text;
        std::optional<GenerationScopeMode> mode;
    } cases[] = {
        {QStringLiteral("  Chapter\n"), GenerationScopeMode::chapter},
        {QStringLiteral("WHOLE"), GenerationScopeMode::whole},
        {QStringLiteral("semantic"), GenerationScopeMode::semantic},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("  \t"), std::nullopt},
        {QStringLiteral("chapters"), std::nullopt},
        {QStringLiteral("pages"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the expectation itself is shared by the whole
        // table.
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_EQ(parseGenerationScopeMode(c.text), c.mode);
    }
    // The strict paths accept only the exact raw text, so "Whole" fails here although the lenient
    // parser takes "WHOLE".
    EXPECT_EQ(fromRaw<GenerationScopeMode>(u"Whole"), std::nullopt);
    EXPECT_THROW(json::decode<GenerationScopeMode>(QJsonValue("Whole")), DecodingError);
    EXPECT_THROW(json::decode<GenerationScopeMode>(QJsonValue(1)), DecodingError);
    EXPECT_EQ(json::encode(GenerationScopeMode::chapter), QJsonValue("chapter"));
}

TEST(GenerationToolNames, KnownAndUnknown)
{
    EXPECT_EQ(GenerationTool::fromJson(QJsonValue("studyGuide")), GenerationTool::studyGuide());
    // An unrecognised name, the empty one included, is kept letter for letter so that writing it
    // gives back what was read.
    for (const char* raw : {"study_guide", "Quiz", ""}) {
        SCOPED_TRACE(raw);
        const GenerationTool tool = GenerationTool::fromJson(QJsonValue(raw));
        EXPECT_EQ(tool, GenerationTool::unknown(raw));
        EXPECT_EQ(tool.toJson(), QJsonValue(raw));
    }
    // Equality looks at more than the text: an unknown tool spelled "quiz" is still not the known
    // quiz tool.
    EXPECT_NE(GenerationTool::unknown("quiz"), GenerationTool::quiz());
    EXPECT_EQ(GenerationTool::unknown("x"), GenerationTool::unknown("x"));
    EXPECT_THROW(GenerationTool::fromJson(QJsonValue(3)), DecodingError);
}

TEST(IntentPlanOptionsRecord, Json)
{
    EXPECT_EQ(IntentPlanOptions::fromJson(parsed("{}")), IntentPlanOptions::defaults());
    EXPECT_TRUE(IntentPlanOptions::defaults().toJson().toObject().isEmpty());

    // An empty object and null differ: flashcards is set and written back as {}, while quiz stays
    // unset and is left out.
    const IntentPlanOptions emptyFlashcards = IntentPlanOptions::fromJson(parsed(R"({"flashcards":{},"quiz":null})"));
    ASSERT_TRUE(emptyFlashcards.flashcards);
    EXPECT_FALSE(emptyFlashcards.quiz);
    EXPECT_EQ(emptyFlashcards.toJson().toObject(), parsed(R"({"flashcards":{}})").toObject());

    // The padded scope passes decoding as plain text, and the key "other" is ignored rather than
    // refused.
    const IntentPlanOptions options = IntentPlanOptions::fromJson(parsed(R"({"scope":" Chapter ","chapterId":"c2",
        "quiz":{"questionCount":12,"copyVerbatim":false},"studyGuide":{"copyVerbatim":true},"other":1})"));
    EXPECT_EQ(options.quiz->questionCount, 12);
    EXPECT_EQ(options.quiz->copyVerbatim, false);
    EXPECT_EQ(parseGenerationScopeMode(options.scope), GenerationScopeMode::chapter);
    EXPECT_EQ(options.toJson().toObject().value("quiz").toObject().value("copyVerbatim"), QJsonValue(false));
    EXPECT_EQ(IntentPlanOptions::fromJson(options.toJson()), options);

    // A number sent as text, a fraction for a count, a number for the scope and text for a flag
    // each fail.
    for (const char* bad : {R"({"quiz":{"questionCount":"12"}})", R"({"quiz":{"questionCount":12.5}})",
                            R"({"scope":3})", R"({"flashcards":{"makeClozeCards":"yes"}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(IntentPlanOptions::fromJson(parsed(bad)), DecodingError);
    }
}

}  // namespace generation_options_tests
