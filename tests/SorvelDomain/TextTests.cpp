/*
 * Pins down the shared text rules: white space, canonical equality, whole-character cutting,
 * display of outside text, and the strict codecs and parsers. Most tests run a table of inputs and
 * expected results, with the row's name or input attached to a failure. Where a rule rests on a
 * fact about Unicode, a loop over the whole code range checks that fact against Qt's own tables.
 * The path component tests add seeded random texts and check properties instead of fixed results.
 */
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDomain/Foundation/Text.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QLocale>
#include <QStringList>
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
    // Runs at the ends shrink to one space and are not removed, unlike with trimmed().
    EXPECT_EQ(text::collapsedWhitespace(u"  a \t\n b\u00a0\u2028c  "_s), u" a b c "_s);
    EXPECT_EQ(text::collapsedWhitespace(u""_s), u""_s);
    // Every unit of the basic plane, alone and in a run, against the expression the callers used.
    static const QRegularExpression run(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        // Half a pair is not a character, and the expression needs valid UTF-16 to match against.
        if (QChar::isSurrogate(unit))
            continue;
        // A tab gives "x y", while a letter such as b leaves "xbby" alone.
        const QString sample = u"x"_s + QChar(unit) + QChar(unit) + u"y"_s;
        // The replacement works on a copy because QString::replace changes its object. ASSERT
        // stops at the first mismatch instead of reporting thousands, and the cast prints the code
        // point as a number.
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
    // Counts follow what a reader sees. The four regional indicators pair up from the left, which
    // makes two flags out of eight UTF-16 units.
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
    // Cutting after one character keeps both indicators of the first flag; half a flag would show
    // as a lone letter symbol.
    EXPECT_EQ(text::prefixGraphemes(u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1), QStringLiteral("\U0001F1EB\U0001F1F7"));
    // A limit beyond the end returns the text whole.
    EXPECT_EQ(text::prefixGraphemes(u"ab", 5), QStringLiteral("ab"));
}

// A name from outside put into a sentence: no control breaks the sentence, no override turns it
// around, a right-to-left name is isolated from it, and what makes up the name itself stays.
TEST(Text, OutsideTextIsMadeSafeToShowInASentence)
{
    // First strong isolate and pop directional isolate. They are expected around names with
    // right-to-left letters, although the same two characters are removed when they come from the
    // input, so a name cannot close the isolation early.
    const QString fsi = QString(QChar(0x2068));
    const QString pdi = QString(QChar(0x2069));
    // Removed and replaced characters differ: direction controls vanish without a gap, while line
    // breaks and other controls leave one space so that words do not run together. The joiner
    // inside an emoji stays, which sets this apart from controlsAsSpaces().
    const struct {
        const char* name;
        QString outside;
        QString shown;
    } cases[] = {
        {"a plain name is left as it is", u"Cell biology.pdf"_s, u"Cell biology.pdf"_s},
        {"a right-to-left override goes", u"report\u202Efdp.exe"_s, u"reportfdp.exe"_s},
        {"every embedding, override and isolate control goes", u"a\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069b"_s, u"ab"_s},
        {"a tab and line breaks become spaces", u"week\t1\nnotes\r.pdf"_s, u"week 1 notes .pdf"_s},
        {"other controls and separators become spaces", u"a\u0007b\u0085c\u2028d\u2029e\u007Ff"_s, u"a b c d e f"_s},
        {"a Hebrew name is isolated", u"\u05E9\u05DC\u05D5\u05DD.pdf"_s, fsi + u"\u05E9\u05DC\u05D5\u05DD.pdf"_s + pdi},
        {"an Arabic name with an override is isolated without it", u"\u202E\u0643\u062A\u0627\u0628"_s, fsi + u"\u0643\u062A\u0627\u0628"_s + pdi},
        {"emoji joiners, marks and astral letters stay", u"\U0001F469\u200D\U0001F4BB e\u0301 \U0001D400"_s, u"\U0001F469\u200D\U0001F4BB e\u0301 \U0001D400"_s},
        {"a left-to-right mark stays", u"a\u200Eb"_s, u"a\u200Eb"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownInSentence(c.outside), c.shown);
    }
}

// The shared character rules against astral, combining and emoji text: each takes whole
// characters, never one UTF-16 unit of them.
TEST(Text, CharacterRulesTakeWholeCharacters)
{
    using Rule = QString (*)(QStringView);
    // Lambdas without captures convert to the plain function pointer, so one table can hold them
    // all. Each result is turned into a QString for a single comparison, with true and false
    // becoming "1" and "0".
    const Rule spaces = [](QStringView t) { return text::controlsAsSpaces(t); };
    const Rule firstTwo = [](QStringView t) { return text::prefixGraphemes(t, 2); };
    // The limit counts UTF-16 units but the cut falls between characters. "abc" plus e and its
    // accent is five units, so the result is "abc", even though the bare e would have fitted.
    const Rule withinFour = [](QStringView t) { return text::prefixGraphemesWithinUtf16(t, 4); };
    // The C locale keeps the result independent of the machine's settings; Turkish, for one,
    // uppercases i differently.
    const Rule upper = [](QStringView t) { return text::withFirstCharacterUpper(t, QLocale::c()); };
    const Rule split = [](QStringView t) {
        QStringList parts;
        // The pieces are joined with a bar, so a wrong boundary shows up in the failure message as
        // a misplaced bar.
        for (const QStringView character : text::graphemes(t))
            parts.append(character.toString());
        return parts.join(u'|');
    };
    const Rule count = [](QStringView t) { return QString::number(text::graphemeCount(t)); };
    // The position is a UTF-16 index: 1 is inside the surrogate pair of the astral letter, but
    // between the letters of "ab".
    const Rule boundaryAtOne = [](QStringView t) { return QString::number(text::isGraphemeBoundary(t, 1)); };
    // Looks at the first code point alone, so an accent on the digit does not matter, but both
    // halves of an astral digit must be read.
    const Rule numericFirst = [](QStringView t) { return QString::number(text::hasNumericValue(text::firstCodePoint(t))); };
    // Trimming stops at a line break. In the table the last space goes, the newline stays, and so
    // does the no-break space before it.
    const Rule trimmed = [](QStringView t) { return text::trimmedHorizontally(t).toString(); };

    const QString acute = u"e\u0301"_s;                        // a letter and its combining mark
    const QString coder = u"\U0001F469\u200D\U0001F4BB"_s;     // ZWJ emoji sequence, five units
    const QString flag = u"\U0001F1EB\U0001F1F7"_s;            // two regional indicators
    const QString thumb = u"\U0001F44D\U0001F3FD"_s;           // emoji with a skin tone
    const QString boldA = u"\U0001D400"_s;                     // astral letter
    struct Case {
        const char* rule;
        Rule apply;
        QString input;
        QString expected;
    };
    // In the spaces rows each control or format character gives one space and runs are not
    // collapsed: carriage return, newline and U+200B become three. An astral one takes two units
    // but still gives a single space.
    const Case cases[] = {
        {"spaces: astral format", spaces, u"a\U000E0001b"_s, u"a b"_s},
        {"spaces: astral formats in a row", spaces, u"\U0001D173\U0001D174x"_s, u"  x"_s},
        {"spaces: basic plane controls", spaces, u"a\tb\r\n\u200Bc"_s, u"a b   c"_s},
        {"spaces: a lone surrogate stays", spaces, u"a"_s + QChar(0xD800) + u"b"_s, u"a"_s + QChar(0xD800) + u"b"_s},
        {"spaces: emoji and marks stay", spaces, thumb + acute + flag, thumb + acute + flag},
        {"spaces: the joiner of an emoji sequence is a format character", spaces, coder, u"\U0001F469 \U0001F4BB"_s},
        {"first two: combining", firstTwo, acute + acute + u"x"_s, acute + acute},
        {"first two: ZWJ emoji", firstTwo, coder + coder + coder, coder + coder},
        {"first two: flags", firstTwo, flag + flag + flag, flag + flag},
        {"first two: a flag after an emoji sequence", firstTwo, coder + flag + u"x"_s, coder + flag},
        {"first two: skin tone", firstTwo, thumb + u"!x"_s, thumb + u"!"_s},
        {"first two: astral letters", firstTwo, boldA + boldA + boldA, boldA + boldA},
        {"within four units: emoji does not fit", withinFour, u"abc"_s + boldA, u"abc"_s},
        {"within four units: mark stays with its letter", withinFour, u"abc"_s + acute, u"abc"_s},
        {"within four units: two astral letters fit", withinFour, boldA + boldA + u"x"_s, boldA + boldA},
        {"within four units: a ZWJ sequence of five does not", withinFour, coder, u""_s},
        {"within four units: short text whole", withinFour, u"ab"_s, u"ab"_s},
        {"upper: combining", upper, acute + u"lan"_s, u"E\u0301lan"_s},
        {"upper: astral letter", upper, u"\U00010428x"_s, u"\U00010400x"_s},
        {"upper: emoji first", upper, coder + u"a"_s, coder + u"a"_s},
        {"upper: empty", upper, u""_s, u""_s},
        {"split", split, u"a"_s + acute + coder + flag + thumb + boldA, u"a|"_s + acute + u"|"_s + coder + u"|"_s + flag + u"|"_s + thumb + u"|"_s + boldA},
        {"count: astral letters", count, boldA + boldA, u"2"_s},
        {"count: combining and emoji", count, acute + coder + flag + flag, u"4"_s},
        {"boundary: inside a pair", boundaryAtOne, boldA, u"0"_s},
        {"boundary: before a mark", boundaryAtOne, acute, u"0"_s},
        {"boundary: between letters", boundaryAtOne, u"ab"_s, u"1"_s},
        {"numeric: astral digit", numericFirst, u"\U0001D7CF"_s, u"1"_s},
        {"numeric: Han numeral", numericFirst, u"\u4E00"_s, u"1"_s},
        {"numeric: digit with a mark", numericFirst, u"1\u0301"_s, u"1"_s},
        {"numeric: astral letter", numericFirst, boldA, u"0"_s},
        {"trim: tabs and space separators, not line breaks", trimmed, u"\t\u3000 a b\u00A0\n "_s, u"a b\u00A0\n"_s},
        {"trim: astral and emoji ends stay", trimmed, u" "_s + boldA + coder + u"\t"_s, boldA + coder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.apply(c.input), c.expected);
    }

    // The rules that test single units for space (trimming, horizontal space, white-space runs)
    // rest on this: no space or separator lies above the basic plane.
    for (char32_t codePoint = 0x10000; codePoint <= 0x10FFFF; ++codePoint) {
        ASSERT_FALSE(QChar::isSpace(codePoint)) << std::hex << quint32(codePoint);
        ASSERT_NE(QChar::category(codePoint), QChar::Separator_Space) << std::hex << quint32(codePoint);
    }
}

TEST(Text, Utf16PrefixNeverSplitsAPair)
{
    // Four units: a, the two halves of the emoji, and b. A limit of 2 falls between the halves and
    // drops back to "a"; a limit of 3 takes the pair whole.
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
    // The bits of fb ff split into 62, 63 and 60, which are "-", "_" and "8". The standard
    // alphabet would have "+" and "/" for the first two.
    EXPECT_EQ(text::base64UrlEncode(QByteArray::fromHex("fbff")), QByteArray("-_8"));
    EXPECT_EQ(text::base64UrlDecode("-_8"), QByteArray::fromHex("fbff"));
    // Padding, the standard alphabet, spaces and line breaks are refused, not skipped. A single
    // character is refused too, as its six bits cannot fill a byte.
    for (const char* bad : {"Zg==", "+/8", "Z", "Zm 9v", "Zm9v\n"})
        EXPECT_EQ(text::base64UrlDecode(bad), std::nullopt) << bad;
}

TEST(Text, SafePathComponents)
{
    // Covers names that would climb or leave a directory, and the null string, which must still
    // give a usable name.
    for (const QString& hostile : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/../../etc"),
                                   QStringLiteral("/abs"), QStringLiteral("x\\y"), QString()}) {
        const QString component = text::safePathComponent(hostile);
        EXPECT_FALSE(component.isEmpty());
        EXPECT_FALSE(component.contains(u'/'));
        EXPECT_FALSE(component.contains(u'\\'));
        EXPECT_NE(component, QStringLiteral(".."));
        EXPECT_NE(component, QStringLiteral("."));
    }
    // Simply replacing the slash with an underscore would give both texts one name.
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
    // "?" and U+FFFD stand beside the lone surrogates because converters commonly substitute them,
    // which would merge the names. 191 letters encode to exactly 255 characters and 192 to 256,
    // the first past the limit. The two long texts differing in their last letter would collide if
    // names were merely cut.
    QList<QString> texts = {QString(), u"a"_s, u"user-1"_s, u".."_s, u"a/b"_s, u"a_b"_s, u"caf\u00E9"_s,
                            u"\U0001F600"_s, units({0xD800}), units({0xDC00}), u"?"_s, u"\uFFFD"_s,
                            units({'a', 0xD800, 'b'}), units({'a', 0xDBFF, 'b'}), u"a?b"_s, units({0xDC00, 0xD800}),
                            units({0xD800, 0xD800}), QString(190, u'x'), QString(191, u'x'), QString(192, u'x'),
                            QString(300, u'x'), QString(299, u'x') + u'y', QString(300, u'\u00E9'),
                            QString(150, u'x') + units({0xD800})};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(9);
    const char16_t alphabet[] = {u'a', u'Z', u'0', u'/', u'.', u'-', u'_', u'\u00E9', u'\u4E2D', 0xD83D,
                                 0xDE00, 0xDBFF, 0xDC00, u'\uFFFD', u'?'};
    for (int n = 0; n < 3000; ++n) {
        QString text;
        // About one text in eight has 150 to 299 units, to reach the shortening path; the others
        // have at most 11, so that short duplicates and near misses are common.
        const int length = int(random() % 8 == 0 ? 150 + random() % 150 : random() % 12);
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[random() % std::size(alphabet)]));
        texts.append(text);
    }

    for (const qsizetype limit : {qsizetype(255), qsizetype(100)}) {
        // Started afresh for each limit, since a text may be named differently under another one.
        QHash<QString, QString> owners;
        for (const QString& text : std::as_const(texts)) {
            const QString name = text::safePathComponent(text, limit);
            SCOPED_TRACE(text.toUtf8().toStdString() + " -> " + name.toStdString());
            EXPECT_FALSE(name.isEmpty());
            EXPECT_LE(name.toUtf8().size(), limit);
            EXPECT_NE(name, u"."_s);
            EXPECT_NE(name, u".."_s);
            EXPECT_FALSE(name.startsWith(u'.'));
            // isLetterOrNumber() also accepts letters such as é, so the bound of 0x80 narrows it
            // to ASCII.
            EXPECT_TRUE(std::all_of(name.cbegin(), name.cend(), [](QChar c) {
                return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' || c == u'.';
            }));
            // Valid text that fitted keeps the name it always had (journal files are found by it).
            const QByteArray before = text.isEmpty() ? "_" : text::base64UrlEncode(text.toUtf8());
            // Texts with lone surrogates are left out because toUtf8() cannot represent them, so
            // the plain encoding would not tell them apart.
            if (text.isValidUtf16() && before.size() <= limit) {
                EXPECT_EQ(name, QString::fromLatin1(before));
            }
            // A new name falls back to the text itself and passes, as does a random text drawn
            // twice. A different text already stored under this name fails.
            const QString owner = owners.value(name, text);
            EXPECT_EQ(owner, text) << "two texts named alike";
            owners.insert(name, text);
        }
    }
}

TEST(Text, DecimalIntegers)
{
    // The lowest value has a magnitude one above the highest, so parsing digits first and negating
    // afterwards would overflow. Spaces, fractions and non-ASCII digits such as U+0661 give no
    // value.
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
    // A plus sign stays a plus, and hex digits may be in either case. One bad escape voids the
    // whole text, and so do bytes that are not valid UTF-8: a lead byte cut short (%C3) or an
    // encoded surrogate (%ED%A0%80).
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
    // The expected value comes from Qt's own round trip, so it holds whatever replacement Qt
    // writes for the lone half.
    EXPECT_EQ(text::percentDecoded(lone), QString::fromUtf8(lone.toUtf8()));
}
