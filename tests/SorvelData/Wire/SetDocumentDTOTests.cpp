/*
 * Checks set documents in both directions: replies decode to wire types and convert to domain
 * values, and request bodies are built from text and fields. The document body travels as a JSON
 * object on the wire but as compact text in the domain, and setDocumentBody turns such text back
 * into an object for sending. Dates stay plain strings until conversion, which is why a bad one
 * never shows up in the decode tables.
 */
#include "SorvelData/Wire/SetDocumentDTOs.h"
#include "WireTestSupport.h"

#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;

TEST(SetDocumentDTOs, DecodeTables)
{
    // A generation may be left out, but a present one needs both kind and status; one tag that is
    // not a string fails the item.
    expectDecodeTable<SetDocumentListItemDTO>({
        {R"({"id": "d"})", true},
        {R"({"id": "d", "generation": {"kind": "studyGuide", "status": "done", "copyVerbatim": false}})", true},
        {R"({"title": "x"})", false},
        {R"({"id": "d", "generation": {"kind": "studyGuide"}})", false},
        {R"({"id": "d", "tags": ["a", 2]})", false},
    });
    // doc may be an object or null and nothing else. A heading path entry without its path fails
    // the document.
    expectDecodeTable<SetDocumentDTO>({
        {R"({"id": "d", "doc": {"type": "doc", "content": []}, "docSizeBytes": 0})", true},
        {R"({"id": "d", "doc": null})", true},
        {R"({"id": "d", "doc": "text"})", false},
        {R"({"id": "d", "sourceHeadingPaths": [{"path": ["A", "B"]}]})", true},
        {R"({"id": "d", "sourceHeadingPaths": [{}]})", false},
        {R"({"id": "d", "docSizeBytes": "12"})", false},
    });
}

TEST(SetDocumentDTOs, ListItemConversionReadsDatesLeniently)
{
    struct Case {
        const char* createdAt;
        std::optional<qint64> msecs;
    };
    // The offset is applied: 16:07:09+02:00 is the same instant as 14:07:09Z. A date without a
    // time is not accepted and gives no value.
    const Case cases[] = {
        {"2024-03-05T14:07:09.250Z", 1709647629250},
        {"2024-03-05T14:07:09Z", 1709647629000},
        {"2024-03-05T16:07:09+02:00", 1709647629000},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2024-03-05", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createdAt);
        // The item is filled in directly, so the date string reaches the conversion without
        // passing through JSON.
        const auto item = with<SetDocumentListItemDTO>([&](auto& v) { v.id = "d"; v.createdAt = QString(c.createdAt); }).toDomain();
        EXPECT_EQ(item.createdAt ? std::optional<qint64>(item.createdAt->toMSecsSinceEpoch()) : std::nullopt, c.msecs);
    }
    const auto bare = tryDecode<SetDocumentListItemDTO>(R"({"id": "d"})")->toDomain();
    EXPECT_EQ(bare, with<SetDocumentListItem>([](auto& v) { v.id = "d"; }));
}

TEST(SetDocumentDTOs, DocumentConversion)
{
    const auto dto = *tryDecode<SetDocumentDTO>(R"({
        "id": "d", "title": "T", "generation": {"kind": "studyGuide", "status": "ready", "mode": "chapter"},
        "doc": {"type": "doc", "content": [{"type": "text", "text": "a/b", "n": 1}]},
        "docSizeBytes": 0, "sourceHeadingPaths": [{"path": ["Cells", "Membranes"]}], "sourcePageIndices": [2]})");
    const SetDocument document = dto.toDomain();
    // QJsonObject sorts its keys, so the text differs from the input order; the slash in "a/b" is
    // not escaped.
    EXPECT_EQ(document.docJSON, R"({"content":[{"n":1,"text":"a/b","type":"text"}],"type":"doc"})");
    // Zero is a real size and must not turn into an absent one.
    EXPECT_EQ(document.docSizeBytes, 0);
    EXPECT_EQ(document.sourceHeadingPaths, (QList<QList<QString>>{{"Cells", "Membranes"}}));
    EXPECT_EQ(document.generation, (SetDocumentGeneration{"studyGuide", "ready", "chapter", std::nullopt, std::nullopt, std::nullopt}));

    EXPECT_EQ(tryDecode<SetDocumentDTO>(R"({"id": "d", "doc": {"type": "doc", "content": []}})")->toDomain().docJSON,
              R"({"content":[],"type":"doc"})");
    EXPECT_EQ(tryDecode<SetDocumentDTO>(R"({"id": "d", "doc": null})")->toDomain().docJSON, std::nullopt);
    EXPECT_EQ(tryDecode<SetDocumentDTO>(R"({"id": "d", "sourceHeadingPaths": []})")->toDomain().sourceHeadingPaths,
              QList<QList<QString>>{});
}

TEST(SetDocumentDTOs, RequestBodiesSendOnlyPresentFieldsAndOnlyObjectBodies)
{
    EXPECT_EQ(keysOf(with<UpdateSetDocumentRequestDTO>([](auto& v) { v.title = "New"; }).toJson()), QStringList{"title"});
    // Valid JSON is not enough: an array or a string gives no body, the same as broken or missing
    // text.
    EXPECT_EQ(setDocumentBody(QString("[1, 2]")), std::nullopt);
    EXPECT_EQ(setDocumentBody(QString("\"doc\"")), std::nullopt);
    EXPECT_EQ(setDocumentBody(QString("{broken")), std::nullopt);
    EXPECT_EQ(setDocumentBody(std::nullopt), std::nullopt);
    const auto body = setDocumentBody(QString(R"({"type": "doc", "content": []})"));
    ASSERT_TRUE(body);
    const auto create = with<CreateSetDocumentRequestDTO>([&](auto& v) { v.title = "T"; v.doc = body; v.pageIndices = QList<qint64>{1}; }).toJson();
    // Members that were not set have no key, so the request does not mention them.
    EXPECT_EQ(keysOf(create), (QStringList{"doc", "pageIndices", "title"}));
    EXPECT_EQ(json::toCompactJson(create["doc"]), R"({"content":[],"type":"doc"})");
}
