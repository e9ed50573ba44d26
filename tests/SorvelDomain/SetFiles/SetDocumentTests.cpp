/*
 * Checks the JSON forms of set documents: the short list item, the full document and the inputs
 * for creating and updating one. Decoding treats null optional fields as missing but throws on
 * wrong types, and encoding leaves out whatever has no value. Most cases therefore go through
 * fromJson and toJson and compare the result with the starting value.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SetFiles/SetDocument.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

TEST(SetDocument, ListItemJson)
{
    const auto bare = SetDocumentListItem::fromJson(QJsonObject{{"id", "d1"}, {"title", QJsonValue::Null}});
    SetDocumentListItem expected;
    expected.id = "d1";
    EXPECT_EQ(bare, expected);
    EXPECT_EQ(json::toCompactJson(bare.toJson()), R"({"id":"d1"})");

    auto later = bare;
    // Given in UTC so that the round trip does not depend on the local time zone.
    later.updatedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_NE(bare, later);
    EXPECT_EQ(SetDocumentListItem::fromJson(later.toJson()), later);

    // The id may be neither missing nor null. Optional fields may be left out, but one wrong
    // element in a list or an unreadable date fails the whole item.
    for (const QJsonObject& bad : {QJsonObject{{"title", "x"}}, QJsonObject{{"id", QJsonValue::Null}},
                                   QJsonObject{{"id", "d"}, {"tags", QJsonArray{"a", 2}}},
                                   QJsonObject{{"id", "d"}, {"title", 7}},
                                   QJsonObject{{"id", "d"}, {"createdAt", "yesterday"}}}) {
        SCOPED_TRACE(json::toCompactJson(bad).toStdString());
        EXPECT_THROW(SetDocumentListItem::fromJson(bad), DecodingError);
    }
}

TEST(SetDocument, DocumentJson)
{
    EXPECT_FALSE(SetDocument::fromJson(QJsonObject{{"id", "d"}, {"generation", QJsonValue::Null}}).generation);
    // Null means no generation, but an object must be complete: with only a kind it is an error.
    EXPECT_THROW(SetDocument::fromJson(QJsonObject{{"id", "d"}, {"generation", QJsonObject{{"kind", "studyGuide"}}}}),
                 DecodingError);

    const QJsonObject full{{"id", "d"},
                           {"generation", QJsonObject{{"kind", "studyGuide"}, {"status", "done"}, {"mode", "chapter"},
                                                      {"chapterId", "c2"}, {"copyVerbatim", false}}},
                           {"docJSON", R"({"type":"doc"})"},
                           {"docSizeBytes", 1200},
                           {"pageIndices", QJsonArray{0, 3}},
                           {"sourceHeadingPaths", QJsonArray{QJsonArray{"Part I", "Cells"}, QJsonArray{}}},
                           {"unknownKey", true}};
    const auto document = SetDocument::fromJson(full);
    ASSERT_TRUE(document.generation);
    // The flag is optional, so this also proves that false was stored as a value.
    EXPECT_EQ(document.generation->copyVerbatim, false);
    EXPECT_EQ(document.sourceHeadingPaths->first(), (QList<QString>{"Part I", "Cells"}));
    EXPECT_EQ(SetDocument::fromJson(document.toJson()), document);
    // Unknown keys are accepted on reading and lost on writing.
    EXPECT_FALSE(document.toJson().toObject().contains("unknownKey"));
    EXPECT_THROW(SetDocument::fromJson(QJsonObject{{"id", "d"}, {"pageIndices", QJsonArray{1.5}}}), DecodingError);

    SetDocumentGeneration withoutFlag;
    withoutFlag.kind = "studyGuide";
    withoutFlag.status = "done";
    SetDocumentGeneration withFalse = withoutFlag;
    withFalse.copyVerbatim = false;
    // An unset flag and false are different states and must not compare equal.
    EXPECT_NE(withoutFlag, withFalse);
}

TEST(SetDocument, Inputs)
{
    CreateSetDocumentInput create;
    create.title = "Notes";
    EXPECT_EQ(json::toCompactJson(create.toJson()), R"({"title":"Notes"})");
    EXPECT_EQ(CreateSetDocumentInput::fromJson(QJsonObject{}), CreateSetDocumentInput{});

    UpdateSetDocumentInput update;
    // An empty list is written as [], while unset fields such as the title are omitted. That lets
    // an update empty the tags without touching the rest.
    update.tags = QList<QString>{};
    update.pageIndices = QList<qint64>{4};
    EXPECT_EQ(json::toCompactJson(update.toJson()), R"({"pageIndices":[4],"tags":[]})");
    EXPECT_EQ(UpdateSetDocumentInput::fromJson(update.toJson()), update);
}
