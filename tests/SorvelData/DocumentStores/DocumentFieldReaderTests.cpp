/*
 * Checks the lenient conversions from stored document values to integers, doubles and plan
 * settings, without any database. The first test covers single values, the second takes a map to
 * JSON and back, and the third decodes whole plan settings from fields built in memory. A value
 * that does not fit its reader is expected to come back empty or as a default, so no case here
 * expects an exception.
 */
#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/SetDocumentPlanFields.h"
#include "StoreTestSupport.h"

#include <cmath>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

TEST(DocumentFieldReaderTest, DoublesBecomeIntegersOnlyWhenTheyFit)
{
    // The range of qint64 includes -2^63 but not 2^63, and both are exact doubles, so the two
    // limits behave differently. The next double below -2^63 is 2048 lower and is refused. A plain
    // cast of such a value, of NaN or of an infinity would be undefined behaviour.
    const std::pair<double, std::optional<qint64>> truncations[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {9223372036854775808.0, std::nullopt}, {-9223372036854777856.0, std::nullopt}, {1e300, std::nullopt},
        {std::nan(""), std::nullopt}, {INFINITY, std::nullopt}, {-INFINITY, std::nullopt},
    };
    for (const auto& [value, expected] : truncations)
        EXPECT_EQ(truncatedInt64(value), expected) << value;
    EXPECT_EQ(flooredInt64(-2.1), -3);
    EXPECT_EQ(flooredInt64(std::nan("")), std::nullopt);

    // Text counts as an integer only as digits with an optional sign; a leading space, an exponent
    // or a lone sign gives nothing. Booleans are not read as 0 or 1.
    const std::pair<DocumentValue, std::optional<qint64>> ints[] = {
        {integer(7), 7}, {number(7.9), 7}, {str("-12"), -12}, {str("+12"), 12}, {str(" 12"), std::nullopt}, {str("1e3"), std::nullopt},
        {str("9223372036854775808"), std::nullopt}, {str("-"), std::nullopt}, {boolean(true), std::nullopt}, {nil(), std::nullopt},
    };
    for (const auto& [value, expected] : ints)
        EXPECT_EQ(firestoreIntValue(&value), expected);
    EXPECT_EQ(firestoreIntValue(nullptr), std::nullopt);

    // Exponents and a missing leading zero are accepted. A leading space, inf, nan and hexadecimal
    // are refused, although strtod would take them.
    const std::pair<QString, std::optional<double>> doubles[] = {
        {"1.5", 1.5}, {"-2e3", -2000.0}, {"+0.25", 0.25}, {".5", 0.5}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"+-1", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& [text, expected] : doubles)
        EXPECT_EQ(parseDecimalDouble(text), expected) << text.toStdString();
}

TEST(DocumentFieldReaderTest, RecordCodingKeepsTypesAndDropsWhatJsonCannotCarry)
{
    // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so it
    // survives only if integers never pass through a double.
    const DocumentValue value = map({{"i", integer(9007199254740993)}, {"d", number(0.5)}, {"nan", number(NAN)},
                                     {"t", stamp(utc(2024, 5, 1, 10).addMSecs(250))}, {"a", array({boolean(true), nil()})}});
    const QJsonValue json = documentValueToJson(value);
    EXPECT_EQ(json.toObject().value("i").toInteger(), 9007199254740993);
    // The key stays with a null in place of NaN; a dropped key would read as undefined, and isNull
    // would be false.
    EXPECT_TRUE(json.toObject().value("nan").isNull());
    EXPECT_EQ(json.toObject().value("t").toString(), "2024-05-01T10:00:00.250Z");
    const DocumentValue back = documentValueFromJson(json);
    EXPECT_EQ(back.asMap()->value("i"), integer(9007199254740993));
    EXPECT_EQ(back.asMap()->value("d"), number(0.5));
    EXPECT_EQ(back.asMap()->value("a"), array({boolean(true), nil()}));
}

TEST(SetDocumentPlanFieldsTest, PlanSettingsReadFieldByField)
{
    const DocumentFields document{
        {"plannerInputRevision", str("12")},
        {"targetNewCardsPerDay", integer(-4)},
        {"learningPlanConfig", map({{"targetDate", str("   ")},
                                    {"examDate", str(" 2024-06-01 ")},
                                    {"weeklyStudyDays", number(5.7)},
                                    {"reviewWeekday", str("3")},
                                    {"targetStudyHoursPerDay", str("1.5")},
                                    {"pureLearningMode", str("true")},
                                    {"reviewOnly", integer(2)},
                                    {"quizMcqOnly", nil()},
                                    {"quizDifficulty", str(" stretch ")},
                                    {"quizQuestionVolume", str("Lean")},
                                    {"targetCognitiveMix", map({{"knowledge", str("0.5")}, {"thinking", boolean(true)}})}})},
    };
    const LearningPlanSettingsSnapshot snapshot = decodeSetDocumentPlanFields(document);
    EXPECT_EQ(snapshot.plannerInputRevision, 12);
    EXPECT_EQ(snapshot.targetNewCardsPerDay, -4);
    ASSERT_TRUE(snapshot.learningPlanConfig);
    const LearningPlanConfig& config = *snapshot.learningPlanConfig;
    EXPECT_EQ(config.targetDate, std::nullopt);
    EXPECT_EQ(config.examDate, "2024-06-01");
    EXPECT_EQ(config.weeklyStudyDays, 5);
    EXPECT_EQ(config.reviewWeekday, PlanServedValue<int>::make(true, 3));
    EXPECT_EQ(config.targetStudyHoursPerDay, 1.5);
    // The text "true" reads as false, the number 2 as true, and a null as not set.
    EXPECT_EQ(config.pureLearningMode, false);
    EXPECT_EQ(config.reviewOnly, true);
    EXPECT_EQ(config.quizMcqOnly, std::nullopt);
    EXPECT_EQ(config.quizDifficulty, LearningPlanQuizDifficulty::stretch);
    EXPECT_EQ(config.quizQuestionVolume, std::nullopt);
    EXPECT_EQ(config.targetCognitiveMix, CognitiveMix{.knowledge = 0.5});

    // A stored null is kept as a served value that is empty. A weekday of 7 or -1, or text that is
    // no number, equals the default instead, as if nothing had been served.
    const std::pair<DocumentValue, PlanServedValue<int>> weekdays[] = {
        {nil(), PlanServedValue<int>::make(true, std::nullopt)}, {integer(7), {}}, {integer(-1), {}}, {str("x"), {}}};
    for (const auto& [stored, expected] : weekdays)
        EXPECT_EQ(decodeSetDocumentPlanFields({{"learningPlanConfig", map({{"reviewWeekday", stored}})}}).learningPlanConfig->reviewWeekday,
                  expected);

    EXPECT_EQ(decodeSetDocumentPlanFields({{"learningPlanConfig", map({})}}).learningPlanConfig, LearningPlanConfig());
    // A negative revision becomes 0, while the negative card target above stays -4. A config that
    // is not a map gives none, unlike the empty map, which gives a default config.
    const LearningPlanSettingsSnapshot bare = decodeSetDocumentPlanFields({{"learningPlanConfig", str("x")}, {"plannerInputRevision", integer(-3)}});
    EXPECT_EQ(bare.learningPlanConfig, std::nullopt);
    EXPECT_EQ(bare.plannerInputRevision, 0);
    EXPECT_EQ(bare.targetNewCardsPerDay, std::nullopt);
}

} // namespace
