// Curriculum matches worth offering, the plan preview's three states and its left-out pages, the
// lenient upload identity and the picked material file as the draft and the upload session store it.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Onboarding/OnboardingCurriculum.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// The id doubles as the display name, so a case can name a curriculum with one letter. The default
// source earns no exemption, so such a match stands or falls by its confidence; a case about
// aliases has to pass "alias-exact" itself.
OnboardingCurriculumMatch match(const QString& id, double confidence, const QString& source = "fuzzy")
{
    OnboardingCurriculumMatch made;
    made.curriculum.id = id;
    made.curriculum.displayName = id;
    made.confidence = confidence;
    made.source = source;
    return made;
}

// Keeps the order of viableMatches() and carries the confidence next to the id. With two matches
// for curriculum "a" at 0.95 and 0.8, the id alone would not show which of them was kept.
QList<std::pair<QString, double>> offered(const OnboardingCurriculumResolution& resolution)
{
    QList<std::pair<QString, double>> result;
    for (const OnboardingCurriculumMatch& m : resolution.viableMatches())
        result.append({m.curriculum.id, m.confidence});
    return result;
}

// One file whose parts p1 and p3 are included and p2, p4 and p5 are left out. p4 (30 to 39) and p5
// (40 to 49) touch, which lets the range test show that neighbours are not merged. The optional
// capMinutes and finishDate are absent, and other cases derive their input from this text with
// withKeys and withoutKey, so a change here reaches them too.
const QByteArray readyPreview =
    R"({"status":"ready","examDate":"2026-06-01","reviewDate":"2026-05-20","minutesPerDay":45,"fits":false,)"
    R"("finishesAfterExam":true,"overMinutes":30,"keptMinutes":300,"totalMinutes":420,"files":[{"fileHash":"h1",)"
    R"("fileName":"a.pdf","parts":[{"id":"p1","title":"1","pageStart":1,"pageEnd":9,"minutes":60,"included":true},)"
    R"({"id":"p2","title":"2","pageStart":10,"pageEnd":19,"minutes":60,"included":false},)"
    R"({"id":"p3","title":"3","pageStart":20,"pageEnd":29,"minutes":60,"included":true},)"
    R"({"id":"p4","title":"4","pageStart":30,"pageEnd":39,"minutes":60,"included":false},)"
    R"({"id":"p5","title":"5","pageStart":40,"pageEnd":49,"minutes":60,"included":false}]}]})";

// Folds the three states and a decoding failure into one string that a table can compare. Parsing
// happens inside the try block as well, so a DecodingError from either step ends up as "fails at"
// plus its path.
QString previewState(const QByteArray& json)
{
    try {
        const OnboardingPlanPreview preview = OnboardingPlanPreview::fromJson(json::parseOrThrow(json));
        if (const auto* ready = preview.ready())
            return QStringLiteral("ready, %1 files").arg(ready->files.size());
        if (const auto delay = preview.pendingRetryAfterMs())
            return QStringLiteral("pending %1").arg(*delay);
        // Reached when the preview is neither ready nor pending, so this state is found by
        // elimination.
        return QStringLiteral("unavailable");
    } catch (const DecodingError& e) {
        return "fails at " + e.codingPath();
    }
}

// Keys are in alphabetical order and the id is in upper case, the form the type writes, so the
// same text serves as input and as expected output. A byteCount of 0 is a valid size.
const QByteArray pickedFile =
    R"({"byteCount":0,"fileName":"Notes.pdf","id":"0F8E5C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","localURL":"file:///tmp/Notes.pdf"})";

} // namespace

TEST(OnboardingCurriculum, DecodesStrictly)
{
    const QByteArray curriculum = R"({"aliases":[],"displayName":"A-level Biology","examYear":2026,"id":"c1","level":"n/a"})";
    const QByteArray resolution =
        R"({"autoMatch":{"confidence":0.9,"curriculum":)" + curriculum + R"(,"source":"alias-exact"},"candidates":[]})";
    // Each pair holds the input and then either the JSON written back or "fails at" with the path
    // of the bad value. A null autoMatch reads as absent and is dropped on writing, whereas
    // candidates must be present even when empty. Paths carry the list index, as in
    // candidates[0].confidence.
    expectRoundTrips<OnboardingCurriculumResolution>({
        {resolution, resolution},
        {R"({"autoMatch":null,"candidates":[]})", R"({"candidates":[]})"},
        {R"({"autoMatch":null})", "fails at candidates"},
        {R"({"candidates":[{"confidence":"high","curriculum":)" + curriculum + R"(,"source":"s"}]})",
         "fails at candidates[0].confidence"},
    });
    // An alias list must be there even if it is empty, and a fractional year is refused rather
    // than rounded.
    expectRoundTrips<OnboardingCurriculum>({
        {withoutKey(curriculum, "aliases"), "fails at aliases"},
        {withKeys(curriculum, R"("examYear":2026.5)"), "fails at examYear"},
    });
}

// The confidence limit of 0.7 is inclusive, and the source "alias-exact" gets a match past it at
// any confidence. Filtering comes before removing duplicates: "a" at 0.3 is rejected and so does
// not claim the id, which leaves the later alias match for "a" at 0.2 to be offered. NaN compares
// false with any limit, so it must count as below.
TEST(OnboardingCurriculum, ViableMatchesOfferEachCurriculumOnce)
{
    struct Case {
        const char* name;
        // Filled in aggregate order, the automatic match first and the candidate list second.
        OnboardingCurriculumResolution resolution;
        QList<std::pair<QString, double>> offered;
    } cases[] = {
        {"0.7 is enough, 0.69 is not", {std::nullopt, {match("a", 0.7), match("b", 0.69)}}, {{"a", 0.7}}},
        {"an exact alias at any confidence", {std::nullopt, {match("a", 0.1, "alias-exact")}}, {{"a", 0.1}}},
        {"the alias source is matched exactly", {std::nullopt, {match("a", 0.1, "Alias-Exact")}}, {}},
        {"the automatic match goes first", {match("a", 0.95), {match("a", 0.8), match("b", 0.8)}}, {{"a", 0.95}, {"b", 0.8}}},
        {"a weak automatic match is not offered", {match("a", 0.2), {}}, {}},
        {"a weak earlier candidate does not block a later one",
         {std::nullopt, {match("a", 0.3), match("a", 0.2, "alias-exact")}},
         {{"a", 0.2}}},
        {"not a number is below", {std::nullopt, {match("a", std::numeric_limits<double>::quiet_NaN())}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offered(c.resolution), c.offered);
    }
}

// A missing status is an error, but an unknown one, including "Ready" in the wrong case, reads as
// unavailable. That state ignores the remaining keys, so "files":7 does no harm there. Pending
// needs a whole number of milliseconds, and ready is strict down to the title of each part.
TEST(OnboardingPlanPreview, ReadsItsThreeStates)
{
    struct Case {
        QByteArray json;
        QString state;
    } cases[] = {
        {R"({"status":"pending","retryAfterMs":1500})", "pending 1500"},
        {R"({"status":"pending"})", "fails at retryAfterMs"},
        {R"({"status":"pending","retryAfterMs":1.5})", "fails at retryAfterMs"},
        {R"({"status":"unavailable","files":7})", "unavailable"},
        {R"({"status":"rebuilding"})", "unavailable"},
        {R"({"status":"Ready"})", "unavailable"},
        {R"({"files":[]})", "fails at status"},
        {readyPreview, "ready, 1 files"},
        {withKeys(readyPreview, R"("capMinutes":null,"finishDate":null,"files":[])"), "ready, 0 files"},
        {withoutKey(readyPreview, "overMinutes"), "fails at overMinutes"},
        {withKeys(readyPreview, R"("files":[{"fileHash":"h","fileName":"f","parts":[{"id":"p"}]}])"),
         "fails at files[0].parts[0].title"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewState(c.json), c.state) << c.json.toStdString();
}

TEST(OnboardingPlanPreview, LeftOutPartsBecomeRangesInOrder)
{
    const OnboardingPlanPreview preview = OnboardingPlanPreview::fromJson(json::parseOrThrow(readyPreview));
    // Five parts give three ranges, one for each part left out, in file order. 30 to 39 and 40 to
    // 49 stay two entries although they adjoin.
    const QList<OnboardingPageRange> expected{{"h1", 10, 19}, {"h1", 30, 39}, {"h1", 40, 49}};
    EXPECT_EQ(preview.ready()->excludedPageRanges(), expected);
    EXPECT_EQ(preview.ready()->capMinutes, std::nullopt);

    // Works on a copy so that the original stays available for comparison. Flipping one flag deep
    // inside the nested lists must show in both equality and the hash.
    OnboardingPlanPreview changed = preview;
    std::get<OnboardingPlanPreview::Ready>(changed.state).files[0].parts[0].included = false;
    EXPECT_NE(changed, preview);
    EXPECT_NE(qHash(changed), qHash(preview));
    // A pending state with a delay of 0 is still distinct from a default-constructed preview.
    EXPECT_NE((OnboardingPlanPreview{OnboardingPlanPreview::Pending{0}}), OnboardingPlanPreview{});

    expectRoundTrips<OnboardingPageRange>({
        {R"({"end":4,"fileHash":"f","start":1})", R"({"end":4,"fileHash":"f","start":1})"},
        {R"({"fileHash":"f","start":1})", "fails at end"},
    });
}

// The files list itself is strict, so a missing, null or non-array value fails. Its entries are
// lenient: a bad one is dropped and its neighbours keep their order.
TEST(UploadIdentity, DropsUnreadableEntries)
{
    const QByteArray good = R"({"fileHash":"a","state":"ready"})";
    const QByteArray item =
        R"({"courseName":"","deadlines":[],"events":[],"fileName":"s.pdf","recommendedTextbooks":[],"status":"ok",)"
        R"("suggestedSubjectName":"Bio","uploadOcrArtifacts":[],"warnings":[]})";
    // In the mixed list, the entry without a hash and the number 42 disappear, and a null result
    // is kept as no result. An unknown state string such as "queued" turns into "unavailable", but
    // a state of the wrong type, 3, costs the whole entry. So does an incomplete result, as with
    // file "b" in the last case.
    expectRoundTrips<UploadIdentity>({
        {R"({"files":[]})", R"({"files":[]})"},
        {"{}", "fails at files"},
        {R"({"files":null})", "fails at files"},
        {R"({"files":{}})", "fails at files"},
        {R"({"files":[)" + good + R"(,{"state":"ready"},42,{"fileHash":"b","state":"pending","result":null}]})",
         R"({"files":[{"fileHash":"a","state":"ready"},{"fileHash":"b","state":"pending"}]})"},
        {R"({"files":[{"fileHash":"a","state":"queued"},{"fileHash":"b","state":3}]})",
         R"({"files":[{"fileHash":"a","state":"unavailable"}]})"},
        {R"({"files":[{"fileHash":"a","state":"ready","result":)" + item + R"(},{"fileHash":"b","state":"ready",)"
         R"("result":{"status":"ok"}}]})",
         R"({"files":[{"fileHash":"a","result":)" + item + R"(,"state":"ready"}]})"},
    });
    // The fallback to "unavailable" belongs to decoding; the plain lookup still reports an unknown
    // name as no value.
    EXPECT_EQ(fromRaw<UploadIdentity::State>(u"queued"), std::nullopt);
}

TEST(OnboardingMaterialFile, StoredFormReadsBackUnchanged)
{
    // Adds the optional keys to the base file. outputsDismissed is false on purpose, as a false
    // flag has to be written back and not dropped like a null.
    const QByteArray everything = withKeys(
        pickedFile, R"("examName":"Finals","extractedSubject":"Bio","fileHash":"h","membershipConfirmed":true,)"
                    R"("outputsDismissed":false,"requestId":"r1")");
    // An id in lower case is accepted and comes back in upper case. The form in braces is refused,
    // although QUuid itself can parse it, and so is an empty localURL.
    expectRoundTrips<OnboardingMaterialFile>({
        {pickedFile, pickedFile},
        {everything, everything},
        {withKeys(pickedFile, R"("fileHash":null)"), pickedFile},
        {withKeys(pickedFile, R"("id":"0f8e5c2a-1b3d-4e5f-8a9b-0c1d2e3f4a5b")"), pickedFile},
        {withKeys(pickedFile, R"("id":"{0F8E5C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B}")"), "fails at id"},
        {withKeys(pickedFile, R"("id":"not-a-uuid")"), "fails at id"},
        {withKeys(pickedFile, R"("localURL":"")"), "fails at localURL"},
        {withKeys(pickedFile, R"("byteCount":2.5)"), "fails at byteCount"},
        {withoutKey(pickedFile, "byteCount"), "fails at byteCount"},
        {withKeys(pickedFile, R"("outputsDismissed":"no")"), "fails at outputsDismissed"},
    });
    const auto read = [](const QByteArray& json) { return json::decodeBytes<OnboardingMaterialFile>(json); };
    // An explicit false and an absent flag are different values, so code that compares stored
    // files must not treat them alike.
    EXPECT_NE(read(withKeys(pickedFile, R"("outputsDismissed":false)")), read(pickedFile));
    OnboardingMaterialFile other = read(pickedFile);
    // The id is the one field changed, so the two checks below prove that it takes part in both
    // equality and the hash.
    other.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    EXPECT_NE(other, read(pickedFile));
    EXPECT_NE(qHash(other), qHash(read(pickedFile)));
}
