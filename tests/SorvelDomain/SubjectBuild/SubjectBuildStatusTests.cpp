/*
 * Checks how the build progress of a subject is decoded, compared and interpreted. A
 * SubjectBuildStatus holds optional facets for coverage, objectives, plan and ready, and from
 * their states and times it tells whether a build is still live. The objectives facet can also
 * list files in flight, which are filtered and sorted. SubjectBuildMetadata encloses the status
 * and mixes strict fields, whose bad values throw, with lenient ones, whose bad values are treated
 * as absent.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// One fixed instant serves as the current time, so the ages in the table are exact to the
// millisecond.
const QDateTime now(QDate(2024, 4, 10), QTime(12, 0), QTimeZone::utc());

SubjectBuildStatus::Facet facet(std::optional<QString> state, std::optional<QDateTime> at)
{
    SubjectBuildStatus::Facet f;
    f.state = std::move(state);
    f.at = std::move(at);
    return f;
}

SubjectBuildStatus statusOf(const char* json) { return SubjectBuildStatus::fromJson(json::parseOrThrow(json)); }

} // namespace

TEST(SubjectBuildStatus, IsLive)
{
    const SubjectBuildStatus::Facet emptyFacet;
    // A ready facet, even an empty one, or a plan whose state is exactly "served" ends liveness.
    // Otherwise the most recent facet time must be less than 600 seconds old: 599.999 seconds is
    // live and 600 is not. A future time counts as recent, and with no times at all the build is
    // not live.
    struct Case {
        const char* name;
        // The braces fill the facets in the order coverage, objectives, plan, ready.
        SubjectBuildStatus status;
        bool live;
    } cases[] = {
        {"nothing", {}, false},
        {"served plan one second ago", {std::nullopt, std::nullopt, facet("served", now.addSecs(-1)), std::nullopt}, false},
        {"Served in capitals", {std::nullopt, std::nullopt, facet("Served", now.addSecs(-1)), std::nullopt}, true},
        {"ready facet, even empty", {facet("mapping", now), std::nullopt, std::nullopt, emptyFacet}, false},
        {"600 seconds ago", {facet("mapping", now.addSecs(-600)), std::nullopt, std::nullopt, std::nullopt}, false},
        {"599 seconds ago", {facet("mapping", now.addSecs(-599)), std::nullopt, std::nullopt, std::nullopt}, true},
        {"599.999 seconds ago", {facet("mapping", now.addMSecs(-599999)), std::nullopt, std::nullopt, std::nullopt}, true},
        {"latest from objectives",
         {facet("mapped", now.addSecs(-3600)), facet("compiling", now.addSecs(-10)), std::nullopt, std::nullopt}, true},
        {"latest decides, all old",
         {facet("mapped", now.addSecs(-3600)), facet("compiling", now.addSecs(-601)), std::nullopt, std::nullopt}, false},
        {"facets without times", {facet("mapping", std::nullopt), facet("compiling", std::nullopt), facet("composing", std::nullopt), std::nullopt}, false},
        {"a time in the future", {std::nullopt, std::nullopt, facet("composing", now.addSecs(3600)), std::nullopt}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.isLive(now), c.live);
    }
}

TEST(SubjectBuildStatus, ActiveInflightOrder)
{
    // Only the exact states "compiling" and "finalizing" survive, which drops d, e and f. Entries
    // without a time come first, then the others from oldest to newest, with equal times ordered
    // by hash: b, then c and g at 09:00, then a at 10:00.
    const auto status = statusOf(R"({"objectives":{"state":"compiling","inflight":{
        "b":{"state":"compiling"},
        "a":{"state":"finalizing","at":"2024-04-10T10:00:00Z"},
        "c":{"state":"compiling","at":"2024-04-10T09:00:00Z"},
        "d":{"state":"published","at":"2024-04-10T08:00:00Z"},
        "e":{"at":"2024-04-10T08:00:00Z"},
        "f":{"state":"Compiling"},
        "g":{"state":"compiling","at":"2024-04-10T09:00:00Z"}}}})");
    QStringList order;
    for (const auto& active : status.objectives->activeInflight())
        order.append(active.fileHash);
    EXPECT_EQ(order, (QStringList{"b", "c", "g", "a"}));
    EXPECT_TRUE(status.objectives->hasActiveInflight());
    EXPECT_EQ(status.objectives->activeInflight().last().entry.state, "finalizing");

    for (const char* quiet : {R"({"state":"published"})",
                              R"({"inflight":{"x":{"state":"published"},"y":{"state":"blocked"},"z":{"state":"empty"},"w":{}}})"}) {
        SCOPED_TRACE(quiet);
        const auto f = SubjectBuildStatus::Facet::fromJson(json::parseOrThrow(quiet));
        EXPECT_TRUE(f.activeInflight().isEmpty());
        EXPECT_FALSE(f.hasActiveInflight());
    }
}

TEST(SubjectBuildStatus, Json)
{
    EXPECT_EQ(statusOf("{}"), SubjectBuildStatus{});
    // An empty facet is kept apart from a missing one, because the mere presence of ready stops a
    // build from being live.
    EXPECT_EQ(statusOf(R"({"ready":{}})").ready, SubjectBuildStatus::Facet{});
    EXPECT_EQ(statusOf(R"({"plan":{"state":"composing","extra":1,"reason":"coverage_pending"}})").plan->reason,
              "coverage_pending");

    // Counts must be whole numbers that fit the integer type, so "3", 1.5 and 1e30 are refused.
    // One bad entry in flight fails the whole status, even beside a good one.
    for (const char* bad : {R"({"coverage":{"count":"3"}})", R"({"ready":{"taskCount":1.5}})",
                            R"({"plan":{"count":1e30}})", R"({"plan":"served"})",
                            R"({"objectives":{"inflight":[]}})",
                            R"({"objectives":{"inflight":{"a":{"state":"compiling"},"b":{"moduleCount":"2"}}}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(statusOf(bad), DecodingError);
        // The enclosing metadata fails with it.
        EXPECT_THROW(SubjectBuildMetadata::fromJson(QJsonObject{{"buildStatus", json::parseOrThrow(bad)}}), DecodingError);
    }

    // Absent fields are left out of the output, not written as null.
    EXPECT_EQ(json::toCompactJson(facet("mapping", std::nullopt).toJson()), R"({"state":"mapping"})");
    const auto full = statusOf(R"({"coverage":{"state":"mapped","moduleCount":4,"at":"2024-04-10T10:00:00Z"},
        "objectives":{"count":12,"inflight":{"h":{"state":"compiling","moduleCount":3,"doneModuleCount":1,"sourceLabel":"Book"}}}})");
    EXPECT_EQ(SubjectBuildStatus::fromJson(full.toJson()), full);

    // Snapshots compare and hash by value; the map's order plays no part.
    const auto a = statusOf(R"({"objectives":{"inflight":{"x":{"state":"compiling"},"y":{}}}})");
    const auto b = statusOf(R"({"objectives":{"inflight":{"y":{},"x":{"state":"compiling"}}}})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The hash also has to separate an empty ready facet from none.
    EXPECT_NE(qHash(statusOf(R"({"ready":{}})")), qHash(statusOf("{}")));
}

TEST(SubjectBuildMetadata, DecodesStrictAndLenientFields)
{
    const auto empty = SubjectBuildMetadata::fromJson(QJsonObject{});
    EXPECT_EQ(empty, SubjectBuildMetadata{});
    EXPECT_FALSE(empty.hasCorpusBinding());
    EXPECT_EQ(empty.cardCount(), 0);

    // The name, the deletion id and the plan settings are strict: a wrong type throws instead of
    // being dropped.
    for (const char* bad : {R"({"name":5})", R"({"deletionId":5})",
                            R"({"learningPlanConfig":{"targetStudyHoursPerDay":"2"}})", R"({"learningPlanConfig":[]})",
                            R"([])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SubjectBuildMetadata::fromJson(json::parseOrThrow(bad)), DecodingError);
    }

    // The pin, the grant and the manifest are lenient as whole objects. The string "12" as count
    // discards the entire manifest, so the valid total of 30 is lost too and cardCount gives 0.
    const auto lenient = SubjectBuildMetadata::fromJson(json::parseOrThrow(R"({"name":"Bio","corpusPin":"pub",
        "corpusGrant":{"vertical":7},"cardsManifest":{"count":"12","reviewSummaryV1":{"total":30}},
        "learningPlanConfig":{"examDate":"2024-06-01","targetStudyHoursPerDay":2},"deletionId":""})"));
    EXPECT_EQ(lenient.name, "Bio");
    EXPECT_FALSE(lenient.corpusPin);
    EXPECT_FALSE(lenient.corpusGrant);
    EXPECT_FALSE(lenient.cardsManifest);
    EXPECT_EQ(lenient.cardCount(), 0);
    EXPECT_EQ(lenient.learningPlanConfig->targetStudyHoursPerDay, 2.0);
    // An empty deletion id stays present; it is not folded into absence.
    EXPECT_EQ(lenient.deletionId, QString());

    const auto pinObject = SubjectBuildMetadata::fromJson(json::parseOrThrow(R"({"corpusPin":{"corpusPublicationId":3}})"));
    EXPECT_FALSE(pinObject.corpusPin);
    // An empty pin object decodes to a pin, yet without a publication id it does not count as a
    // binding.
    const auto emptyPin = SubjectBuildMetadata::fromJson(json::parseOrThrow(R"({"corpusPin":{}})"));
    ASSERT_TRUE(emptyPin.corpusPin);
    EXPECT_FALSE(emptyPin.hasCorpusBinding());

    // Leniency works per entry here. The number under b and the numeric id under c are dropped,
    // while a and the empty object d remain.
    const auto bindings = SubjectBuildMetadata::fromJson(json::parseOrThrow(
        R"({"sourcePublicationBindings":{"a":{"publicationId":"p1"},"b":5,"c":{"publicationId":4},"d":{}}})"));
    ASSERT_TRUE(bindings.sourcePublicationBindings);
    EXPECT_EQ(bindings.sourcePublicationBindings->keys(), (QList<QString>{"a", "d"}));
    EXPECT_TRUE(bindings.hasCorpusBinding());
    EXPECT_FALSE(SubjectBuildMetadata::fromJson(json::parseOrThrow(R"({"sourcePublicationBindings":[]})"))
                     .sourcePublicationBindings);
    // An object whose entries are all unusable gives an empty map, whereas the array above gives
    // no map at all.
    EXPECT_EQ(SubjectBuildMetadata::fromJson(json::parseOrThrow(R"({"sourcePublicationBindings":{"x":1}})"))
                  .sourcePublicationBindings,
              (QMap<QString, SubjectBuildMetadata::PublicationBinding>{}));
    EXPECT_EQ(SubjectBuildMetadata::fromJson(bindings.toJson()), bindings);
}

TEST(SubjectBuildMetadata, DerivedValues)
{
    // A binding needs a non-blank id or vertical in at least one of the three sources. Whitespace
    // alone does not count, and an empty pin does not hide a valid publication binding.
    struct BindingCase {
        const char* json;
        bool bound;
    } bindings[] = {
        {R"({"corpusPin":{"corpusPublicationId":" \n"}})", false},
        {R"({"corpusPin":{"corpusPublicationId":"pub-1"}})", true},
        {R"({"corpusGrant":{"vertical":"  law  "}})", true},
        {R"({"corpusGrant":{"vertical":""}})", false},
        {R"({"sourcePublicationBindings":{"k":{"publicationId":"  "},"j":{}}})", false},
        {R"({"corpusPin":{},"sourcePublicationBindings":{"k":{"publicationId":"p"}}})", true},
    };
    for (const auto& c : bindings) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SubjectBuildMetadata::fromJson(json::parseOrThrow(c.json)).hasCorpusBinding(), c.bound);
    }
    // The summary total of 10 is reported over a plain count of 3, a negative count becomes 0, and
    // a mistyped count takes the total down with it.
    struct CountCase {
        const char* manifest;
        qint64 count;
    } counts[] = {
        {R"({"count":3,"reviewSummaryV1":{"total":10}})", 10},
        {R"({"count":12})", 12},
        {R"({"reviewSummaryV1":{}})", 0},
        {R"({"count":-5})", 0},
        {R"({"count":"3","reviewSummaryV1":{"total":10}})", 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.manifest);
        const auto metadata = SubjectBuildMetadata::fromJson(QJsonObject{{"cardsManifest", json::parseOrThrow(c.manifest)}});
        EXPECT_EQ(metadata.cardCount(), c.count);
    }
    SubjectBuildMetadata named;
    named.name = "Bio";
    EXPECT_EQ(json::toCompactJson(named.toJson()), R"({"name":"Bio"})");
    EXPECT_NE(qHash(named), qHash(SubjectBuildMetadata{}));
}
