/*
 * Pins down how saved exhibits are built, identified, stored as JSON and looked up. The checks
 * mostly call the free functions in SavedExhibitRules, and some then confirm that
 * SavedExhibit::make applies the same rules to its arguments. Normalising belongs to make and not
 * to fromJson, so tests that need raw tags or page numbers assign the fields or decode them. Text
 * limits are counted in UTF-16 units.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvel;
namespace rules = sorvel::SavedExhibitRules;

namespace {

const QString emoji = QString::fromUtf16(u"\U0001F600"); // two UTF-16 units

// Set, file hash and image id are fixed, so any two results share one id until a test changes
// imageId. Tags and markdown still pass through make and come back normalised and cut.
SavedExhibit exhibit(QStringList tags, SavedExhibitKind kind = SavedExhibitKind::image,
                     std::optional<QString> markdown = std::nullopt, bool truncated = false)
{
    return SavedExhibit::make(kind, "set-1", "hash-1", "img.png", 3, "alt", QStringLiteral("Figure 1"), "book.pdf",
                              1000, std::nullopt, tags, std::nullopt, markdown, truncated);
}

} // namespace

TEST(SavedExhibitRules, ShortHashIsFnv1a32OverUtf16Units)
{
    // Published FNV-1a 32-bit vectors; ASCII text has the same units as bytes.
    const std::pair<QString, const char*> vectors[] = {
        {"", "811c9dc5"}, {"a", "e40c292c"}, {"foobar", "bf9cf968"}, {"abc", "1a47e90b"},
    };
    for (const auto& [text, hash] : vectors) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(rules::shortHash(text), hash);
    }
    // A non-ASCII unit is mixed in whole, not byte by byte: U+0101 differs from "\x01\x01".
    EXPECT_NE(rules::shortHash(QString(QChar(0x0101))), rules::shortHash(QString::fromLatin1("\x01\x01")));
    // One round worked by hand: start value xor the unit, then times the prime. The unsigned
    // operands make the product wrap at 32 bits, as the hash requires.
    EXPECT_EQ(text::fnv1a32Utf16(QString(QChar(0x0101))), (2166136261u ^ 0x0101u) * 16777619u);

    // The text is normalised before hashing: ends trimmed, runs of spaces reduced to one, an
    // escaped pipe or backslash reduced to the bare character. Differently spaced or escaped
    // copies of a table therefore get the same id.
    EXPECT_EQ(rules::tableExhibitId(" a\\|b   \\\\c\n", 2), "tbl-" + rules::shortHash("a|b \\c") + "-p2");
    EXPECT_EQ(rules::tableExhibitId("abc", 2), "tbl-1a47e90b-p2");
    // Page numbers below 1 count as page 1, so page 0 gives the suffix p1.
    EXPECT_EQ(rules::tableExhibitId("abc", 0), "tbl-1a47e90b-p1");
    // A backslash at the very end escapes nothing and has to stay.
    EXPECT_EQ(rules::normalizedTableText("x\\"), "x\\");
    // Only the backslash before the asterisk goes. Before a letter it is ordinary text and is
    // kept.
    EXPECT_EQ(rules::normalizedTableText("\\a\\*"), "\\a*");
}

TEST(SavedExhibitRules, SanitizeIdComponent)
{
    // Each disallowed UTF-16 unit becomes one underscore, so the emoji gives two. Dots are allowed
    // inside a name, but a part that is just "." or ".." is replaced, and an empty part becomes
    // "_" so that it is never blank.
    const std::pair<QString, QString> cases[] = {
        {"", "_"},       {"..", "__"}, {"a/b", "a_b"}, {QString::fromUtf16(u"\u00E9"), "_"},
        {emoji, "__"},   {"a.b", "a.b"}, {".", "_"},  {"A-z_0.9", "A-z_0.9"},
    };
    for (const auto& [input, output] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(rules::sanitizeIdComponent(input), output);
    }
}

TEST(SavedExhibitRules, DocumentIdsNeverCollide)
{
    // Safe parts keep their plain form.
    EXPECT_EQ(rules::documentId("hash1", "img-0.jpeg"), "hash1--img-0.jpeg");
    // An underscore typed by the user of the function is safe text, so this id stays plain and it
    // is "a/b" that has to move away from it.
    EXPECT_EQ(rules::documentId("hash1", "a_b"), "hash1--a_b");

    // Parts that sanitise alike stay apart.
    const QList<std::pair<QString, QString>> pairs = {
        {"h", "a/b"}, {"h", "a_b"}, {"h", "a?b"}, {"", ""}, {"_", "_"}, {"h", ".."}, {"h", "__"},
        {"a--b", "c"}, {"a", "b--c"}, {"x-", "y"}, {"x", "-y"},
        {"h", QString::fromUtf16(u"\u00E9")}, {"h", QString::fromUtf16(u"\u00E8")},
        {"h", "a_b__" + QString(16, u'0')},
        {"h", QString(1000, u'x')}, {"h", QString(1000, u'x') + "y"},
    };
    // Collects the ids of all earlier pairs, so each new one is compared with every id before it.
    // Joining alone would not be enough: ("a--b", "c") and ("a", "b--c") both read a--b--c, and
    // ("x-", "y") and ("x", "-y") both read x---y.
    QSet<QString> ids;
    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    for (const auto& [fileHash, imageId] : pairs) {
        const QString id = rules::documentId(fileHash, imageId);
        SCOPED_TRACE((fileHash + " / " + imageId.left(40)).toStdString());
        EXPECT_TRUE(safe.match(id).hasMatch()) << id.toStdString();
        EXPECT_LE(id.size(), 900);
        // Must come before the insert, or each id would find itself in the set.
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        ids.insert(id);
        EXPECT_EQ(rules::documentId(fileHash, imageId), id); // stable
    }
    // An overlong id is cut to exactly 900 units. The pair with a trailing "y" differs only after
    // that point, yet the loop above requires a different id, so the cut cannot be a plain prefix.
    EXPECT_EQ(rules::documentId("h", QString(1000, u'x')).size(), 900);

    // The identity of an exhibit follows its file and image only.
    auto a = exhibit({"x"});
    auto b = exhibit({"y"});
    EXPECT_EQ(a.id(), b.id());
    // The id is worked out from the current imageId, not fixed when the exhibit is made. The two
    // new names sanitise to the same text and must still give different ids.
    b.imageId = "img_png";
    a.imageId = "img/png";
    EXPECT_NE(a.id(), b.id());
}

TEST(SavedExhibitRules, TagsAndNotes)
{
    // Trimming, collapsing spaces and lower-casing come before the duplicate check, so both
    // spellings merge into one tag. The empty entry is dropped.
    EXPECT_EQ(rules::normalizedTags({" Cell   Biology ", "cell biology", ""}), QStringList{"cell biology"});
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine.append(QStringLiteral("t%1").arg(i));
    // At most eight tags are kept, the first ones in list order.
    EXPECT_EQ(rules::normalizedTags(nine), nine.mid(0, 8));
    // Duplicates by canonical equivalence do not use up a slot.
    EXPECT_EQ(rules::normalizedTags({QString::fromUtf16(u"caf\u00E9"), QString::fromUtf16(u"cafe\u0301"), "x"}),
              (QStringList{QString::fromUtf16(u"caf\u00E9"), "x"}));

    EXPECT_EQ(rules::normalizedTag(QString(40, u'k')), QString(32, u'k'));
    // 31 letters plus a two-unit emoji make 33 units. A cut at 32 would leave half a surrogate
    // pair, so the whole emoji goes and 31 remain.
    const QString split = QString(31, u'k') + emoji;
    EXPECT_EQ(rules::normalizedTag(split), QString(31, u'k'));
    // Collapsing the spaces gives 31 letters, a space and "x". The cut at 32 then ends on the
    // space, which has to be trimmed again.
    EXPECT_EQ(rules::normalizedTag(QString(31, u'k') + "  x"), QString(31, u'k'));
    // A tag with nothing left after trimming has no value, rather than being an empty string.
    EXPECT_FALSE(rules::normalizedTag(" \n "));

    EXPECT_FALSE(rules::normalizedNote(std::nullopt));
    EXPECT_FALSE(rules::normalizedNote(QStringLiteral(" \n\t ")));
    // Notes are trimmed at the ends only. Inner spacing and capitals survive, unlike in tags.
    EXPECT_EQ(rules::normalizedNote(QStringLiteral("  Keep  This \n")), QStringLiteral("Keep  This"));
    // 499 + 2 is one over the limit of 500, and the pair is dropped whole.
    EXPECT_EQ(rules::normalizedNote(QString(499, u'n') + emoji)->size(), 499);
    EXPECT_EQ(rules::normalizedNote(QString(600, u'n'))->size(), 500);

    EXPECT_EQ(rules::limitedText("abc", 0), "");
    // A negative limit behaves like zero.
    EXPECT_EQ(rules::limitedText("abc", -1), "");
    EXPECT_EQ(rules::limitedText("abc", 3), "abc");
    EXPECT_EQ(rules::limitedText("a" + emoji, 2), "a");
}

TEST(SavedExhibitRules, MarkdownLimit)
{
    // Text over 20000 units is cut at the last line feed that leaves no more than the limit, and
    // the line feed itself is dropped. One at index 20000 still counts, since exactly 20000 units
    // stand before it. With no line feed at all nothing is kept, so a table row is never stored in
    // part.
    struct Case {
        const char* name;
        QString markdown;
        qsizetype keptSize;
        bool cut;
    } cases[] = {
        {"exactly the limit", QString(20000, u'm'), 20000, false},
        {"one over, no line feed", QString(20001, u'm'), 0, true},
        {"line feed at 19990", QString(19990, u'm') + "\n" + QString(100, u'm'), 19990, true},
        {"line feed at 20000", QString(20000, u'm') + "\n" + QString(5, u'm'), 20000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [kept, cut] = rules::truncatedMarkdown(c.markdown);
        // Even when everything is cut away the result is an empty string, not a missing value. The
        // check also guards the dereference below.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->size(), c.keptSize);
        EXPECT_EQ(cut, c.cut);
        // The truncated argument is left at false here, so a true flag on the stored exhibit comes
        // from the cut inside make.
        const auto stored = exhibit({}, SavedExhibitKind::markdown, c.markdown);
        EXPECT_EQ(stored.contentMarkdown, kept);
        EXPECT_EQ(stored.truncated, c.cut);
    }
    EXPECT_EQ(rules::truncatedMarkdown(std::nullopt), std::make_pair(std::optional<QString>(), false));
}

TEST(SavedExhibit, MakeNormalises)
{
    // Each argument breaks one rule: a negative page, an empty caption, repeated tags, a blank
    // note, and markdown with a truncated flag on an image, which may carry neither.
    const auto image = SavedExhibit::make(SavedExhibitKind::image, "set", "hash", "img", -3, "", QString(), "f.pdf", 5,
                                          SavedExhibitURLHint{"https://x", 9}, {" A ", "a"}, QStringLiteral("  "),
                                          QStringLiteral("| a |"), true);
    EXPECT_EQ(image.v, 1);
    EXPECT_EQ(image.pageNumber, 1);
    EXPECT_FALSE(image.caption);
    EXPECT_EQ(image.tags, QStringList{"a"});
    EXPECT_FALSE(image.note);
    EXPECT_FALSE(image.contentMarkdown);
    EXPECT_FALSE(image.truncated);

    // For the markdown kind an empty text is still a value. Comparing the optional with a plain
    // QString fails if it holds nothing.
    const auto table = exhibit({}, SavedExhibitKind::markdown, QString());
    EXPECT_EQ(table.contentMarkdown, QString());
    EXPECT_FALSE(table.truncated);
    // A flag passed in as true survives although "x" is far below the limit, so text that was
    // shortened earlier stays marked.
    EXPECT_TRUE(exhibit({}, SavedExhibitKind::markdown, QStringLiteral("x"), true).truncated);
    EXPECT_EQ(SavedExhibit::make(SavedExhibitKind::image, "s", "h", "i", 1, "", QStringLiteral(" "), "f", 0,
                                 std::nullopt, {}, std::nullopt, std::nullopt, false)
                  .caption,
              QStringLiteral(" ")); // a caption is not trimmed
}

TEST(SavedExhibit, Json)
{
    const auto stored = SavedExhibit::make(SavedExhibitKind::markdown, "set", "hash", "tbl-1-p1", 2, "alt",
                                           QStringLiteral("Table 1"), "f.pdf", 1700000000000,
                                           SavedExhibitURLHint{"https://u", 1800000000000}, {"x"},
                                           QStringLiteral("note"), QStringLiteral("|a|"), false);
    EXPECT_EQ(SavedExhibit::fromJson(stored.toJson()), stored);

    // Optional fields without a value are left out of the JSON instead of being written as null.
    const auto bare = exhibit({});
    const QJsonObject json = bare.toJson().toObject();
    EXPECT_FALSE(json.contains("note"));
    EXPECT_FALSE(json.contains("urlHint"));
    EXPECT_FALSE(json.contains("contentMarkdown"));
    EXPECT_EQ(json.value("kind"), "image");

    // Decoding does not normalise.
    QJsonObject loose = json;
    loose.insert("tags", QJsonArray{" Loud ", " Loud "});
    loose.insert("pageNumber", -4);
    const auto decoded = SavedExhibit::fromJson(loose);
    EXPECT_EQ(decoded.tags, (QStringList{" Loud ", " Loud "}));
    EXPECT_EQ(decoded.pageNumber, -4);

    // Each entry spoils one key of an otherwise valid object, because insert replaces the existing
    // value. A null flag, a fractional page and a hint with only its url are all errors, not
    // defaults.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, QJsonValue>>{
             {"kind", "video"}, {"tags", QJsonArray{1}}, {"pageNumber", "2"}, {"pageNumber", 2.5},
             {"truncated", QJsonValue::Null}, {"urlHint", QJsonObject{{"url", "u"}}}}) {
        SCOPED_TRACE(key);
        QJsonObject bad = json;
        bad.insert(key, value);
        EXPECT_THROW(SavedExhibit::fromJson(bad), DecodingError);
    }
    QJsonObject missing = json;
    missing.remove("savedAtMs");
    EXPECT_THROW(SavedExhibit::fromJson(missing), DecodingError);
}

TEST(SavedExhibitRules, LibraryTagsAndUrls)
{
    auto a = exhibit({});
    // Assigned directly because make would lower-case "Alpha".
    a.tags = {"zeta", "Alpha"};
    const auto b = exhibit({"beta", "alpha2"});
    const auto none = exhibit({});
    // The exhibit listed twice adds its tags once, and the result is sorted.
    EXPECT_EQ(rules::allTags({a, b, none, a}), (QStringList{"Alpha", "alpha2", "beta", "zeta"}));
    // An empty selection means no filter, so the untagged exhibit is included too.
    EXPECT_EQ(rules::exhibitsMatchingTags({a, none, b}, {}).size(), 3);
    // One shared tag is enough to match, and the result keeps the order of the input list.
    EXPECT_EQ(rules::exhibitsMatchingTags({a, none, b}, {"beta", "zeta"}), (QList<SavedExhibit>{a, b}));
    // Tags are compared whole: "Alpha" does not pick up "alpha2".
    EXPECT_EQ(rules::exhibitsMatchingTags({a, none, b}, {"Alpha"}), QList<SavedExhibit>{a});
    EXPECT_TRUE(rules::exhibitsMatchingTags({a, none, b}, {"gamma"}).isEmpty());

    const qint64 now = 1'000'000;
    auto hinted = exhibit({});
    // The cache maps image ids to URLs, so an entry for another image is no help.
    const QMap<QString, QString> cache{{hinted.imageId, "https://cached"}};
    struct Case {
        const char* name;
        std::optional<SavedExhibitURLHint> hint;
        std::optional<QMap<QString, QString>> cache;
        std::optional<qint64> cacheExpiry;
        std::optional<QString> url;
    } cases[] = {
        {"fresh cache wins", SavedExhibitURLHint{"https://hint", now + 600000}, cache, now + 1, QStringLiteral("https://cached")},
        {"expired cache, long hint", SavedExhibitURLHint{"https://hint", now + 300001}, cache, now, QStringLiteral("https://hint")},
        {"cache without expiry, hint at the margin", SavedExhibitURLHint{"https://hint", now + 300000}, cache, std::nullopt,
         QStringLiteral("https://cached")},
        {"no cache, short hint", SavedExhibitURLHint{"https://hint", now + 1000}, std::nullopt, std::nullopt, std::nullopt},
        {"cache without the image", std::nullopt, QMap<QString, QString>{{"other", "x"}}, now + 5, std::nullopt},
    };
    // A cached URL must expire later than now: now + 1 is good, now itself is not. A hint needs a
    // much wider margin, accepted with 300001 left and refused with 1000 left. When neither
    // serves, there is no URL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hinted.urlHint = c.hint;
        EXPECT_EQ(rules::resolvedImageURL(hinted, c.cache, c.cacheExpiry, now), c.url);
    }
}

TEST(SavedExhibitRules, CaptionsAndAltText)
{
    // A caption must begin with a label word and a number, in any letter case, once quote and
    // heading marks are removed. Images, emphasis, pipes and escapes are stripped and the gaps
    // they leave are closed.
    const struct {
        const char* line;
        std::optional<QString> caption;
    } lines[] = {
        {"**Figure 3.** Cell ![x](img.png) membrane", QStringLiteral("Figure 3. Cell membrane")},
        {"Figures 3", std::nullopt},
        {"TABLE 2", QStringLiteral("TABLE 2")},
        {"> ## Exhibit 12: \\$ rates | \\[note\\]", QStringLiteral("Exhibit 12: $ rates [note]")},
        {"See figure 2", std::nullopt},
        {"chart 7", QStringLiteral("chart 7")},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rules::cleanedCaption(c.line), c.caption);
    }
    EXPECT_EQ(rules::cleanedCaption("Figure 1 " + QString(300, u'w'))->size(), 240);

    // Link on line 10; non-empty lines 9..6 above, the caption only on line 6, another below.
    QStringList doc(14, QString());
    doc[6] = "Figure 1. Too far";
    doc[7] = "text";
    doc[8] = "text";
    doc[9] = "text";
    doc[10] = "![a cell](img/cell.png)";
    doc[11] = "";
    doc[12] = "Table 4: Below";
    const QString markdown = doc.join('\n');
    EXPECT_EQ(rules::captionForMarkdownImage(markdown, "img/cell.png"), QStringLiteral("Table 4: Below"));
    EXPECT_EQ(rules::captionNearLines(doc, 7, 9), QStringLiteral("Figure 1. Too far"));
    // A reversed range, or one that ends past the last index 13, gives no caption.
    EXPECT_FALSE(rules::captionNearLines(doc, 9, 8));
    EXPECT_FALSE(rules::captionNearLines(doc, 0, 14));
    EXPECT_FALSE(rules::captionForMarkdownImage(markdown, "missing.png"));
    EXPECT_FALSE(rules::captionForMarkdownImage("", "x"));

    EXPECT_EQ(rules::markdownImageAltText(markdown, "img/cell.png"), "a cell");
    // The image is chosen by its target, and a quoted title after the target is not part of it.
    EXPECT_EQ(rules::markdownImageAltText("![one](a.png) ![two](b.png \"title\")", "b.png"), "two");
    EXPECT_EQ(rules::markdownImageAltText("![one](a.png)", "c.png"), "");
    EXPECT_EQ(rules::markdownImageAltText("", "a.png"), "");
}
