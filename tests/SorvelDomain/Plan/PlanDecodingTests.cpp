/*
 * Fixes how plan decoding treats loosely typed input: integers sent as numbers or text, a weekday
 * that remembers whether it was sent, and the wrapper that carries that memory. The number table
 * sits in a helper so that it can run twice, once as the process starts and once under a
 * decimal-comma locale. The wrapper's tests separate "sent without a value" from "not sent" in
 * equality and hashing, and a last test reads calendar fields through a configuration.
 */
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace sorvel;

namespace {

// Fractions round to the nearest integer with halves away from zero: 2.5 gives 3, -2.5 gives -3
// and 2.4999 gives 2. Text follows the same rule and may hold a sign, an exponent or hex, but no
// surrounding spaces and no decimal comma. Null and a missing key give no value and no error.
void expectLenientNumbers()
{
    struct Case {
        QByteArray json; // the value under "n"
        std::optional<qint64> value;
        const char* error; // debug description, or "type" for a type mismatch
    } cases[] = {
        {"7", 7, nullptr},
        {"7.0", 7, nullptr},
        {"2.5", 3, nullptr},
        {"-2.5", -3, nullptr},
        {"2.4999", 2, nullptr},
        {"\"42\"", 42, nullptr},
        {"\"+7\"", 7, nullptr},
        {"\"-0\"", 0, nullptr},
        {"\"1e3\"", 1000, nullptr},
        {"\"12.5\"", 13, nullptr},
        {"\"-12.5\"", -13, nullptr},
        {"\"0x10\"", 16, nullptr},
        {"\"-9223372036854775808\"", std::numeric_limits<qint64>::min(), nullptr},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), nullptr},
        {"null", std::nullopt, nullptr},
        {"\"\"", std::nullopt, "Expected a numeric value."},
        {"\"abc\"", std::nullopt, "Expected a numeric value."},
        {"\" 5\"", std::nullopt, "Expected a numeric value."},
        {"\"5 \"", std::nullopt, "Expected a numeric value."},
        {"\"12,5\"", std::nullopt, "Expected a numeric value."},
        {"1e300", std::nullopt, "Number exceeds the supported integer range."},
        {"\"9223372036854775808\"", std::nullopt, "Number exceeds the supported integer range."},
        {"\"inf\"", std::nullopt, "Number exceeds the supported integer range."},
        {"\"nan\"", std::nullopt, "Number exceeds the supported integer range."},
        {"true", std::nullopt, "type"},
        {"[1]", std::nullopt, "type"},
    };
    // The largest qint64 sent as a number must not pass through a double, which would round it up
    // to 9223372036854775808, the very value refused as out of range when sent as text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const QJsonObject object = json::parseOrThrow("{\"n\":" + c.json + "}").toObject();
        // Rows that succeed leave the loop here, because in the try block below a normal return
        // counts as a failure.
        if (!c.error) {
            EXPECT_EQ(PlanDecoding::decodeLenientNumber("n", object), c.value);
            continue;
        }
        try {
            PlanDecoding::decodeLenientNumber("n", object);
            ADD_FAILURE() << "no error";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.codingPath(), "n");
            // Text is an accepted type, so unreadable text is corrupted data; a boolean or an
            // array is a mismatch of type.
            if (QByteArray(c.error) == "type") {
                EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch);
            } else {
                EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
                EXPECT_EQ(e.debugDescription(), c.error);
            }
        }
    }
    EXPECT_EQ(PlanDecoding::decodeLenientNumber("missing", QJsonObject{}), std::nullopt);
}

} // namespace

TEST(PlanDecoding, LenientNumber)
{
    expectLenientNumbers();
}

TEST(PlanDecoding, LenientNumberReadsTextInTheCLocaleWhateverTheUserLocale)
{
    sorvel::testing::DecimalCommaLocale comma;
    // Without such a locale on the machine the second run would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(comma.isActive()) << "no decimal-comma locale could be set";
    // The C library now reads "12.5" as 12: the rule must not go through it.
    ASSERT_EQ(std::strtod("12.5", nullptr), 12.0);
    expectLenientNumbers();
}

// Only null and whole numbers from 0 to 6 count as served. 3.0 is read as 3, but 2.5 is not
// rounded and "3" is not read as text, unlike in the lenient number. Any other value looks like a
// missing key, so a bad day is not confused with a null that was sent.
TEST(PlanDecoding, ServedWeekday)
{
    struct Case {
        const char* json; // the object read at "d"
        bool served;
        std::optional<int> day;
    } cases[] = {
        {R"({})", false, std::nullopt},
        {R"({"d":null})", true, std::nullopt},
        {R"({"d":0})", true, 0},
        {R"({"d":6})", true, 6},
        {R"({"d":3.0})", true, 3},
        {R"({"d":7})", false, std::nullopt},
        {R"({"d":-1})", false, std::nullopt},
        {R"({"d":2.5})", false, std::nullopt},
        {R"({"d":"3"})", false, std::nullopt},
        {R"({"d":true})", false, std::nullopt},
        {R"({"d":[1]})", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto served = PlanDecoding::decodeServedWeekday("d", json::parseOrThrow(c.json).toObject());
        EXPECT_EQ(served.served, c.served);
        EXPECT_EQ(served.value, c.day);
    }
}

TEST(PlanDecoding, ServedValueIsServedWheneverItHoldsAValue)
{
    using Served = PlanServedValue<int>;
    EXPECT_TRUE(Served::make(false, 3).served);
    EXPECT_FALSE(Served::make(false, std::nullopt).served);
    EXPECT_TRUE(Served::make(true, std::nullopt).served);
    EXPECT_NE(Served::make(true, std::nullopt), Served::make(false, std::nullopt));
    EXPECT_NE(qHash(Served::make(true, std::nullopt)), qHash(Served::make(false, std::nullopt)));
    // The false passed with a value is turned into true, so both sides are the same value and must
    // hash alike.
    EXPECT_EQ(qHash(Served::make(false, 3)), qHash(Served::make(true, 3)));
}

// Decoded alone, the wrapper has no key that could be missing, so "4" is served without a value.
// decodeServedWeekday differs: there an unreadable day is not served at all.
TEST(PlanDecoding, ServedValueOnItsOwnNeverFails)
{
    using Served = PlanServedValue<int>;
    // Whatever sits at the key reads as served; only a value of the type carries one.
    EXPECT_EQ(json::decode<Served>(QJsonValue(4)), Served::make(true, 4));
    EXPECT_EQ(json::decode<Served>(QJsonValue()), Served::make(true, std::nullopt));
    EXPECT_EQ(json::decode<Served>(QJsonValue("4")), Served::make(true, std::nullopt));
    EXPECT_EQ(json::encode(Served::make(true, 4)), QJsonValue(4));
    EXPECT_EQ(json::encode(Served::make(true, std::nullopt)), QJsonValue(QJsonValue::Null));
}

// A null date reads as absent, but a number in place of the text throws.
TEST(LearningPlanConfig, CarriesTheCalendarFields)
{
    const auto config = LearningPlanConfig::fromJson(
        QJsonObject{{"timeZone", "Europe/Berlin"}, {"examDate", "2024-05-20"}, {"reviewStartDate", QJsonValue::Null},
                    {"weeklyStudyDays", 5}});
    EXPECT_EQ(config.timeZone, "Europe/Berlin");
    EXPECT_EQ(config.examDate, "2024-05-20");
    EXPECT_FALSE(config.reviewStartDate);
    EXPECT_EQ(LearningPlanConfig::fromJson(config.toJson()), config);
    EXPECT_THROW(LearningPlanConfig::fromJson(QJsonObject{{"examDate", 20240520}}), DecodingError);
}
