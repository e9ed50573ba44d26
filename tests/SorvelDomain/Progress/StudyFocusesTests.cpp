/*
 * Covers the lenient reading of study focuses, the page and file rules of members and sources, and
 * the JSON sent when the list is saved. Reading tolerates bad fields and bad list elements but
 * fails on a reply that is not an object. Focuses that were read become inputs through asInput,
 * and a write bundles those inputs with the digest of the list they came from. Tables of input and
 * expected text carry most of the cases, with two helpers turning results into comparable strings.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Progress/StudyFocuses.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace study_focuses_tests {

namespace {

// What a read holds, in one line: focus ids, digest, availability and source ids.
QString summary(const QByteArray& json)
{
    // Parsing and reading share the try block, so a DecodingError from either step becomes the
    // word "fails". Another exception type would escape and fail the test.
    try {
        const StudyFocuses read = StudyFocuses::fromJson(json::parseOrThrow(json));
        QStringList focuses, sources;
        for (const StudyFocus& focus : read.focuses)
            focuses.append(focus.id);
        for (const StudyFocusSource& source : read.sources)
            sources.append(source.id + (source.fileHash ? QStringLiteral("#") + *source.fileHash : QString()));
        // The arg call with several strings replaces the placeholders in one pass, so a percent
        // sign inside an id is not expanded again. A missing digest shows as "-", and a source
        // without a file hash shows its id with no "#" part.
        return QStringLiteral("focuses=[%1] digest=%2 available=%3 sources=[%4]")
            .arg(focuses.join(','), read.digest.value_or("-"), read.available ? "yes" : "no", sources.join(','));
    } catch (const DecodingError&) {
        return QStringLiteral("fails");
    }
}

QByteArray written(const QJsonValue& value)
{
    return json::toCompactJson(value);
}

} // namespace

TEST(StudyFocuses, ReadsTheStructuredAndTheFlatReply)
{
    // Availability in the structured shape follows the presence of keys, not their values. A null
    // structure alone is unavailable, but adding focusesDigest, even as null or 7, makes it
    // available, and so does a null focuses key inside the structure. Sources can be listed while
    // focuses are unavailable. The file hash may arrive as uploadedFileHash or fileHash, and an
    // unreadable role does not drop its source.
    const struct {
        QByteArray json;
        const char* expected;
    } cases[] = {
        {"{}", "focuses=[] digest=- available=yes sources=[]"},
        {R"({"focuses":[{"id":"a"}],"focusesDigest":"d1"})", "focuses=[a] digest=d1 available=yes sources=[]"},
        {R"({"structure":null})", "focuses=[] digest=- available=no sources=[]"},
        {R"({"structure":null,"focusesDigest":null})", "focuses=[] digest=- available=yes sources=[]"},
        {R"({"structure":"x","focusesDigest":7})", "focuses=[] digest=- available=yes sources=[]"},
        {R"({"structure":{"expectedSources":[]}})", "focuses=[] digest=- available=no sources=[]"},
        {R"({"structure":{"expectedSources":[],"focuses":null}})", "focuses=[] digest=- available=yes sources=[]"},
        // Only the structure's focuses count in the structured shape.
        {R"({"structure":{"focuses":[{"id":"a"}]},"focuses":[{"id":"b"}]})",
         "focuses=[a] digest=- available=yes sources=[]"},
        // Bad elements drop out, their neighbours stay in order.
        {R"({"focuses":[{"id":"a"},{"title":"no id"},null,{"id":"c"}]})",
         "focuses=[a,c] digest=- available=yes sources=[]"},
        {R"({"structure":{"expectedSources":[{"id":"s1","uploadedFileHash":"h1"},{"id":2},)"
         R"({"id":"s3","fileHash":"h3","role":7}]}})",
         "focuses=[] digest=- available=no sources=[s1#h1,s3]"},
        {R"({"focuses":"x"})", "focuses=[] digest=- available=yes sources=[]"},
        {"[]", "fails"},
        {"null", "fails"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.json), c.expected) << c.json.constData();
}

TEST(StudyFocuses, AFocusReadsFieldByFieldWithDefaults)
{
    // Unreadable fields fall back one by one: title 3 becomes empty, origin "import" becomes
    // unknown, and members "x" becomes an empty list. Page bounds accept numeric text and round
    // halves away from zero, so 12.5 gives 13 and -2.5 gives -3. A bound of "abc" or 1e300 is
    // dropped while its member stays, but a member without a sourceId is dropped whole.
    const struct {
        QByteArray json;
        QByteArray written;
    } cases[] = {
        {R"({"id":"f","title":3,"order":"BOOK","origin":"import","members":"x","createdAt":null})",
         R"({"createdAt":"","id":"f","members":[],"order":"book","origin":"unknown","title":""})"},
        {R"({"id":"f","title":"T","finishBy":"2026-02-01","order":"listed","origin":"onboarding","createdAt":"c",)"
         R"("members":[{"sourceId":"s","start":"12","end":12.5},{"start":1},)"
         R"({"sourceId":"t","start":-2.5,"end":"abc"},{"sourceId":"u","start":1e300,"end":null}]})",
         R"({"createdAt":"c","finishBy":"2026-02-01","id":"f","members":[{"end":13,"sourceId":"s","start":12},)"
         R"({"sourceId":"t","start":-3},{"sourceId":"u"}],"order":"listed","origin":"onboarding","title":"T"})"},
        {R"({"id":"f","origin":"user"})", R"({"createdAt":"","id":"f","members":[],"order":"book","origin":"user","title":""})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(StudyFocus::fromJson(json::parseOrThrow(c.json)).toJson()), c.written) << c.json.constData();
}

TEST(StudyFocuses, MembersCoverTheirPagesAndSourcesKnowTheirFiles)
{
    // Both ends of a range are included: 5 to 9 covers 5 and 9 but not 4 or 10. A missing bound
    // leaves that side open, so a member with end 3 and no start covers even page -4.
    const StudyFocusMember range{"s1", 5, 9};
    const StudyFocusMember upTo{"s1", std::nullopt, 3};
    const StudyFocusMember whole{"s1", std::nullopt, std::nullopt};
    const struct {
        // A reference, so the members above must outlive this table.
        const StudyFocusMember& member;
        const char* source;
        qint64 page;
        bool covers;
    } pages[] = {
        {range, "s1", 5, true},   {range, "s1", 9, true},  {range, "s1", 4, false}, {range, "s1", 10, false},
        {range, "s2", 7, false},  {upTo, "s1", -4, true},  {upTo, "s1", 4, false},  {whole, "s1", 999, true},
    };
    for (const auto& c : pages)
        EXPECT_EQ(c.member.covers(c.source, c.page), c.covers) << c.source << " " << c.page;

    // A hash of nothing but whitespace counts as no file. Study material needs a file and a role
    // other than library, course_context or excluded. The role is compared by case, so "Library"
    // still counts as study material, as does an empty role.
    const struct {
        std::optional<QString> hash;
        std::optional<QString> role;
        bool hasFile;
        bool studyMaterial;
    } sources[] = {
        {std::nullopt, std::nullopt, false, false},
        {"", std::nullopt, false, false},
        {" \t ", std::nullopt, false, false},
        {" h ", std::nullopt, true, true},
        {"h", "", true, true},
        {"h", "Library", true, true},
        {"h", "library", true, false},
        {"h", "course_context", true, false},
        {"h", "excluded", true, false},
        {std::nullopt, "study", false, false},
    };
    for (const auto& c : sources) {
        const StudyFocusSource source{"s", c.hash, std::nullopt, c.role};
        EXPECT_EQ(source.hasFile(), c.hasFile) << c.hash.value_or("<none>").toStdString();
        EXPECT_EQ(source.isStudyMaterial(), c.studyMaterial) << c.role.value_or("<none>").toStdString();
    }
}

TEST(StudyFocuses, WritesSendTheWholeListWithTheDigestTheyStartedFrom)
{
    const StudyFocusMember wholeFile{"s1", std::nullopt, std::nullopt};
    const StudyFocusInput fresh{.title = "T", .members = {wholeFile}};
    // Carries an origin and a creation time on purpose: asInput leaves both out, as the expected
    // JSON of the last row shows.
    const StudyFocus read{.id = "f1",
                          .title = "Read",
                          .finishBy = "2026-03-01",
                          .order = StudyFocusOrder::listed,
                          .members = {{"s2", 1, 4}},
                          .origin = StudyFocusOrigin::onboarding,
                          .createdAt = "c"};
    // An absent digest and an empty one both leave expectedFocusesDigest out of the request. The
    // focuses key is written even for an empty list, so clearing the list is distinct from not
    // mentioning it.
    const struct {
        StudyFocusesWrite write;
        QByteArray json;
    } cases[] = {
        {{{}, "d1"}, R"({"expectedFocusesDigest":"d1","focuses":[]})"},
        {{{}, ""}, R"({"focuses":[]})"},
        {{{}, std::nullopt}, R"({"focuses":[]})"},
        // A new focus has no id and clears its finish-by day with null.
        {{{fresh}, std::nullopt}, R"({"focuses":[{"finishBy":null,"members":[{"sourceId":"s1"}],"order":"book","title":"T"}]})"},
        {{{read.asInput()}, "d2"},
         R"({"expectedFocusesDigest":"d2","focuses":[{"finishBy":"2026-03-01","id":"f1","members":[{"end":4,)"
         R"("sourceId":"s2","start":1}],"order":"listed","title":"Read"}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.write.toJson()), c.json);
    // A read focus without a finish-by day leaves the key out, unlike an input, which writes null
    // for it.
    EXPECT_EQ(written(StudyFocus{.id = "f"}.toJson()),
              R"({"createdAt":"","id":"f","members":[],"order":"book","origin":"unknown","title":""})");
}

TEST(StudyFocuses, SaveErrorsCompareByCaseAndPayload)
{
    // An empty list says the changed list is known and holds nothing, whereas no list says it was
    // not given. The two must not compare equal.
    const auto changedEmpty = StudyFocusesSaveError::changed(QList<StudyFocus>{}, std::nullopt);
    const auto changedNone = StudyFocusesSaveError::changed(std::nullopt, std::nullopt);
    EXPECT_NE(changedEmpty, changedNone);
    EXPECT_EQ(changedEmpty, StudyFocusesSaveError::changed(QList<StudyFocus>{}, std::nullopt));
    EXPECT_EQ(qHash(changedEmpty), qHash(StudyFocusesSaveError::changed(QList<StudyFocus>{}, std::nullopt)));
    EXPECT_NE(StudyFocusesSaveError::rejected({"a", "b"}), StudyFocusesSaveError::rejected({"b", "a"}));
    // Neither side carries a payload here, so the case alone has to tell them apart.
    EXPECT_NE(StudyFocusesSaveError::unavailable(), changedNone);
}

}  // namespace study_focuses_tests
