#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <random>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Names of the documents below and names like them: the same length and first, middle and last
// bytes past eight bytes, or one byte apart within eight.
constexpr json::MemberNames<15> lookedUp(std::array{
    QLatin1StringView("a"), QLatin1StringView("b"), QLatin1StringView("id"), QLatin1StringView(""),
    QLatin1StringView("a"), QLatin1StringView("status"), QLatin1StringView("statut"), QLatin1StringView("key"),
    QLatin1StringView("abcdefgh"), QLatin1StringView("abcdefgi"), QLatin1StringView("abcdXefgh"),
    QLatin1StringView("abzdXefgh"), QLatin1StringView("abcdXefgi"), QLatin1StringView("z"), QLatin1StringView("ab")});

// The tree must take only what Qt's parser takes, and give the same value.
void expectSameAsQt(const QByteArray& text)
{
    SCOPED_TRACE(text.left(200).toStdString());
    const std::optional<json::Tree> tree = json::Tree::parse(text);
    const std::optional<QJsonValue> qt = json::parse(text);
    if (!qt) {
        EXPECT_FALSE(tree) << "the tree took what Qt refuses";
        return;
    }
    if (!tree)
        return; // left to Qt's parser
    EXPECT_EQ(AnyCodable::fromJson(json::Value(tree->root())), AnyCodable::fromJson(*qt));
    EXPECT_EQ(tree->root().toJsonValue(), *qt);
    EXPECT_EQ(json::typeName(tree->root()), json::typeName(*qt));
    EXPECT_EQ(json::isInteger(tree->root().toJsonValue()), json::isInteger(*qt));
    if (!qt->isObject())
        return;
    // Members are found as Qt finds them: a repeated name, however written, gives its last value.
    const QJsonObject object = qt->toObject();
    EXPECT_EQ(tree->root().size(), object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<json::Node> byText = tree->root().member(QStringView(it.key()));
        ASSERT_TRUE(byText) << it.key().toStdString();
        EXPECT_EQ(byText->toJsonValue(), it.value()) << it.key().toStdString();
        const QByteArray latin1 = it.key().toLatin1();
        if (QString::fromLatin1(latin1) == it.key()) {
            const std::optional<json::Node> byName = tree->root().member(QLatin1StringView(latin1));
            ASSERT_TRUE(byName) << it.key().toStdString();
            EXPECT_EQ(byName->toJsonValue(), it.value()) << it.key().toStdString();
        }
    }
    // A name the object lacks is not found, however like a present one it looks.
    for (const char* name : {"a", "b", "id", "", "z", "ab", "ib", "di", "idd", "i", "zz", "key"}) {
        const QLatin1StringView key(name);
        EXPECT_EQ(tree->root().member(key).has_value(), object.contains(key)) << name;
    }
    // Names found together are what each finds alone, a name listed twice included.
    std::array<std::optional<json::Node>, lookedUp.keys.size()> found;
    tree->root().members(lookedUp, found.data());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], tree->root().member(lookedUp.keys[i])) << lookedUp.keys[i].data();
}

QByteArray randomDocument(std::mt19937_64& random, int depth = 0)
{
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    static const char* scalars[] = {"0", "-0", "1.0", "1.5", "1e2", "-1E-2", "9223372036854775807",
                                    "9223372036854775808", "-9223372036854775809", "1e400", "0.1", "true",
                                    "false", "null", "\"\"", "\"a\\\"b\\\\c\\/d\"", "\"\\u00e9\\ud83d\\ude00\"",
                                    "\"\\ud800x\"", "\"caf\xc3\xa9\"", "\"\\q\"", "\"tab\there\""};
    switch (depth > 4 ? 0 : pick(4)) {
    case 0: return scalars[pick(int(std::size(scalars)))];
    case 1: {
        QByteArray out = "[";
        for (int n = pick(4); n > 0; --n)
            out += randomDocument(random, depth + 1) + (n > 1 ? "," : "");
        return out + "]";
    }
    default: {
        static const char* keys[] = {"a", "b", "id", "\\u0069d", "", "k\xc3\xa9y", "z"};
        QByteArray out = "{";
        for (int n = pick(5); n > 0; --n)
            out += QByteArray("\"") + keys[pick(int(std::size(keys)))] + "\" : " + randomDocument(random, depth + 1)
                + (n > 1 ? " ," : "");
        return out + "}";
    }
    }
}

// Names of nine to seventeen bytes, past the signature's own bytes, and names a byte apart from
// them at either end.
constexpr json::MemberNames<12> longNames(std::array{
    QLatin1StringView("abcdefghi"), QLatin1StringView("abcdefghij"), QLatin1StringView("abcdefghijklmno"),
    QLatin1StringView("abcdefghijklmnop"), QLatin1StringView("abcdefghijklmnopq"), QLatin1StringView("Abcdefghi"),
    QLatin1StringView("abcdefghI"), QLatin1StringView("abcdefghijklmnoP"), QLatin1StringView("Abcdefghijklmnop"),
    QLatin1StringView("abcdefghijklmnopQ"), QLatin1StringView("abcdefghijklmNopq"), QLatin1StringView("abcdefgh")});

} // namespace

TEST(JsonTree, TakesWhatQtTakesAndReadsItAlike)
{
    const QList<QByteArray> texts{
        "{}", "[]", " [ ] ", "5", "-0", "1.0", "1e2", "1.5", ".5", "-.5", "01", "1.", "-", "+1", "1e400", "1e-400",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "123456789012345678901234567890", "true", "tru", "null", "nul", "\"x\"", "\"x", "\"\\u00e9\\ud83d\\ude00\"",
        "\"\\ud800\"", "\"\\/\\q\"", "\"\\u12\"", "\"\\u12g4\"", "\"\x01\x7f\"", "\"\xc0\x80\"", "\"\xed\xa0\x80\"",
        "\"\xf5\x80\x80\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\xef\xbb\xbfx\"", "\xef\xbb\xbf{}",
        "{\"a\":1,\"a\":2}", "{\"a\":1,\"\\u0061\":[2]}", "{\"a\":1,}", "[1,]", "[1 2]", "{\"a\" 1}", "{,}",
        "{\"a\":1}x", "[1]]", "[\"a\"] [\"b\"]", "{\"a\":{\"b\":[true,false,null,{\"c\":\"d\"}]}}", "\t\r\n{ \"k\" :\n1 }\n",
        QByteArray(600, '[') + QByteArray(600, ']'), QByteArray(300, '[') + QByteArray(300, ']'), "",
        "   ", "{\"k\xc3\xa9y\":1,\"key\":2}",
        // A repeated name written once with escapes and once without, either way round.
        "{\"st\\u0061tus\":\"first\",\"status\":\"last\"}", "{\"status\":\"first\",\"st\\u0061tus\":\"last\"}",
        "{\"st\\u0061tus\":1,\"x\":2,\"st\\u0061tus\":3,\"status\":4}", "{\"caf\xc3\xa9\":1,\"caf\\u00e9\":2}",
        // Names told apart by a byte that their signatures may not hold.
        "{\"abcdefgh\":1,\"abcdefgi\":2,\"abcdXefgh\":3}", "{\"abzdXefgh\":1,\"abcdefgi\":2}",
        "{\"abcdXefgh\":1,\"abzdXefgh\":2,\"abcdXefgh\":3}", "{\"ab\\u0063dXefgh\":1,\"statut\":2,\"a\":3,\"a\":4}"};
    for (const QByteArray& text : texts)
        expectSameAsQt(text);
    std::mt19937_64 random(48);
    for (int i = 0; i < 3000; ++i) {
        QByteArray text = randomDocument(random);
        if (i % 3 == 0 && !text.isEmpty())
            text[qsizetype(random() % quint64(text.size()))] = char(random() % 256); // a damaged document
        expectSameAsQt(text);
    }
}

// Names, strings and numbers of every length up to past the widest group read at once, ending
// where the input ends or far from it, with their first stop at every place.
TEST(JsonTree, ReadsTextOfEveryLengthAsQtDoes)
{
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QList<QByteArray> texts;
    for (qsizetype n = 0; n <= 40; ++n) {
        const QByteArray plain = letters.left(n);
        // A name last in the object, with little input after it, and the same name repeated.
        texts << "{\"" + plain + "\":1}" << "{\"" + plain + "\":1,\"x\":2,\"" + plain + "\":3}";
        // Names one byte apart at each place: no two are one.
        for (qsizetype i = 0; i < n; ++i) {
            QByteArray other = plain;
            other[i] = '_';
            texts << "{\"" + plain + "\":1,\"" + other + "\":2}";
        }
        for (qsizetype i = 0; i <= n; ++i) {
            for (const QByteArray stop : {QByteArray("\\\""), QByteArray("\\u0041"), QByteArray("\xc3\xa9"),
                                          QByteArray("\xc3"), QByteArray("\x01")}) {
                const QByteArray text = plain.left(i) + stop + plain.mid(i);
                texts << "\"" + text + "\"" << "[\"" + text + "\",1]" << "{\"" + text + "\":\"" + text + "\"}";
            }
        }
        texts << "\"" + plain << "{\"" + plain << "[\"" + plain + "\"";
        const QByteArray digits = QByteArray("12345678901234567890123").left(n);
        if (n > 0 && n <= 23)
            texts << digits << "-" + digits << "[" + digits + ",-" + digits + "]" << "{\"n\":" + digits + "}"
                  << digits + ".5" << "0" + digits << digits + "e1";
    }
    for (const QByteArray& text : texts)
        expectSameAsQt(text);
}

TEST(JsonTree, FindsLongNamesTogetherAsAlone)
{
    const QList<QByteArray> texts{
        "{\"abcdefghi\":1,\"abcdefghij\":2,\"abcdefghijklmno\":3,\"abcdefghijklmnop\":4,\"abcdefghijklmnopq\":5}",
        "{\"Abcdefghi\":1,\"abcdefghI\":2,\"abcdefghijklmnoP\":3,\"Abcdefghijklmnop\":4,\"abcdefghijklmnopQ\":5}",
        "{\"abcdefghijklmNopq\":1,\"abcdefgh\":2,\"abcdefghijklmnop\":3,\"abcdefghijklmnop\":4}"};
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<json::Tree> tree = json::Tree::parse(text);
        ASSERT_TRUE(tree);
        const QJsonObject qt = QJsonDocument::fromJson(text).object();
        std::array<std::optional<json::Node>, longNames.keys.size()> found;
        tree->root().members(longNames, found.data());
        for (size_t i = 0; i < found.size(); ++i) {
            const QLatin1StringView key = longNames.keys[i];
            EXPECT_EQ(found[i], tree->root().member(key)) << key.data();
            ASSERT_EQ(found[i].has_value(), qt.contains(key)) << key.data();
            if (found[i])
                EXPECT_EQ(found[i]->toJsonValue(), qt.value(key)) << key.data();
        }
    }
}
