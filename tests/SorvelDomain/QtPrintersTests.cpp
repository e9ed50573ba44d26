/*
 * Pins how GoogleTest prints Qt strings, bytes and JSON values, both directly and inside failure
 * messages.
 */
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

TEST(QtPrinters, ShowValuesAsText)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("caf\u00e9 \"x\"\n")), "\"caf\xc3\xa9 \\\"x\\\"\\n\"");
    EXPECT_EQ(PrintToString(QStringLiteral("\U0001F600")), "\"\xf0\x9f\x98\x80\"");
    EXPECT_EQ(PrintToString(QString(QChar(0xD800)) + u'a'), "\"\\ud800a\"") << "a lone surrogate stays visible";
    // The explicit length takes in exactly four bytes. Those outside printable ASCII appear as hex
    // escapes and are not decoded as text.
    EXPECT_EQ(PrintToString(QByteArray("a\"\x01\xff", 4)), "\"a\\\"\\x01\\xff\"");

    const QJsonObject object{{"b", QJsonArray{1, 2.5, true, QJsonValue()}}, {"a", "x"}};
    EXPECT_EQ(PrintToString(object), R"({"a":"x","b":[1,2.5,true,null]})");
    // This is 2^53 + 1, which a double cannot hold, so printing through a double would change the
    // last digit.
    EXPECT_EQ(PrintToString(QJsonArray{qint64(9007199254740993)}), "[9007199254740993]");
    EXPECT_EQ(PrintToString(QJsonValue(std::numeric_limits<double>::quiet_NaN())), "nan");
    EXPECT_EQ(PrintToString(QJsonValue(QJsonValue::Undefined)), "undefined");
    EXPECT_EQ(PrintToString(std::optional<QString>(QStringLiteral("v"))), "(\"v\")");
}

TEST(QtPrinters, FailureMessagesQuoteTheText)
{
    // The macro expects exactly one nonfatal failure whose message contains the given text, so the
    // inner mismatch makes this test pass.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("left"), QStringLiteral("right")), "\"right\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QJsonValue(QJsonObject{{"k", 1}}), QJsonValue(2)), "{\"k\":1}");
}
