/*
 * Checks what a set file reports about itself and how lists of files are judged. Small builders
 * make files that differ in a few fields, and table cases run them through the type predicates,
 * the plan exclusion count, the presented ingest status and the summary. String fields are matched
 * in their exact lower-case form, whereas file name endings match in any case. A missing ingest
 * state is valid input throughout and never means failed.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The id is built from the name, so different names give different ids. It has to be set before
// the name is moved from.
SetFile file(QString name = "notes.pdf")
{
    SetFile f;
    f.id = "hash-" + name;
    f.fileName = std::move(name);
    return f;
}

// All results share the name and id of the default file, so tests that look files up by id must
// give them their own.
SetFile withState(std::optional<SetFileIngestState> state, std::optional<QString> sourceKind = std::nullopt)
{
    SetFile f = file();
    f.ingestState = state;
    f.sourceKind = std::move(sourceKind);
    return f;
}

// The two flags are always opposite, so the schedule states clearly whether the file takes part in
// studying.
SetFileSchedule eligible(bool studyEligible)
{
    return {"src", !studyEligible, studyEligible, std::nullopt, std::nullopt, false, "primary_reading", true};
}

} // namespace

TEST(SetFile, Predicates)
{
    struct Case {
        const char* name;
        SetFile file;
        bool pdf, deck, studySource, noStudyContent, failedOrErrata;
    };
    // Applies the change after the defaults are set, so a case spells out only the fields that
    // matter to it.
    auto make = [](QString name, auto change) {
        SetFile f = file(std::move(name));
        change(f);
        return f;
    };
    const auto none = [](SetFile&) {};
    // An .apkg ending makes a deck and keeps a file from being a PDF even when its kind says so.
    // Errata and highlight selections are not study sources, but only errata counts as "failed or
    // errata". A failed file remains a study source.
    const Case cases[] = {
        {"upper-case .PDF", make("SCAN.PDF", none), true, false, true, false, false},
        {"pdf by mime type", make("scan", [](SetFile& f) { f.mimeType = "application/pdf"; }), true, false, true, false,
         false},
        {"content type in capitals", make("scan", [](SetFile& f) { f.contentType = "Application/PDF"; }), false, false,
         true, false, false},
        {"upper-case .APKG", make("DECK.APKG", [](SetFile& f) { f.kind = "pdf"; }), false, true, true, false, false},
        {"kind Deck in capitals", make("deck", [](SetFile& f) { f.kind = "Deck"; }), false, false, true, false, false},
        {"kind deck", make("deck", [](SetFile& f) { f.kind = "deck"; }), false, true, true, false, false},
        {"errata", make("e.pdf", [](SetFile& f) { f.sourceKind = "errata"; }), true, false, false, false, true},
        {"Errata in capitals", make("e.pdf", [](SetFile& f) { f.sourceKind = "Errata"; }), true, false, true, false,
         false},
        {"highlight selection", make("h.pdf", [](SetFile& f) { f.sourceKind = "highlight_selection"; }), true, false,
         false, false, false},
        {"failed without content",
         make("x.pdf",
              [](SetFile& f) {
                  // No study content needs both the failed state and this reason. The next two
                  // cases each take one of them away.
                  f.ingestState = SetFileIngestState::failed;
                  f.ingestFailureReason = "coverage_empty_after_filtering";
              }),
         true, false, true, true, true},
        {"failed for another reason",
         make("x.pdf",
              [](SetFile& f) {
                  f.ingestState = SetFileIngestState::failed;
                  f.ingestFailureReason = "ocr_failed";
              }),
         true, false, true, false, true},
        {"ready with the reason",
         make("x.pdf",
              [](SetFile& f) {
                  f.ingestState = SetFileIngestState::ready;
                  f.ingestFailureReason = "coverage_empty_after_filtering";
              }),
         true, false, true, false, false},
    };
    // All five predicates are checked for every case, so a change to one that disturbs another
    // shows up here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.file.isPdf(), c.pdf);
        EXPECT_EQ(c.file.isDeck(), c.deck);
        EXPECT_EQ(c.file.isStudySource(), c.studySource);
        EXPECT_EQ(c.file.hasNoStudyContent(), c.noStudyContent);
        EXPECT_EQ(c.file.isFailedOrErrata(), c.failedOrErrata);
    }

    SetFile f = file();
    // A file that has no state yet has not failed.
    EXPECT_TRUE(f.hasNotFailedIngest());
    EXPECT_FALSE(f.skipsQuickQuiz());
    EXPECT_FALSE(f.isExcludedFromPlan());
    f.ingestState = SetFileIngestState::failed;
    f.quickQuiz = "none";
    f.plannerParticipation = "excluded";
    EXPECT_FALSE(f.hasNotFailedIngest());
    EXPECT_TRUE(f.skipsQuickQuiz());
    EXPECT_TRUE(f.isExcludedFromPlan());
}

TEST(SetFile, AllStudySourcesFailed)
{
    using S = SetFileIngestState;
    // Errata and highlights are left out before the states are looked at, so a ready errata cannot
    // hide a failed PDF. With only such files nothing is left to contradict the claim and the
    // answer is true, while an empty list gives false. A missing or processing state is enough for
    // false.
    struct Case {
        const char* name;
        QList<SetFile> files;
        bool result;
    } cases[] = {
        {"empty", {}, false},
        {"ready errata and failed pdf", {withState(S::ready, "errata"), withState(S::failed)}, true},
        {"only secondary sources", {withState(S::ready, "errata"), withState(S::ready, "highlight_selection")}, true},
        {"a source without state", {withState(S::failed), withState(std::nullopt)}, false},
        {"a processing source", {withState(S::failed), withState(S::processing)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetFile::allStudySourcesFailed(c.files), c.result);
    }
}

TEST(SetFile, ExcludedStudyFileCount)
{
    SetFile scheduledOut = file("a.pdf");
    SetFile participationOut = file("b.pdf");
    // Excluded by its own field; the file above is excluded by its schedule entry instead.
    participationOut.plannerParticipation = "excluded";
    SetFile takingPart = file("c.pdf");
    SetFile failed = withState(SetFileIngestState::failed);
    // The files made by withState would otherwise all have the same id.
    failed.id = "failed";
    SetFile errata = withState(std::nullopt, "errata");
    errata.id = "errata";
    SetFile highlight = withState(std::nullopt, "highlight_selection");
    highlight.id = "highlight";

    // Keyed by file id. Files without an entry are judged by their own participation.
    const QMap<QString, SetFileSchedule> schedules{{scheduledOut.id, eligible(false)}};
    // One file is out by its schedule, the other by its own field, and both count.
    EXPECT_EQ(SetFile::excludedStudyFileCount({scheduledOut, participationOut}, schedules), 2);
    // The count is all or nothing: as soon as one study file takes part, the result is 0 and not
    // 2.
    EXPECT_EQ(SetFile::excludedStudyFileCount({scheduledOut, participationOut, takingPart}, schedules), 0);
    // Failed files, errata and highlights are neither counted nor seen as taking part, so the
    // result stays 2.
    EXPECT_EQ(SetFile::excludedStudyFileCount({failed, scheduledOut, errata, participationOut, highlight}, schedules), 2);
    // With no usable study file there is nothing to report as excluded.
    EXPECT_EQ(SetFile::excludedStudyFileCount({failed, errata, highlight}, schedules), 0);
    EXPECT_EQ(SetFile::excludedStudyFileCount({}, schedules), 0);
    // An empty map falls back to the files' own participation.
    EXPECT_EQ(SetFile::excludedStudyFileCount({scheduledOut, participationOut}, {}), 0);
    // Without a schedule the file's own "excluded" is what counts.
    EXPECT_EQ(SetFile::excludedStudyFileCount({participationOut}, {}), 1);
    // A schedule entry decides over the file's own participation.
    EXPECT_EQ(SetFile::excludedStudyFileCount({participationOut}, {{participationOut.id, eligible(true)}}), 0);
}

TEST(SetFile, Json)
{
    const SetFile minimal = SetFile::fromJson(QJsonObject{{"id", "h1"}, {"fileName", "a.pdf"}});
    SetFile expected;
    expected.id = "h1";
    expected.fileName = "a.pdf";
    EXPECT_EQ(minimal, expected);
    // Only the two required fields are written; a file with nothing else set encodes to nothing
    // else.
    EXPECT_EQ(json::toCompactJson(minimal.toJson()), R"({"fileName":"a.pdf","id":"h1"})");

    EXPECT_THROW(SetFile::fromJson(QJsonObject{{"id", "h1"}}), DecodingError);
    try {
        // State names are case-sensitive. An unknown one is an error that names its key, not a
        // missing state.
        SetFile::fromJson(QJsonObject{{"id", "h1"}, {"fileName", "a"}, {"ingestState", "Ready"}});
        FAIL() << "decoded an unknown ingest state";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(e.codingPath(), "ingestState");
    }
    // Numeric strings are not converted here, unlike the pages of a section row.
    EXPECT_THROW(SetFile::fromJson(QJsonObject{{"id", "h1"}, {"fileName", "a"}, {"pageCount", "12"}}), DecodingError);

    // Mixes plain fields, enums, nested objects and a null, so the round trip below covers each
    // kind.
    const QJsonObject full{{"id", "h2"},
                           {"fileName", "b.pdf"},
                           {"uploadDate", "2024-03-09T10:15:30Z"},
                           {"pageCount", 12},
                           {"ingestState", "failed"},
                           {"analysisState", "pending"},
                           {"isQuestionBank", true},
                           {"questionBank", QJsonObject{{"answerKey", "none"}, {"mode", "verbatim"}}},
                           {"firstLook", QJsonObject{{"pageCount", 12}, {"book", QJsonObject{{"contentStart", 2}}}}},
                           {"plannerParticipation", "excluded"},
                           {"storagePath", QJsonValue::Null}};
    const SetFile decoded = SetFile::fromJson(full);
    EXPECT_EQ(decoded.questionBank->mode, SetFileQuestionBank::Mode::verbatim);
    // Read through a method that reaches into the nested book object.
    EXPECT_EQ(decoded.firstLook->contentStartPageIndex(), 2);
    EXPECT_FALSE(decoded.storagePath);
    EXPECT_EQ(SetFile::fromJson(decoded.toJson()), decoded);
    // The null was read as missing, so it does not come back on encoding.
    EXPECT_FALSE(decoded.toJson().toObject().contains("storagePath"));
}

TEST(SetFileIngestStatus, PresentedStatus)
{
    using S = SetFileIngestState;
    using T = SetFileIngestStatusTone;
    // Shown when a failed file has no usable error text of its own.
    const QString cannotRead = "We could not read this file. Re-upload it or contact support.";
    const QString noContent = "We found no study content in this file, so it is left out of your plan.";
    // The four optionals are copied into a file, and reading is passed to ingestStatus as its
    // argument.
    struct Case {
        const char* name;
        std::optional<S> state;
        std::optional<SetFileAnalysisState> analysis;
        std::optional<QString> error;
        std::optional<QString> reason;
        bool reading;
        std::optional<SetFileIngestStatus> status;
    };
    const SetFileIngestStatus processing{S::processing, "Processing\u2026", T::processing, std::nullopt, std::nullopt};
    // Marks appear only beside the ready status, when analysis is pending or failed. Finished
    // analysis adds none.
    const SetFileAnalysisMark analyzing{SetFileAnalysisMarkKind::analyzing, "Analyzing",
                                        "Ready to read and chat. Mastery analysis is still running in the background."};
    const SetFileAnalysisMark analysisFailed{SetFileAnalysisMarkKind::failed, "Analysis failed",
                                             "The file is ready to read and chat. Mastery analysis failed, so this "
                                             "file is missing from mastery tracking."};
    // Failure is decided first, so reading turns a ready or missing state into processing but
    // leaves a failed one alone. Among failures, the no-content reason beats the error text:
    // "boom" is not shown and the label is Skipped. Otherwise the trimmed error is shown, and a
    // blank or missing one gives way to the fixed message. No state and no reading gives no
    // status.
    const Case cases[] = {
        {"processing", S::processing, std::nullopt, std::nullopt, std::nullopt, false, processing},
        {"ready, analysis done", S::ready, SetFileAnalysisState::done, std::nullopt, std::nullopt, false,
         SetFileIngestStatus{S::ready, "Ready", T::ready, std::nullopt, std::nullopt}},
        {"ready, analysis pending", S::ready, SetFileAnalysisState::pending, std::nullopt, std::nullopt, false,
         SetFileIngestStatus{S::ready, "Ready", T::ready, analyzing, std::nullopt}},
        {"ready, analysis failed", S::ready, SetFileAnalysisState::failed, std::nullopt, std::nullopt, false,
         SetFileIngestStatus{S::ready, "Ready", T::ready, analysisFailed, std::nullopt}},
        {"ready while reading", S::ready, std::nullopt, std::nullopt, std::nullopt, true, processing},
        {"no state while reading", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, processing},
        {"no state", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
        {"no study content, reading, with error", S::failed, SetFileAnalysisState::pending, QStringLiteral("boom"),
         QStringLiteral("coverage_empty_after_filtering"), true,
         SetFileIngestStatus{S::failed, "Skipped", T::skipped, std::nullopt, noContent}},
        {"blank error", S::failed, SetFileAnalysisState::failed, QStringLiteral(" \n\t "), std::nullopt, false,
         SetFileIngestStatus{S::failed, "Needs attention", T::attention, std::nullopt, cannotRead}},
        {"no error", S::failed, std::nullopt, std::nullopt, QStringLiteral("other"), false,
         SetFileIngestStatus{S::failed, "Needs attention", T::attention, std::nullopt, cannotRead}},
        {"error trimmed", S::failed, std::nullopt, QStringLiteral("  Password protected.\n"), std::nullopt, true,
         SetFileIngestStatus{S::failed, "Needs attention", T::attention, std::nullopt, QStringLiteral("Password protected.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a new file each time, so no field leaks from one case into the next.
        SetFile f = file();
        f.ingestState = c.state;
        f.analysisState = c.analysis;
        f.ingestError = c.error;
        f.ingestFailureReason = c.reason;
        EXPECT_EQ(f.ingestStatus(c.reading), c.status);
    }
    EXPECT_TRUE(SetFileIngestStatus::processing().isProcessing());
    // Equal addresses show that one shared object is returned by reference, not a new one per
    // call.
    EXPECT_EQ(&SetFileIngestStatus::processing(), &SetFileIngestStatus::processing());
    EXPECT_EQ(SetFile::skippedStatusLabel(), "Skipped");

    // Includes a mark so that the nested object takes part in the round trip.
    const SetFileIngestStatus withMark{S::ready, "Ready", T::ready, analyzing, std::nullopt};
    EXPECT_EQ(SetFileIngestStatus::fromJson(withMark.toJson()), withMark);
    // The tone is matched exactly, so the capitalised label text is not a valid tone.
    EXPECT_THROW(SetFileIngestStatus::fromJson(QJsonObject{{"indexState", "ready"}, {"label", "x"}, {"tone", "Ready"}}),
                 DecodingError);
}

TEST(SetFileIngestSummary, CountsByState)
{
    using S = SetFileIngestState;
    // An empty list gives zeros, not an error.
    EXPECT_EQ(SetFileIngestSummary::summarize({}), (SetFileIngestSummary{0, 0, 0, 0}));
    const auto summary = SetFileIngestSummary::summarize(
        {withState(S::processing), withState(S::failed), withState(std::nullopt), withState(std::nullopt)});
    // The list has one processing file, one failed file and two without a state. The last three
    // numbers, 2 + 1 + 1, add up to the 4 files, so those without a state are counted and not
    // dropped.
    EXPECT_EQ(summary, (SetFileIngestSummary{4, 2, 1, 1}));
    EXPECT_EQ(SetFileIngestSummary::fromJson(summary.toJson()), summary);
}
