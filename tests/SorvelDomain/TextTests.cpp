#include "SorvelDomain/Foundation/Text.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <random>

using namespace sorvel;
using namespace Qt::StringLiterals;

TEST(Text, TrimsUnicodeSpaceAndLineBreaks)
{
    EXPECT_EQ(text::trimmed(u"\u00A0\u2003 a b\n\r\t\u2028"), QStringLiteral("a b"));
    EXPECT_TRUE(text::isBlank(u" \n\u3000"));
    EXPECT_FALSE(text::isBlank(u"\u200Bx"));
}

TEST(Text, CollapsesWhiteSpaceRunsAsAUnicodeExpressionDoes)
{
    EXPECT_EQ(text::collapsedWhitespace(u"  a \t\n b\u00a0\u2028c  "_s), u" a b c "_s);
    EXPECT_EQ(text::collapsedWhitespace(u""_s), u""_s);
    // Every unit of the basic plane, alone and in a run, against the expression the callers used.
    static const QRegularExpression run(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        if (QChar::isSurrogate(unit))
            continue;
        const QString sample = u"x"_s + QChar(unit) + QChar(unit) + u"y"_s;
        ASSERT_EQ(text::collapsedWhitespace(sample), QString(sample).replace(run, u" "_s)) << std::hex << quint32(unit);
    }
}

TEST(Text, CanonicalEquivalence)
{
    EXPECT_TRUE(text::canonicallyEqual(u"caf\u00E9", u"cafe\u0301"));
    EXPECT_TRUE(text::canonicallyEqual(u"\u212B", u"\u00C5")); // angstrom sign and A-ring
    EXPECT_FALSE(text::canonicallyEqual(u"\uFB01", u"fi"));   // compatibility only
    EXPECT_TRUE(text::canonicallyEqual(u"e\u0301x", u"\u00E9x"));
    EXPECT_FALSE(text::canonicallyEqual(u"planner-mutation:abc", u"planner-mutation:abd"));

    // Different texts below U+0300 are told apart without normalising; it must be what
    // normalising says: no one or two such characters compose to anything else.
    for (char16_t a = 0; a < 0x300; ++a) {
        const QString one(QChar{a});
        ASSERT_EQ(one.normalized(QString::NormalizationForm_C), one);
        for (char16_t b = 0; b < 0x300; ++b) {
            const QString two = one + QChar{b};
            ASSERT_EQ(two.normalized(QString::NormalizationForm_C), two) << int(a) << " " << int(b);
        }
    }
}

TEST(Text, GraphemeClusters)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    const Case cases[] = {
        {QStringLiteral(""), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("e\u0301"), 1},
        {QStringLiteral("\U0001F600"), 1},                              // one emoji, two UTF-16 units
        {QStringLiteral("\U0001F469\u200D\U0001F4BB"), 1},              // ZWJ sequence
        {QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"), 2}, // two flags
        {QStringLiteral("\U0001F44D\U0001F3FD!"), 2},                   // skin tone modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(text::graphemeCount(c.text), c.count);
    }
    EXPECT_EQ(text::prefixGraphemes(u"e\u0301e\u0301e", 2), QStringLiteral("e\u0301e\u0301"));
    EXPECT_EQ(text::prefixGraphemes(u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1), QStringLiteral("\U0001F1EB\U0001F1F7"));
    EXPECT_EQ(text::prefixGraphemes(u"ab", 5), QStringLiteral("ab"));
}

TEST(Text, Utf16PrefixNeverSplitsAPair)
{
    const QString text = QStringLiteral("a\U0001F600b");
    EXPECT_EQ(text::prefixUtf16(text, 1), QStringLiteral("a"));
    EXPECT_EQ(text::prefixUtf16(text, 2), QStringLiteral("a"));
    EXPECT_EQ(text::prefixUtf16(text, 3), QStringLiteral("a\U0001F600"));
    EXPECT_EQ(text::prefixUtf16(text, 10), text);
    EXPECT_EQ(text::prefixUtf16(text, 0), QString());
}

TEST(Text, Base64Url)
{
    // RFC 4648 test vectors, URL alphabet, no padding.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(text::base64UrlEncode(plain), QByteArray(encoded));
        EXPECT_EQ(text::base64UrlDecode(encoded), QByteArray(plain));
    }
    EXPECT_EQ(text::base64UrlEncode(QByteArray::fromHex("fbff")), QByteArray("-_8"));
    EXPECT_EQ(text::base64UrlDecode("-_8"), QByteArray::fromHex("fbff"));
    for (const char* bad : {"Zg==", "+/8", "Z", "Zm 9v", "Zm9v\n"})
        EXPECT_EQ(text::base64UrlDecode(bad), std::nullopt) << bad;
}

TEST(Text, SafePathComponents)
{
    for (const QString& hostile : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/../../etc"),
                                   QStringLiteral("/abs"), QStringLiteral("x\\y"), QString()}) {
        const QString component = text::safePathComponent(hostile);
        EXPECT_FALSE(component.isEmpty());
        EXPECT_FALSE(component.contains(u'/'));
        EXPECT_FALSE(component.contains(u'\\'));
        EXPECT_NE(component, QStringLiteral(".."));
        EXPECT_NE(component, QStringLiteral("."));
    }
    EXPECT_NE(text::safePathComponent(u"a/b"), text::safePathComponent(u"a_b"));
}

// Properties over a table of edge cases and seeded random texts (ASCII, path characters, BMP,
// surrogate pairs and lone surrogate halves, lengths around the 255-byte limit).
TEST(Text, SafePathComponentIsOneToOneAndFitsAFileName)
{
    // Lone surrogates cannot be written as literals.
    const auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (const char16_t unit : list)
            text.append(QChar(unit));
        return text;
    };
    QList<QString> texts = {QString(), u"a"_s, u"user-1"_s, u".."_s, u"a/b"_s, u"a_b"_s, u"caf\u00E9"_s,
                            u"\U0001F600"_s, units({0xD800}), units({0xDC00}), u"?"_s, u"\uFFFD"_s,
                            units({'a', 0xD800, 'b'}), units({'a', 0xDBFF, 'b'}), u"a?b"_s, units({0xDC00, 0xD800}),
                            units({0xD800, 0xD800}), QString(190, u'x'), QString(191, u'x'), QString(192, u'x'),
                            QString(300, u'x'), QString(299, u'x') + u'y', QString(300, u'\u00E9'),
                            QString(150, u'x') + units({0xD800})};
    std::mt19937 random(9);
    const char16_t alphabet[] = {u'a', u'Z', u'0', u'/', u'.', u'-', u'_', u'\u00E9', u'\u4E2D', 0xD83D,
                                 0xDE00, 0xDBFF, 0xDC00, u'\uFFFD', u'?'};
    for (int n = 0; n < 3000; ++n) {
        QString text;
        const int length = int(random() % 8 == 0 ? 150 + random() % 150 : random() % 12);
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[random() % std::size(alphabet)]));
        texts.append(text);
    }

    for (const qsizetype limit : {qsizetype(255), qsizetype(100)}) {
        QHash<QString, QString> owners;
        for (const QString& text : std::as_const(texts)) {
            const QString name = text::safePathComponent(text, limit);
            SCOPED_TRACE(text.toUtf8().toStdString() + " -> " + name.toStdString());
            EXPECT_FALSE(name.isEmpty());
            EXPECT_LE(name.toUtf8().size(), limit);
            EXPECT_NE(name, u"."_s);
            EXPECT_NE(name, u".."_s);
            EXPECT_FALSE(name.startsWith(u'.'));
            EXPECT_TRUE(std::all_of(name.cbegin(), name.cend(), [](QChar c) {
                return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' || c == u'.';
            }));
            // Valid text that fitted keeps the name it always had (journal files are found by it).
            const QByteArray before = text.isEmpty() ? "_" : text::base64UrlEncode(text.toUtf8());
            if (text.isValidUtf16() && before.size() <= limit) {
                EXPECT_EQ(name, QString::fromLatin1(before));
            }
            const QString owner = owners.value(name, text);
            EXPECT_EQ(owner, text) << "two texts named alike";
            owners.insert(name, text);
        }
    }
}

TEST(Text, DecimalIntegers)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"0", 0}, {"+17", 17}, {"-42", -42}, {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()}, {"9223372036854775808", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt}, {"1.0", std::nullopt}, {"\u0661", std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(text::parseDecimalInt64(QString::fromUtf8(input)), expected) << input;
}

TEST(Text, StrictPercentDecoding)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"wk%3Asection%3a1", QStringLiteral("wk:section:1")}, {"a+b%20c", QStringLiteral("a+b c")},
        {"%C3%A9t%C3%A9", QStringLiteral("\u00e9t\u00e9")}, {"caf\u00e9", QStringLiteral("caf\u00e9")},
        {"%2", std::nullopt}, {"%zz", std::nullopt}, {"100%", std::nullopt}, {"%C3", std::nullopt},
        {"%FF", std::nullopt}, {"%ED%A0%80", std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(text::percentDecoded(QString::fromUtf8(input)), expected) << input;

    // A leading byte order mark is dropped unless the caller keeps it as content.
    EXPECT_EQ(text::percentDecoded(u"%EF%BB%BFid"), QStringLiteral("id"));
    EXPECT_EQ(text::percentDecoded(u"%EF%BB%BFid", text::InitialByteOrderMark::kept), QStringLiteral("\ufeffid"));
    // The same without any "%", and a lone surrogate read as UTF-8 would write it.
    EXPECT_EQ(text::percentDecoded(u"\ufeffid"), QStringLiteral("id"));
    EXPECT_EQ(text::percentDecoded(u"\ufeffid", text::InitialByteOrderMark::kept), QStringLiteral("\ufeffid"));
    const QString lone = QStringLiteral("a") + QChar(0xD800);
    EXPECT_EQ(text::percentDecoded(lone), QString::fromUtf8(lone.toUtf8()));
}
