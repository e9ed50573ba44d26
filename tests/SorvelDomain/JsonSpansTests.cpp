/*
 * Checks the scanner that finds where array elements and object members lie in JSON text without
 * decoding them. Spans are byte offsets into the original text, and pieces cuts them out so that
 * tests can compare the text itself. Text that is not one complete array or object, as the call
 * asks, yields no result, which differs from the empty list given for [] or {}.
 */
#include "SorvelDomain/Foundation/JsonSpans.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

using namespace sorvel;

namespace json_spans_tests {

// A span runs from begin up to but not including end, so its length is the difference.
QList<QByteArray> pieces(const QByteArray& text, const QList<json::TextSpan>& spans)
{
    QList<QByteArray> out;
    for (const auto& [begin, end] : spans)
        out.append(text.mid(begin, end - begin));
    return out;
}

TEST(JsonSpans, ArrayElementsAreFoundByNestingAndStrings)
{
    // The brackets inside the quoted text and the escaped quote must not end the element, and
    // [1,[2]] counts as one element, not two.
    const QByteArray text = R"( [ {"a":"],\"}"} , [1,[2]] ,"s",3 ] )";
    const auto elements = json::arrayElementSpans(text);
    ASSERT_TRUE(elements);
    EXPECT_EQ(pieces(text, *elements), (QList<QByteArray>{R"({"a":"],\"}"})", "[1,[2]]", "\"s\"", "3"}));
    EXPECT_EQ(json::arrayElementSpans(" [ ] ")->size(), 0);
    for (const QByteArray bad : {"", "{}", "[1,", "[1,]", "[\"open]", "[1] x", "[[1]"})
        EXPECT_FALSE(json::arrayElementSpans(bad)) << bad.constData();
}

TEST(JsonSpans, ObjectMembersKeepTheirKeysAndValues)
{
    const QByteArray text = R"({ "a" : {"x":[1,"}"]}, "b\"c":"v" ,"d":null })";
    const auto members = json::objectMemberSpans(text);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 3);
    QList<json::TextSpan> keys, values, whole;
    // The key span leaves out the quotes and keeps escapes as written, so b\"c still has its
    // backslash. The whole member runs from the key's opening quote to the end of the value.
    for (const json::MemberSpan& member : *members) {
        keys.append(member.key);
        values.append(member.value);
        whole.append(member.member);
    }
    EXPECT_EQ(pieces(text, keys), (QList<QByteArray>{"a", R"(b\"c)", "d"}));
    EXPECT_EQ(pieces(text, values), (QList<QByteArray>{R"({"x":[1,"}"]})", "\"v\"", "null"}));
    EXPECT_EQ(pieces(text, whole), (QList<QByteArray>{R"("a" : {"x":[1,"}"]})", R"("b\"c":"v")", R"("d":null)"}));
    EXPECT_EQ(json::objectMemberSpans("{}")->size(), 0);
    for (const QByteArray bad : {"", "[]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{a:1}", "{\"a\":1} x", "{\"a\":1"})
        EXPECT_FALSE(json::objectMemberSpans(bad)) << bad.constData();
}

// A text saved with a byte order mark has the same parts, found where they lie in it; a mark
// before the text's first bracket anywhere but the very start leaves it no array or object (one
// inside a value is the decoder's to judge, as any value is).
TEST(JsonSpans, AByteOrderMarkAtTheStartIsPassedOver)
{
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray array = mark + R"( [1, {"a":2}])";
    const auto elements = json::arrayElementSpans(array);
    ASSERT_TRUE(elements);
    EXPECT_EQ(pieces(array, *elements), (QList<QByteArray>{"1", R"({"a":2})"}));
    const QByteArray object = mark + R"({"watermark":1,"snapshot":{"x":2}})";
    const auto members = json::objectMemberSpans(object);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 2);
    // Offsets count the three bytes of the mark, so they fit the text as it was passed in, not a
    // stripped copy.
    EXPECT_EQ(pieces(object, {members->at(1).value}), QList<QByteArray>{R"({"x":2})"});
    for (const QByteArray bad : {" " + mark + "[]", mark + mark + "{}", mark + mark + "[]"}) {
        EXPECT_FALSE(json::arrayElementSpans(bad)) << bad.toHex().constData();
        EXPECT_FALSE(json::objectMemberSpans(bad)) << bad.toHex().constData();
    }
}

} // namespace json_spans_tests
