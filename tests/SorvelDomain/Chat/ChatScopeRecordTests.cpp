/*
 * Checks that a chat scope record reads and writes its JSON, keeps the case of its kind, and
 * compares its text by canonical Unicode form.
 */
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Foundation/Json.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(ChatScopeRecordTest, JsonAndCanonicalEquality)
{
    EXPECT_EQ(ChatScopeRecord{.kind = "all"}.toJson(), QJsonValue(QJsonObject{{"kind", "all"}}));
    const ChatScopeRecord folder = ChatScopeRecord::fromJson(
        json::parseOrThrow(R"({"kind":"Folder","folderId":"f","subjectIds":["a","b"],"label":null,"x":1})"));
    EXPECT_EQ(folder, (ChatScopeRecord{.kind = "Folder", .folderId = "f", .subjectIds = QList<QString>{"a", "b"}}));
    EXPECT_EQ(ChatScopeRecord::fromJson(folder.toJson()), folder);
    for (const char* bad : {R"({"folderId":"f"})", R"({"kind":"folder","subjectIds":["a",1]})", R"({"kind":2})"})
        EXPECT_THROW(ChatScopeRecord::fromJson(json::parseOrThrow(bad)), DecodingError) << bad;

    // One code point against e plus a combining accent: the same letter in different code units.
    // The hashes must agree as well, or a hash lookup could miss an equal record.
    const ChatScopeRecord composed{.kind = "folder", .subjectIds = QList<QString>{QString::fromUtf16(u"\u00e9")}};
    const ChatScopeRecord decomposed{.kind = "folder", .subjectIds = QList<QString>{QString::fromUtf16(u"e\u0301")}};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed, 9), qHash(decomposed, 9));
    // An empty subject list is a value of its own, distinct from other lists and from no list.
    EXPECT_NE(composed, (ChatScopeRecord{.kind = "folder", .subjectIds = QList<QString>{}}));
    EXPECT_NE((ChatScopeRecord{.kind = "folder", .subjectIds = QList<QString>{}}), ChatScopeRecord{.kind = "folder"});
}
