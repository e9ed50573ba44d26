/*
 * Checks how card HTML gets its signed media URLs, from finding the src values through resolving
 * them to storage paths to inserting the escaped result, and how data-section blocks are cut out
 * of a card. The fixture stores manifests for subject s1 of user u1 and uses a test signing server
 * whose recorded requests the tests count. service() builds a new service over the fixture's
 * current signer and manifests cache, so what one call signs or loads is still there for the next
 * call in that test. The static rules and the section cutter are tested without the fixture.
 */
#include "SorvelData/Caches/AssetHydrationService.h"
#include "SorvelData/DocumentStores/DataSectionHTML.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "StoreTestSupport.h"
#include "../Caches/SigningServer.h"

#include <QXmlStreamReader>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const QString H = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// Safe to build from H because globals of one source file are initialised in the order they are
// written.
const QString HUpper = H.toUpper();

// Signs every path as "https://cdn.test/<path>?sig=1&x='q'", so the URLs hold an ampersand and quotes.
QString signedUrl(const QString& path) { return QStringLiteral("https://cdn.test/") + path + QStringLiteral("?sig=1&x='q'"); }

// GoogleTest builds a new fixture object for each test, so signed URLs, loaded manifests and
// request counts do not carry over from one test to the next.
class AssetHydrationServiceTest : public DocumentStoreTest {
protected:
    AssetHydrationServiceTest()
    {
        // Runs when the server handles a path, not here, so a path that a test adds to
        // unsignedPaths later still counts. A nullopt leaves that path without a signed URL.
        signing.sign = [this](const QString& key) -> std::optional<SigningServer::Signed> {
            if (unsignedPaths.contains(key))
                return std::nullopt;
            // The expiry lies one day ahead on the same clock the signer is given, so a signature
            // does not run out during a test and can be reused from the signer's cache.
            return SigningServer::Signed{key, clock->now().addDays(1).toMSecsSinceEpoch(), signedUrl(key)};
        };
        // "Sound One.mp3" maps to one.mp3, so a right answer proves that the path came from the
        // manifest and was not built from the name. The ids must match those used in service(), or
        // the manifests would not be found.
        put(StorePaths::subject("u1", "s1"),
            {{"audioManifest", map({{"g", map({{"Sound One.mp3", str("media/audio/one.mp3")}, {"two.mp3", str("media/audio/two.mp3")}})}})},
             {"imageManifest", map({{"g", map({{"diagram.png", str("media/images/diagram.png")}})}})}});
    }

    // Passes on manifestsCache as it is at the time of the call, so a test can swap in an empty
    // cache between two calls.
    AssetHydrationService service() const
    {
        return AssetHydrationService(QStringLiteral("s1"), signing.rest(),
                                     FlashcardSetManifestsStore(QStringLiteral("u1"), manifestsCache, clock, app), signer);
    }
    // Expected HTML is built with the service's own escaping, so a mistake there would show on
    // both sides of a comparison. The first test therefore also checks the escaped text literally.
    static QString attribute(const QString& url) { return AssetHydrationService::escapedAttributeValue(url); }

    SigningServer signing;
    QSet<QString> unsignedPaths;
    std::shared_ptr<FlashcardSetManifestsCache> manifestsCache = std::make_shared<FlashcardSetManifestsCache>();
    std::shared_ptr<const AssetUrlSigner> signer = std::make_shared<AssetUrlSigner>(QStringLiteral("u1"), clock);
};

// Parses the HTML as XML (the fixtures are well-formed), so an attribute broken by an inserted
// quote or a bare "&" shows.
bool isWellFormed(const QString& html)
{
    // XML allows a single top-level element, while a fixture may hold several; the added root
    // makes them parse as one document.
    QXmlStreamReader reader(QStringLiteral("<root>") + html + QStringLiteral("</root>"));
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

TEST_F(AssetHydrationServiceTest, OnlyMediaAttributesAreRewrittenAndWhatIsInsertedIsEscaped)
{
    const QString image = QStringLiteral("media/images/") + H + QStringLiteral(".png");
    const QString signedImage = attribute(signedUrl(image));
    struct Case {
        const char* name;
        QString html;
        QString expected;
    };
    // The rows that repeat a name in text or in alt would fail if it were replaced throughout the
    // HTML and not just inside src. "Sound%20One.mp3" is found because percent escapes are decoded
    // before the manifest lookup.
    const Case cases[] = {
        {"double quotes", "<img src=\"" + image + "\"/>", "<img src=\"" + signedImage + "\"/>"},
        {"upper-case tag and attribute in single quotes", "<IMG SRC='" + image + "'/>", "<IMG SRC='" + signedImage + "'/>"},
        {"the name in visible text stays", "<p>" + image + "</p><img src=\"" + image + "\"/><p>see " + image + "</p>",
         "<p>" + image + "</p><img src=\"" + signedImage + "\"/><p>see " + image + "</p>"},
        {"the name in another attribute stays", "<img alt=\"" + image + "\" src=\"" + image + "\"/>",
         "<img alt=\"" + image + "\" src=\"" + signedImage + "\"/>"},
        {"a manifest name", "<p>diagram.png</p><img src=\"diagram.png\"/>",
         "<p>diagram.png</p><img src=\"" + attribute(signedUrl("media/images/diagram.png")) + "\"/>"},
        {"an ampersand entity around", "<p>a &amp; b</p><audio src=\"Sound%20One.mp3\"></audio>",
         "<p>a &amp; b</p><audio src=\"" + attribute(signedUrl("media/audio/one.mp3")) + "\"></audio>"},
        {"no quotes: not found", "<img src=" + image + "/>", "<img src=" + image + "/>"},
        {"remote and data stay", "<img src=\"https://example.com/a.png\"/><img src=\"data:image/png;base64,AA==\"/>",
         "<img src=\"https://example.com/a.png\"/><img src=\"data:image/png;base64,AA==\"/>"},
        {"unknown name stays", "<img src=\"missing.png\"/>", "<img src=\"missing.png\"/>"},
        {"the same value twice", "<img src=\"" + image + "\"/><img src=\"" + image + "\"/>",
         "<img src=\"" + signedImage + "\"/><img src=\"" + signedImage + "\"/>"},
        {"trimmed, no media", "  \n<p>plain</p>\n ", "<p>plain</p>"},
        {"blank", " \n\t", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString hydrated = service().hydrate(c.html);
        EXPECT_EQ(hydrated, c.expected);
        // An input that does not parse itself, such as the one with an unquoted src, says nothing
        // about what was inserted, so only its exact output is compared.
        if (!c.expected.isEmpty() && isWellFormed(c.html)) {
            EXPECT_TRUE(isWellFormed(hydrated)) << hydrated.toStdString();
        }
    }
    // The URL holds one bare "&". Escaping twice would also turn both "&#39;" into "&amp;#39;" and
    // raise this count to three.
    EXPECT_EQ(signedImage.count(QStringLiteral("&amp;")), 1);
    EXPECT_TRUE(signedImage.contains(QStringLiteral("&#39;q&#39;")));
}

TEST_F(AssetHydrationServiceTest, ReferencesResolveToStoragePaths)
{
    const QString html = "<audio src=\"" + H + "\"></audio><img src=\"" + HUpper + "\"/>"
        + "<video src=\"/media/video/" + H + ".mp4?x=1#t=2\"></video>"
        + "<source src=\"clip-" + H + ".mkv\"><source src=\"x/two.mp3\">"
        + "<audio src=\"sounds/Sound One.mp3\"></audio><audio src=\"x/TWO.MP3\"></audio><img src=\"https://cdn/" + H + "\"/>";
    const auto references = AssetHydrationService::extractMediaReferences(html);
    ASSERT_EQ(references.size(), 8);
    // Index 3 is the .mkv in a source tag, where neither the tag nor the extension gives a kind.
    // Index 4 is a source tag too, but .mp3 settles it.
    EXPECT_EQ(references[3].kind, AssetHydrationService::MediaKind::unknown);
    EXPECT_EQ(references[4].kind, AssetHydrationService::MediaKind::audio);
    EXPECT_TRUE(references[7].isRemote);

    const auto pairs = service().resolveStoragePaths(references);
    // Seven pairs come from eight references because the remote one is dropped. The first half
    // stays exactly as written in the HTML, while the path has its hash in lower case and its
    // query and fragment cut. A hash without a folder gets one from the kind, with unknown falling
    // back to media/images, and its extension is not kept.
    EXPECT_EQ(pairs, (QList<std::pair<QString, QString>>{
                         {H, "media/audio/" + H},
                         {HUpper, "media/images/" + H},
                         {"/media/video/" + H + ".mp4?x=1#t=2", "media/video/" + H + ".mp4"},
                         {"clip-" + H + ".mkv", "media/images/" + H},
                         {"x/two.mp3", "media/audio/two.mp3"},
                         {"sounds/Sound One.mp3", "media/audio/one.mp3"},
                         {"x/TWO.MP3", "media/audio/two.mp3"},
                     }));
}

TEST_F(AssetHydrationServiceTest, ManifestsAreReadOnlyForReferencesWithoutAHash)
{
    const QString hashed = "<img src=\"media/images/" + H + ".png\"/>";
    service().hydrate(hashed);
    EXPECT_EQ(reads, 0);
    // An https image without hashed media still loads them, and stays as written.
    EXPECT_EQ(service().hydrate("<img src=\"https://example.com/a.png\"/>"), "<img src=\"https://example.com/a.png\"/>");
    EXPECT_EQ(reads, 1);

    // A failed manifest load leaves names as written and still signs hashes.
    manifestsCache = std::make_shared<FlashcardSetManifestsCache>();
    // The swap to an empty cache has to come first: the old one already holds diagram.png, so the
    // refusal would not be met.
    refuse("/userFlashcardSets", DocumentDatabaseError::Code::permissionDenied);
    const QString mixed = hashed + "<img src=\"diagram.png\"/>";
    EXPECT_EQ(service().hydrate(mixed), "<img src=\"" + attribute(signedUrl("media/images/" + H + ".png")) + "\"/><img src=\"diagram.png\"/>");
}

TEST_F(AssetHydrationServiceTest, SigningFailuresAndUnsignedPathsLeaveReferencesAsWritten)
{
    const QString a = "media/images/" + H + ".png";
    // Sixty-four times "e" is valid hex, so this counts as a hash and reaches the signing step
    // without a manifest.
    const QString b = "media/audio/" + QString(64, 'e') + ".mp3";
    unsignedPaths.insert(b);
    const QString html = " <img src=\"" + a + "\"/><audio src=\"" + b + "\"></audio> ";
    EXPECT_EQ(service().hydrate(html), "<img src=\"" + attribute(signedUrl(a)) + "\"/><audio src=\"" + b + "\"></audio>");

    // failRequest counts from one, so the number of past requests plus one picks the next request.
    signing.failRequest = int(signing.requests().size()) + 1;
    // Needs a hash not signed before, since a cached signature would be used without making the
    // request that fails.
    const QString other = "<img src=\"media/images/" + QString(64, 'c') + ".png\"/>";
    EXPECT_EQ(service().hydrate("\n" + other + "\n"), other);
}

TEST_F(AssetHydrationServiceTest, PrewarmSignsTheFirstTwoHundredPathsInOneRequest)
{
    QList<QString> cards;
    for (int i = 0; i < 300; ++i) {
        // 300 cards give 250 different hashes, as cards 250 to 299 repeat 0 to 49. Zero-padded
        // decimal digits are valid hex too: 7 becomes 63 zeros and a 7.
        const QString hash = QStringLiteral("%1").arg(i % 250, 64, 10, QLatin1Char('0'));
        cards.append("<img src=\"media/images/" + hash + ".png\"/>");
    }
    service().prewarm(cards);
    const auto requests = signing.requests();
    ASSERT_EQ(requests.size(), 1);
    QList<QString> expected;
    for (int i = 0; i < 200; ++i)
        expected.append(QStringLiteral("media/images/%1.png").arg(i, 64, 10, QLatin1Char('0')));
    // Sorting both lists leaves the order of paths within the request open.
    std::sort(expected.begin(), expected.end());
    QList<QString> sent = requests[0];
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);

    // Later hydration is served from the signer's cache.
    EXPECT_TRUE(service().hydrate(cards[5]).contains(QStringLiteral("https://cdn.test/")));
    EXPECT_EQ(signing.requests().size(), 1);
}

TEST(AssetHydrationRulesTest, ReferencesNormaliseAndKindsFollowTheExtension)
{
    const std::pair<QString, QString> normalised[] = {
        {"/media/a.png?x=1#t", "media/a.png"}, {"a#b", "a"}, {"#b", "b"}, {"#", "#"}, {"??", "??"},
        {"Sound%20One.mp3", "Sound One.mp3"}, {"bad%zz.mp3", "bad%zz.mp3"}, {"cut%2", "cut%2"}, {"%FF.png", "%FF.png"},
        {"%C3%A9.png", "é.png"}, {" spaced ", " spaced "}, {"a##b", "a"}, {"##b#", "b"}, {"?#x", "?"}, {"/#/x", "/x"},
        {"/", ""},
    };
    for (const auto& [reference, expected] : normalised)
        EXPECT_EQ(AssetHydrationService::normalizeReference(reference), expected) << reference.toStdString();

    using Kind = AssetHydrationService::MediaKind;
    // The kind comes from the last path part that is not empty, so "clip.mp4/" is a video and
    // "a.png/.." is unknown. With no dot the whole name is taken as the extension, which makes
    // "mp4" a video.
    const std::pair<QString, Kind> kinds[] = {{"a/b/c.PNG", Kind::image}, {"x.mp3?y=1", Kind::audio}, {"v.webm", Kind::video},
                                              {"film.mkv", Kind::unknown}, {"mp4", Kind::video}, {"noext", Kind::unknown},
                                              {"dir/", Kind::unknown}, {"a//b.png", Kind::image}, {"///", Kind::unknown},
                                              {"clip.mp4/", Kind::video}, {"x.mp3??q.png", Kind::audio}, {"??.png", Kind::image},
                                              {"a.png/..", Kind::unknown}, {"", Kind::unknown}};
    for (const auto& [path, kind] : kinds)
        EXPECT_EQ(AssetHydrationService::mediaKindFromExtension(path), kind) << path.toStdString();

    // The full normalised reference comes first, then its last path part; when both are equal the
    // key is given once.
    EXPECT_EQ(AssetHydrationService::manifestLookupKeys("sounds/Sound%20One.mp3"), (QStringList{"sounds/Sound One.mp3", "Sound One.mp3"}));
    EXPECT_EQ(AssetHydrationService::manifestLookupKeys("one.mp3"), (QStringList{"one.mp3"}));
    EXPECT_EQ(AssetHydrationService::manifestLookupKeys("a//b.png"), (QStringList{"a//b.png", "b.png"}));
    EXPECT_EQ(AssetHydrationService::manifestLookupKeys("dir/"), (QStringList{"dir/", "dir"}));
    // One leading slash is dropped, and the remaining "//" has no last part to add as a second
    // key.
    EXPECT_EQ(AssetHydrationService::manifestLookupKeys("///"), (QStringList{"//"}));
    EXPECT_TRUE(AssetHydrationService::manifestLookupKeys("").isEmpty());
    // Names match without regard to case.
    EXPECT_EQ(AssetHydrationService::findInManifest({{"g", {{"sound one.mp3", "p"}}}}, {"Sound One.mp3"}), "p");
    EXPECT_EQ(AssetHydrationService::findInManifest({{"g", {{"x", "p"}}}}, {"y"}), std::nullopt);
}

TEST(AssetHydrationRulesTest, AValueSpanningLinesIsNotFound)
{
    EXPECT_TRUE(AssetHydrationService::extractMediaReferences("<img src=\"a\nb.png\"/>").isEmpty());
    EXPECT_TRUE(AssetHydrationService::extractMediaReferences("<img src=\"a\rb.png\"/>").isEmpty());
    // A line break elsewhere in the tag does no harm; it is refused just inside the value.
    EXPECT_EQ(AssetHydrationService::extractMediaReferences("<img\nclass=\"x\" src=\"a.png\"/>").size(), 1);
}

TEST(DataSectionHTMLTest, SectionsAreCutWithNestedDivsMatched)
{
    // "open" has two opening divs and one closing div, so its end is never reached and the result
    // is nullopt, not the rest of the card. Names are matched by case, so "extras" does not find
    // "Extras".
    const QString card = QStringLiteral("<div data-section=\"front\">\n  <p>Q</p><div class=\"inner\"><b>x</b></div>\n</div>"
                                        "<div class='b' data-section='back'> A </div>"
                                        "<div data-section=\"Extras\">E</div>"
                                        "<div data-section=\"open\"><div>never closed</div>");
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"front", "<p>Q</p><div class=\"inner\"><b>x</b></div>"},
        {"back", "A"},
        {"extras", std::nullopt},
        {"Extras", "E"},
        {"open", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& [section, expected] : cases)
        EXPECT_EQ(extractDataSectionHTML(card, section), expected) << section.toStdString();
    // The attribute counts on a div alone, and a tag that is cut off before its ">" gives nothing.
    EXPECT_EQ(extractDataSectionHTML("<p data-section=\"front\">x</p>", "front"), std::nullopt);
    EXPECT_EQ(extractDataSectionHTML("<div data-section=\"front\"", "front"), std::nullopt);
}

} // namespace
