#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

TEST(SpanObjectives, KeysWriteBothPagesAndEntriesKeepTheirWholeObject)
{
    EXPECT_EQ(SpanObjectives::spanKey(QStringLiteral("abc"), 12, 15), QStringLiteral("abc:12-15"));
    EXPECT_EQ(SpanObjectives::spanKey(QStringLiteral("abc"), 7, 7), QStringLiteral("abc:7-7"));

    const QJsonObject pending{{"status", "pending"}, {"objectives", QJsonArray{}}, {"doneModuleCount", 2}};
    const SpanObjectives reply{QJsonObject{
        {"spans", QJsonObject{{"abc:1-2", pending},
                              {"abc:3-4", QJsonObject{{"status", "ready"}, {"objectives", QJsonArray{}}}},
                              {"abc:5-6", QJsonObject{{"status", "Ready"}, {"objectives", QJsonArray{}}}}}}}};
    const QMap<QString, SpanObjectives::Entry> spans = reply.spans();
    EXPECT_EQ(spans.keys(), (QList<QString>{QStringLiteral("abc:1-2"), QStringLiteral("abc:3-4")}))
        << "a status outside the three is left out";
    EXPECT_EQ(spans.value(QStringLiteral("abc:1-2")),
              (SpanObjectives::Entry{.status = SpanObjectives::Status::pending, .doneModuleCount = 2, .json = pending}));
    EXPECT_EQ(spans.value(QStringLiteral("abc:3-4")).status, SpanObjectives::Status::ready);
    EXPECT_TRUE(SpanObjectives{}.spans().isEmpty());

    // The fields the task list shows are read leniently: a member of the wrong kind reads as absent.
    const SpanObjectives detailed{QJsonObject{
        {"spans", QJsonObject{{"k", QJsonObject{{"status", "pending"},
                                                {"sourceTitle", "Notes"},
                                                {"moduleCount", "9"},
                                                {"module", QJsonObject{{"ordinal", 3}, {"label", "Cells"}, {"pageStart", 4}}},
                                                {"objectives", QJsonArray{QJsonObject{{"title", "no id"}}}}}}}}}};
    const SpanObjectives::Entry entry = detailed.spans().value(QStringLiteral("k"));
    EXPECT_EQ(entry.sourceTitle, QStringLiteral("Notes"));
    EXPECT_FALSE(entry.moduleCount);
    EXPECT_EQ(entry.module, (SpanObjectives::Module{.ordinal = 3, .label = QStringLiteral("Cells"), .pageStart = 4}));
    EXPECT_TRUE(entry.objectives.isEmpty()) << "a malformed objective is skipped";
}

TEST(QuizLoProgress, ObjectivesKeepTheServerOrderAndSkipThoseWithoutAnId)
{
    const QuizLoProgress progress{QJsonObject{
        {"projectionPending", false},
        {"los", QJsonArray{QJsonObject{{"loId", "b"}, {"masteryMeasured", true}, {"pageStart", 3}, {"pageEnd", QJsonValue()}},
                           QJsonObject{{"masteryMeasured", true}},
                           QJsonObject{{"loId", "a"}, {"masteryMeasured", false}}}}}};
    EXPECT_EQ(progress.los(), (QList<QuizLoProgress::Objective>{
                                  {.loId = QStringLiteral("b"), .masteryMeasured = true, .pageStart = 3, .pageEnd = std::nullopt},
                                  {.loId = QStringLiteral("a"), .masteryMeasured = false}}));
}

} // namespace
