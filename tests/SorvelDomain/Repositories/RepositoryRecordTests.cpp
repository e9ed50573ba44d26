/*
 * Pins the JSON form of two records by comparing their keys, their round trips and the input they
 * refuse. The generation request leaves unset fields out and reads them back as unset, while the
 * preferences record demands all its keys. In both, input that can't be decoded surfaces as
 * DecodingError.
 */
#include "SorvelDomain/Account/NotificationPreferences.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Generation/GenerationRequests.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Sets just the set id and the scope; the tests build on this base by filling optional fields or
// by damaging its encoded object.
QuizGenerationRequest minimalRequest()
{
    QuizGenerationRequest request;
    request.setId = "set";
    request.scope.fileHash = "hash";
    request.scope.mode = GenerationScopeMode::semantic;
    return request;
}

} // namespace

TEST(QuizGenerationRequest, WritesOnlyWhatIsPresentAndReadsItBack)
{
    const QuizGenerationRequest minimal = minimalRequest();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of writing.
    EXPECT_EQ(minimal.toJson().toObject().keys(), QStringList({"scope", "setId"}));
    EXPECT_EQ(minimal.toJson().toObject().value("scope").toObject(),
              (QJsonObject{{"fileHash", "hash"}, {"mode", "semantic"}}));

    QuizGenerationRequest full = minimalRequest();
    full.intent = "import";
    full.requestId = "req";
    full.quizName = "Cells";
    full.questionCount = 12;
    full.copyVerbatim = true;
    full.targetGroupSize = 3;
    full.targetCognitiveMix = CognitiveMix{0.5, 0.25, 0.25};
    full.pageIndices = QList<qint64>{1, 2};
    EXPECT_EQ(QuizGenerationRequest::fromJson(full.toJson()), full);

    // An explicit null for an optional key decodes like a missing one, so the result equals the
    // minimal request.
    QJsonObject withNull = minimal.toJson().toObject();
    withNull.insert("quizName", QJsonValue::Null);
    EXPECT_EQ(QuizGenerationRequest::fromJson(withNull), minimal);

    // An empty list is not the same as no list: it is written as [] and makes the two requests
    // unequal.
    QuizGenerationRequest emptyPages = minimal;
    emptyPages.pageIndices = QList<qint64>{};
    EXPECT_NE(emptyPages, minimal);
    EXPECT_EQ(emptyPages.toJson().toObject().value("pageIndices"), QJsonArray());
}

TEST(QuizGenerationRequest, RefusesMissingRequiredKeysAndWrongTypes)
{
    const QJsonObject valid = minimalRequest().toJson().toObject();
    // Each lambda works on its own copy of the valid object, so the damage of one case doesn't
    // leak into the next.
    const QList<std::pair<const char*, QJsonObject>> invalid = {
        {"no setId", [&] { auto o = valid; o.remove("setId"); return o; }()},
        {"no scope", [&] { auto o = valid; o.remove("scope"); return o; }()},
        {"text count", [&] { auto o = valid; o.insert("questionCount", "12"); return o; }()},
        {"unknown mode", [&] { auto o = valid; o.insert("scope", QJsonObject{{"mode", "pages"}}); return o; }()},
    };
    for (const auto& [name, object] : invalid)
        EXPECT_THROW(QuizGenerationRequest::fromJson(object), DecodingError) << name;
}

TEST(NotificationPreferences, RoundTripsAndRequiresEveryKey)
{
    const NotificationPreferences preferences{true, false, true, 13, "Europe/Paris"};
    EXPECT_EQ(preferences.toJson().toObject().keys(),
              QStringList({"deadlineNudgesEnabled", "paceAlertsEnabled", "reminderHourLocal", "studyRemindersEnabled",
                           "timezone"}));
    EXPECT_EQ(NotificationPreferences::fromJson(preferences.toJson()), preferences);

    NotificationPreferences elsewhere = preferences;
    elsewhere.timezone = "Europe/Berlin";
    EXPECT_NE(elsewhere, preferences);
    EXPECT_NE(qHash(elsewhere), qHash(preferences));

    // Each key is tried twice, first removed and then put back as null. Unlike quizName in the
    // request above, null is an error here too.
    for (const QString& key : preferences.toJson().toObject().keys()) {
        QJsonObject missing = preferences.toJson().toObject();
        missing.remove(key);
        EXPECT_THROW(NotificationPreferences::fromJson(missing), DecodingError) << key.toStdString();
        missing.insert(key, QJsonValue::Null);
        EXPECT_THROW(NotificationPreferences::fromJson(missing), DecodingError) << key.toStdString();
    }
}
