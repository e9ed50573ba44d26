/*
 * Pins down how files, their ingest progress and the subject's build status turn into the steps
 * and notes shown while a plan is being built. Small builders make files, progress documents and
 * facets with just the fields a case needs. The tests go from the state of a single file, through
 * page sums and the read, objectives, compose and prepare steps, to the notes around them. Many of
 * the tables depend on precedence, where several inputs apply at once and one of them must win.
 */
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;
using namespace sorvel::PlanBuildSteps;
using State = PlanBuildStep::State;

namespace {

// State and page count stay empty unless given, so a bare call makes a file about which nothing is
// known yet.
SetFile fileOf(const QString& id, std::optional<SetFileIngestState> state = std::nullopt,
               std::optional<qint64> pageCount = std::nullopt)
{
    SetFile file;
    file.id = id;
    file.fileName = id + QStringLiteral(".pdf");
    file.ingestState = state;
    file.pageCount = pageCount;
    return file;
}

// The upload document for flat test keys: the index status beside "ingestProgress", the rest inside.
UploadIngestProgress progressOf(QJsonObject json)
{
    QJsonObject document;
    // take() also removes the key, so the status ends up only at the top level: {"indexStatus":
    // "failed"} becomes a "status" of "failed" beside an empty "ingestProgress". The parameter is
    // a copy, so the caller's object keeps its key.
    if (json.contains("indexStatus"))
        document.insert("status", json.take("indexStatus"));
    document.insert("ingestProgress", json);
    return UploadIngestProgress::fromJson(document);
}

SubjectBuildStatus::Facet facetOf(std::optional<QString> state)
{
    SubjectBuildStatus::Facet facet;
    facet.state = std::move(state);
    return facet;
}

TEST(PlanBuildSteps, FileStatesFollowTheFirstMatchingRule)
{
    struct Case {
        const char* name;
        std::optional<SetFileIngestState> state;
        std::optional<QJsonObject> entry;
        std::optional<qint64> pageCount;
        FileState expected;
    };
    // Several rows set more than one input to fix which wins. A failed index beats both a ready
    // ingest and 3 known pages, a ready index beats a file still processing, and a reading stage
    // beats a known page count of 5. In the last row a stage that is not text is ignored and a
    // page count of 0 does not count as known, so the file stays queued.
    const Case cases[] = {
        {"a failed index beats a ready ingest", SetFileIngestState::ready, QJsonObject{{"indexStatus", "failed"}}, 3, FileState::failed},
        {"ready", SetFileIngestState::ready, std::nullopt, std::nullopt, FileState::mapped},
        {"an index that is ready", SetFileIngestState::processing, QJsonObject{{"indexStatus", "ready"}}, std::nullopt, FileState::mapped},
        {"processing", SetFileIngestState::processing, std::nullopt, std::nullopt, FileState::reading},
        {"a reading stage", std::nullopt, QJsonObject{{"stage", "structuring"}}, 5, FileState::reading},
        {"the done stage", std::nullopt, QJsonObject{{"stage", "done"}}, std::nullopt, FileState::mapped},
        {"pages known", std::nullopt, std::nullopt, 12, FileState::mapped},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, FileState::queued},
        {"a stage of another type", std::nullopt, QJsonObject{{"stage", 4}}, 0, FileState::queued},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No entry stays an empty optional and is not turned into an empty document, so the rows
        // also cover a file without any ingest progress.
        const std::optional<UploadIngestProgress> entry = c.entry ? std::optional(progressOf(*c.entry)) : std::nullopt;
        EXPECT_EQ(fileState(fileOf(QStringLiteral("f"), c.state, c.pageCount), entry), c.expected);
    }
}

TEST(PlanBuildSteps, ReadStepCountsPagesReadOrKnown)
{
    const QList<SetFile> none;
    // Without files the read step is queued and has no count, not "0 pages". With an empty status
    // the list ends at the compose step.
    const QList<PlanBuildStep> empty = steps(none, {}, SubjectBuildStatus{});
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty[0].label, QStringLiteral("Reading your files"));
    EXPECT_EQ(empty[0].state, State::queued);
    EXPECT_EQ(empty[0].count, std::nullopt);
    EXPECT_EQ(empty[2].key, PlanBuildStep::Key::compose);
    EXPECT_EQ(empty[2].state, State::queued);

    const QList<SetFile> three{fileOf(QStringLiteral("a"), SetFileIngestState::ready), fileOf(QStringLiteral("b"), SetFileIngestState::ready),
                               fileOf(QStringLiteral("c"))};
    // The two ready files have no known page count and add nothing to either figure, so the text
    // shows the numbers of "c" alone: 40 of 100.
    const IngestMap reading{{QStringLiteral("c"), progressOf({{"stage", "ocr"}, {"pagesTotal", 100}, {"pagesOcrDone", 40}})}};
    const QList<PlanBuildStep> partial = steps(three, reading, std::nullopt);
    EXPECT_EQ(partial[0].state, State::live);
    EXPECT_EQ(partial[0].count, QStringLiteral("40 of 100 pages"));

    // Page counts come from two places: "a" has 30 on the file itself and "b" has 12 in its ingest
    // entry, which makes 42 pages.
    const QList<SetFile> mapped{fileOf(QStringLiteral("a"), SetFileIngestState::ready, 30), fileOf(QStringLiteral("b"), SetFileIngestState::ready)};
    const IngestMap totals{{QStringLiteral("b"), progressOf({{"pagesTotal", 12}})}};
    const QList<PlanBuildStep> done = steps(mapped, totals, std::nullopt);
    EXPECT_EQ(done[0].label, QStringLiteral("Read your files"));
    EXPECT_EQ(done[0].state, State::done);
    EXPECT_EQ(done[0].count, QStringLiteral("42 pages"));
    EXPECT_EQ(waitingNote(done), QStringLiteral("Making your plan")) << "the live compose step comes first";
}

TEST(PlanBuildSteps, PageSumsSaturate)
{
    const double huge = 4611686018427387904.0; // 2^62: two of them pass the largest integer
    const QList<SetFile> files{fileOf(QStringLiteral("a")), fileOf(QStringLiteral("b"))};
    const IngestMap ingest{{QStringLiteral("a"), progressOf({{"pagesTotal", huge}, {"pagesOcrDone", huge}})},
                           {QStringLiteral("b"), progressOf({{"pagesTotal", huge}, {"pagesOcrDone", huge}})}};
    // Each sum would be 2^63, one more than a qint64 can hold. It must stop at the maximum, since
    // signed overflow is undefined behaviour in C++.
    EXPECT_EQ(pagesProgress(files, ingest), std::make_pair(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()));
    EXPECT_EQ(totalPages(files, ingest), std::numeric_limits<qint64>::max());
}

TEST(PlanBuildSteps, ObjectivesStepReadsTheFacetAndItsSources)
{
    SubjectBuildStatus::Inflight finalizing;
    finalizing.state = QStringLiteral("finalizing");
    SubjectBuildStatus::Facet activeWithoutCounts = facetOf(QStringLiteral("compiling"));
    activeWithoutCounts.inflight = QMap<QString, SubjectBuildStatus::Inflight>{{QStringLiteral("f1"), finalizing}};
    // Copied before the counts are set; QMap detaches on write, so the first facet keeps its
    // source without counts.
    SubjectBuildStatus::Facet activeWithCounts = activeWithoutCounts;
    (*activeWithCounts.inflight)[QStringLiteral("f1")].moduleCount = 8;
    (*activeWithCounts.inflight)[QStringLiteral("f1")].doneModuleCount = 12;
    SubjectBuildStatus::Facet published = facetOf(QStringLiteral("published"));
    published.count = 17;
    SubjectBuildStatus::Facet unknownEntry = facetOf(QStringLiteral("empty"));
    // The source is listed but has no state of its own, which must keep the "empty" facet from
    // being taken as finished.
    unknownEntry.inflight = QMap<QString, SubjectBuildStatus::Inflight>{{QStringLiteral("f1"), SubjectBuildStatus::Inflight()}};

    struct Case {
        const char* name;
        std::optional<SubjectBuildStatus::Facet> facet;
        bool stageSeen;
        bool readingDone;
        QString label;
        State state;
        std::optional<QString> count;
    };
    // A done count above the total is cut down to it, so 12 of 8 modules reads "8 of 8 sections".
    // An active source without counts falls back to "in background". The last two rows have no
    // facet at all: there, finished reading alone moves the step from queued to background.
    const Case cases[] = {
        {"active sources without counts", activeWithoutCounts, false, false, "Finding learning objectives", State::background, QStringLiteral("in background")},
        {"active sources with counts", activeWithCounts, false, false, "Finding learning objectives", State::background, QStringLiteral("8 of 8 sections")},
        {"blocked", facetOf(QStringLiteral("blocked")), false, false, "Learning objectives", State::blocked, std::nullopt},
        {"empty", facetOf(QStringLiteral("empty")), false, false, "Learning objectives", State::done, std::nullopt},
        {"a source without a state is not empty", unknownEntry, false, false, "Finding learning objectives", State::queued, std::nullopt},
        {"published", published, false, false, "Found learning objectives", State::done, QStringLiteral("17 objectives")},
        {"reading done", std::nullopt, false, true, "Finding learning objectives", State::background, QStringLiteral("in background")},
        {"nothing yet", std::nullopt, false, false, "Finding learning objectives", State::queued, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanBuildStep result = objectivesStep(c.facet, c.stageSeen, c.readingDone);
        EXPECT_EQ(result.label, c.label);
        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.count, c.count);
    }
}

TEST(PlanBuildSteps, ComposeAndPrepareFollowThePlanAndReadyFacets)
{
    // Only the ready facet is filled in. That is enough for the compose step to be done as well,
    // although there is no plan facet.
    SubjectBuildStatus readyOnly;
    readyOnly.ready = facetOf(QStringLiteral("ready"));
    readyOnly.ready->taskCount = 4;
    const auto served = composeAndPrepareSteps(readyOnly, false);
    ASSERT_EQ(served.size(), 2);
    EXPECT_EQ(served[0].label, QStringLiteral("Made your plan"));
    EXPECT_EQ(served[0].state, State::done);
    EXPECT_EQ(served[1].label, QStringLiteral("Prepared your first tasks"));
    EXPECT_EQ(served[1].count, QStringLiteral("4 tasks"));

    SubjectBuildStatus composing;
    composing.coverage = facetOf(QStringLiteral("mapped"));
    composing.plan = facetOf(QStringLiteral("composing"));
    // The reason selects the note under the live compose step, and the prepare step stays queued
    // while the plan is being composed.
    composing.plan->reason = QStringLiteral("mastery_pending");
    const auto live = composeAndPrepareSteps(composing, true);
    EXPECT_EQ(live[0].state, State::live);
    EXPECT_EQ(live[0].note, QStringLiteral("Setting your starting level"));
    EXPECT_EQ(live[1].state, State::queued);
    // The same status with the flag turned off leaves compose queued: a composing plan facet alone
    // does not make the step live. With no status at all, only one step is returned.
    EXPECT_EQ(composeAndPrepareSteps(composing, false)[0].state, State::queued);
    EXPECT_EQ(composeAndPrepareSteps(std::nullopt, true).size(), 1);
    EXPECT_EQ(planStepNote(QStringLiteral("planner_beacon_identity_stale")), QStringLiteral("Publishing your plan"));
    EXPECT_EQ(planStepNote(QStringLiteral("other")), std::nullopt);
}

TEST(PlanBuildSteps, NotesAroundTheSteps)
{
    struct Remaining {
        qint64 files;
        qint64 pages;
        double elapsed;
        std::optional<QString> note;
    };
    // The estimate grows with both files and pages. Just before 1800 elapsed it still says 1
    // minute, never 0, and at 1800 exactly the text changes. With no files left there is no note,
    // whatever the other values.
    for (const Remaining& c : {Remaining{1, 100, 0, QStringLiteral("About 5 minutes remaining")},
                               Remaining{1, 500, 0, QStringLiteral("About 14 minutes remaining")},
                               Remaining{10, 0, 0, QStringLiteral("About 45 minutes remaining")},
                               Remaining{3, 0, 1799.5, QStringLiteral("About 1 minutes remaining")},
                               Remaining{3, 0, 1800, QStringLiteral("Taking longer than usual \u2014 still working.")},
                               Remaining{0, 0, 0, std::nullopt}}) {
        SCOPED_TRACE(c.files);
        EXPECT_EQ(remainingTimeNote(c.files, c.pages, c.elapsed), c.note);
    }
    // The limit is inclusive: 599 gives no note and 600 does. The flags choose the wording, as the
    // next two checks show.
    EXPECT_EQ(largeUploadNote(true, true, 599), std::nullopt);
    EXPECT_EQ(largeUploadNote(true, true, 600), QStringLiteral("Still mapping \u2014 we will email you when it is ready."));
    EXPECT_TRUE(largeUploadNote(false, false, 900)->startsWith(QStringLiteral("Large uploads can take a while.")));

    PlanBuildStep live;
    live.label = QStringLiteral("Reading your files");
    live.state = State::live;
    live.count = QStringLiteral("3 of 9 pages");
    // A live step is shown as its label and count joined by a middle dot; an empty list falls back
    // to the general waiting text.
    EXPECT_EQ(waitingNote({live}), QStringLiteral("Reading your files \u00B7 3 of 9 pages"));
    EXPECT_EQ(waitingNote({}), QStringLiteral("Waiting for processing updates"));

    SetFile broken = fileOf(QStringLiteral("a"), SetFileIngestState::failed);
    broken.ingestError = QStringLiteral("<b>Password protected</b>");
    // The first file has no error and is passed over. The text of the failed one is returned
    // unchanged, tags included, so whoever displays it receives the markup as it came.
    EXPECT_EQ(noMaterialMessage(QList<SetFile>{fileOf(QStringLiteral("ok")), broken}), QStringLiteral("<b>Password protected</b>"));
    EXPECT_EQ(noMaterialMessage(std::nullopt),
              QStringLiteral("We couldn't build a day-1 plan yet \u2014 we don't see any study material finished processing."));
    EXPECT_EQ(fileStatusLabel(broken, std::nullopt), QStringLiteral("Couldn't read"));
    // A single failed file is enough to show the list, while a single file that is ready keeps it
    // hidden.
    EXPECT_TRUE(showsFileList({broken}, {}));
    EXPECT_FALSE(showsFileList({fileOf(QStringLiteral("ok"), SetFileIngestState::ready)}, {}));
}

} // namespace
