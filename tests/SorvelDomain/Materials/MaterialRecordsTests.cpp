/*
 * Feeds JSON to the upload, library, OCR, PDF and search records and checks what they read, refuse
 * and write back. Most tests give expectRoundTrips a table of pairs: the input, then either the
 * JSON expected after decoding and encoding again, or "fails at" with the path of the key that
 * must be blamed. Expected JSON is compact with its keys in alphabetical order. The other checks
 * build or decode records directly and test computed values, equality and hashing.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrBundle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

TEST(UploadIntent, RoundTripsAndRefusesForeignWords)
{
    // Serves as both input and expected output, so its keys must stay in alphabetical order.
    // postUploadPlan is a string that happens to hold JSON, not a nested object.
    const QByteArray full = R"({"documentKind":"notes","plannerParticipation":"excluded","postUploadPlan":"{}",)"
                            R"("requestId":"r","sourceKind":"deck","subjectSetup":{"fileToken":"t","requestId":"s"}})";
    // A null key reads the same as an absent one and is not written back. Words match by exact
    // case, so "deck" passes and "Deck" fails. subjectSetup may be left out, but once present it
    // needs a string fileToken, and the failure carries the dotted path.
    expectRoundTrips<UploadIntent>({
        {"{}", "{}"},
        {R"({"documentKind":null,"plannerParticipation":null,"postUploadPlan":null,"requestId":null,)"
         R"("sourceKind":null,"subjectSetup":null})",
         "{}"},
        {R"({"sourceKind":"deck"})", R"({"sourceKind":"deck"})"},
        {full, full},
        {R"({"sourceKind":"Deck"})", "fails at sourceKind"},
        {R"({"sourceKind":"pdf"})", "fails at sourceKind"},
        {R"({"plannerParticipation":"maybe"})", "fails at plannerParticipation"},
        {R"({"subjectSetup":{"requestId":"s"}})", "fails at subjectSetup.fileToken"},
        {R"({"subjectSetup":{"requestId":"s","fileToken":3}})", "fails at subjectSetup.fileToken"},
    });
    // With nothing set the record still encodes as an empty object, not as null.
    EXPECT_EQ(UploadIntent{}.toJson(), QJsonValue(QJsonObject()));
    EXPECT_NE((UploadIntent{.sourceKind = UploadIntent::SourceKind::deck}), UploadIntent{});
}

TEST(UploadIntent, OnboardingPlanAsksForFlashcardsAndQuizFromThirtyPages)
{
    // The quote in the second id makes the plan unparseable if the id is ever pasted into the text
    // without escaping.
    for (const QString& requestId : {QStringLiteral("abc"), QStringLiteral("a/b\"c")}) {
        const UploadIntent intent = UploadIntent::onboardingPlan(requestId);
        // ASSERT ends the test here when the plan is absent, because the next line dereferences
        // it.
        ASSERT_TRUE(intent.postUploadPlan);
        const QByteArray text = intent.postUploadPlan->toUtf8();
        QJsonArray pages;
        for (int k = 0; k < 30; ++k)
            pages.append(k);
        // Comparing parsed values ignores layout and key order, so layout needs the separate check
        // below. The pages are zero-based, 0 to 29.
        EXPECT_EQ(json::parseOrThrow(text), QJsonValue(QJsonObject{{"requestId", requestId},
                                                                   {"pageIndices", pages},
                                                                   {"flashcards", QJsonObject{{"enabled", true}}},
                                                                   {"quiz", QJsonObject{{"enabled", true}}}}));
        // Neither request id contains a space or a newline, so one found here could only come from
        // indented output.
        EXPECT_FALSE(text.contains(' ') || text.contains('\n'));
        // Every field but these two must stay at its default. The extra parentheses stop the macro
        // from splitting its arguments at the comma inside the braces.
        EXPECT_EQ(intent, (UploadIntent{.postUploadPlan = intent.postUploadPlan, .requestId = requestId}));
    }
    // Looks at the raw text: the id a"b has to appear there as "a\"b", with its quote escaped.
    EXPECT_TRUE(UploadIntent::onboardingPlan("a\"b").postUploadPlan->contains(QStringLiteral("\"a\\\"b\"")));
}

TEST(DurableUploadSnapshot, FractionIsCappedAndZeroWithoutASize)
{
    struct Case {
        qint64 confirmed, total;
        double fraction;
    };
    // A total of zero or less gives 0 instead of a division. 2048 of 1024 would be 2 and is capped
    // at 1, but there is no lower cap: -512 of 1024 stays -0.5. The quotients are exact in binary,
    // so plain equality is enough.
    for (const Case c : {Case{5, 0, 0.0}, Case{5, -1, 0.0}, Case{512, 1024, 0.5}, Case{2048, 1024, 1.0}, Case{-512, 1024, -0.5}}) {
        const DurableUploadSnapshot snapshot{.totalBytes = c.total, .confirmedBytes = c.confirmed};
        EXPECT_EQ(snapshot.fraction(), c.fraction) << c.confirmed << " of " << c.total;
    }
    const DurableUploadSnapshot a{.uploadId = QUuid::createUuid(), .fileName = "a.pdf"};
    // Copying keeps the random uploadId equal, which leaves handedOff as the sole difference.
    DurableUploadSnapshot b = a;
    b.handedOff = true;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), a.uploadId);
    EXPECT_EQ(DurableUploadNotAdmitted().description(),
              "Uploads are unavailable in this version. Please update the app and retry.");
    // Raw words equal the enumerator names, and the two directions are checked on different enums.
    EXPECT_EQ(toRaw(DurableUploadRepair::freeStorage), "freeStorage");
    EXPECT_EQ(fromRaw<DurableUploadPhase>(u"finishing"), DurableUploadPhase::finishing);
}

TEST(LibraryRecords, FoldersAndFileEntriesReadTheirKeys)
{
    // order is required and must be a JSON number; it may be fractional, so 2.5 survives while "1"
    // is refused. A null parentId is dropped on writing.
    expectRoundTrips<LibraryFolder>({
        {R"({"id":"f","name":"Bio","order":2.5})", R"({"id":"f","name":"Bio","order":2.5})"},
        {R"({"createdAt":"2024-05-01T10:00:00Z","id":"f","name":"Bio","order":1,"parentId":"p"})",
         R"({"createdAt":"2024-05-01T10:00:00Z","id":"f","name":"Bio","order":1,"parentId":"p"})"},
        {R"({"id":"f","name":"Bio","order":1,"parentId":null})", R"({"id":"f","name":"Bio","order":1})"},
        {R"({"id":"f","name":"Bio"})", "fails at order"},
        {R"({"id":"f","name":"Bio","order":"1"})", "fails at order"},
    });
    expectRoundTrips<LibraryFileEntry>({{R"({"fileName":"a.pdf","hash":"h"})", R"({"fileName":"a.pdf","hash":"h"})"}});
}

TEST(LibraryRecords, WhetherAFileOpensAsAPdf)
{
    struct Case {
        const char* name;
        std::optional<QString> contentType;
        std::optional<QString> kind;
        bool pdf;
    };
    // The rows fix which clue wins. An .APKG name beats a PDF content type, and the kind "deck"
    // beats a .pdf name. A content type that is present beats the extension, after trimming,
    // ignoring case and cutting parameters such as "; charset=x". A blank content type counts as
    // none, so the last .pdf row falls back to its name; its kind "Deck" does not match "deck"
    // because of the capital.
    const Case cases[] = {
        {"Deck.APKG", QStringLiteral("application/pdf"), std::nullopt, false},
        {"book.pdf", std::nullopt, QStringLiteral("deck"), false},
        {"notes.txt", QStringLiteral("application/pdf"), std::nullopt, true},
        {"notes.txt", QStringLiteral(" Application/PDF; charset=x"), std::nullopt, true},
        {"paper.pdf", QStringLiteral("text/plain"), std::nullopt, false},
        {" Paper.PDF \n", std::nullopt, std::nullopt, true},
        {"paper.pdf", QStringLiteral("  "), QStringLiteral("Deck"), true},
        {"paper.txt", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        LibraryFileEntry entry;
        entry.fileName = c.name;
        entry.contentType = c.contentType;
        entry.kind = c.kind;
        EXPECT_EQ(entry.isPdf(), c.pdf) << c.name;
    }
}

TEST(OcrRecords, PagesReadTheIndexInEveryFormTheServiceWrites)
{
    // The argument is spliced in as a raw JSON token, so page("7") holds a number and
    // page(R"("7")") a string.
    const auto page = [](const QByteArray& index) { return R"({"images":[],"index":)" + index + R"(,"markdown":"m"})"; };
    const QByteArray noIndex = R"({"images":[],"markdown":"m"})";
    // An index that can't be read is dropped and the page still decodes, unlike a wrong markdown
    // or image field, which fails. Strings may carry outer whitespace and a sign but no decimal
    // point, so "7.0" is lost while the number 7.0 becomes 7. The row with 9223372036854775807,
    // the largest qint64, would break if the value passed through a double.
    expectRoundTrips<OcrPage>({
        {page(R"(" 7\n")"), page("7")},
        {page(R"("+7")"), page("7")},
        {page(R"("-3")"), page("-3")},
        {page("7.0"), page("7")},
        {page("9223372036854775807"), page("9223372036854775807")},
        {page(R"("7a")"), noIndex},
        {page(R"("7.0")"), noIndex},
        {page(R"("")"), noIndex},
        {page(R"("+")"), noIndex},
        {page(R"("99999999999999999999")"), noIndex},
        {page("7.5"), noIndex},
        {page("1e300"), noIndex},
        {page("true"), noIndex},
        {page("null"), noIndex},
        {page("{}"), noIndex},
        {R"({})", R"({"images":[],"markdown":""})"},
        {R"({"images":null,"markdown":null})", R"({"images":[],"markdown":""})"},
        {R"({"markdown":3})", "fails at markdown"},
        {R"({"images":[{"id":"i","topLeftX":"1"}]})", "fails at images[0].topLeftX"},
        {R"({"images":[{"topLeftX":1}]})", "fails at images[0].id"},
    });
    // Missing and null pages both become an empty list, and failures name the page by its
    // zero-based position.
    expectRoundTrips<OcrDocument>({
        {"{}", R"({"pages":[]})"},
        {R"({"pages":null})", R"({"pages":[]})"},
        {R"({"pages":[{"markdown":1}]})", "fails at pages[0].markdown"},
    });
}

TEST(OcrRecords, SignedUrlExpiryAcceptsNumbersAndDigitsOnly)
{
    const auto reply = [](const QByteArray& expiry) { return R"({"expiresAt":)" + expiry + R"(,"url":"u"})"; };
    // Fractions are cut toward zero: 900.9 gives 900 and -900.9 gives -900. In the row that lacks
    // url and also has a bad expiry, url is the key blamed, so url has to be checked first.
    expectRoundTrips<OcrSignedURLInfo>({
        {reply("900"), reply("900")},
        {reply("900.9"), reply("900")},
        {reply("-900.9"), reply("-900")},
        {reply(R"("900")"), reply("900")},
        {reply(R"("+900")"), reply("900")},
        {reply("9223372036854775807"), reply("9223372036854775807")},
        {R"({"expiresAt":1,"fingerprint":"f","imageUrls":{"i":"https://x/i"},"storagePath":"p","url":"u"})",
         R"({"expiresAt":1,"fingerprint":"f","imageUrls":{"i":"https://x/i"},"storagePath":"p","url":"u"})"},
        {R"({"expiresAt":" 900"})", "fails at url"},
        {R"({"expiresAt":900,"imageUrls":{"i":1},"url":"u"})", "fails at imageUrls.i"},
    });
    // Unlike a page index, an expiry that can't be read fails the whole reply, and even outer
    // spaces are refused. 9223372036854775808.0 is one above the largest qint64, so the range
    // check must come before the conversion.
    for (const QByteArray& bad : {QByteArray(R"(" 900")"), QByteArray(R"("900 ")"), QByteArray(R"("9e2")"),
                                  QByteArray("null"), QByteArray("true"), QByteArray("1e300"),
                                  QByteArray("9223372036854775808.0"), QByteArray(R"("99999999999999999999")")})
        EXPECT_EQ(decodingFailure<OcrSignedURLInfo>(reply(bad)), "expiresAt: Expected a millisecond expiry timestamp.")
            << bad.constData();
    // A missing expiry gives the same message as an unreadable one.
    EXPECT_EQ(decodingFailure<OcrSignedURLInfo>(R"({"url":"u"})"), "expiresAt: Expected a millisecond expiry timestamp.");
}

TEST(OcrRecords, BundlesReadBackAsTheCacheWroteThem)
{
    // The second page has no index, and the round trip must keep it absent instead of writing 0 or
    // null.
    const QByteArray full = R"({"document":{"pages":[{"images":[{"bottomRightX":4.5,"bottomRightY":5,"id":"img-1",)"
                            R"("topLeftX":1,"topLeftY":2}],"index":3,"markdown":"# A"},{"images":[],"markdown":""}]},)"
                            R"("expiresAt":1700000000000,"fingerprint":"v2","imageUrls":{"img-1":"https://x/1"},)"
                            R"("storagePath":"ocr/h.json"})";
    const QByteArray bare = R"({"document":{"pages":[]},"expiresAt":0,"imageUrls":{}})";
    // A bundle is stricter than a signed URL reply: 5.5 fails here, whereas the reply cuts 900.9
    // to 900. Page indices stay lenient, so "3" is rewritten as 3.
    expectRoundTrips<OcrBundle>({
        {full, full},
        {bare, bare},
        {R"({"document":{"pages":[{"index":"3"}]},"expiresAt":5,"imageUrls":{}})",
         R"({"document":{"pages":[{"images":[],"index":3,"markdown":""}]},"expiresAt":5,"imageUrls":{}})"},
        {R"({"document":{},"expiresAt":5.5,"imageUrls":{}})", "fails at expiresAt"},
        {R"({"expiresAt":5,"imageUrls":{}})", "fails at document"},
        {R"({"document":{"pages":[{"images":[{}]}]},"expiresAt":5,"imageUrls":{}})", "fails at document.pages[0].images[0].id"},
    });
    const OcrBundle decoded = json::decodeBytes<OcrBundle>(full);
    // decodeBytes starts from raw bytes and fromJson from Qt's parsed value, and both routes must
    // give equal records.
    EXPECT_EQ(OcrBundle::fromJson(json::parseOrThrow(full)), decoded) << "Qt's values and the tree agree";
    // Equal bundles need equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(decoded), qHash(OcrBundle::fromJson(decoded.toJson())));
}

TEST(OcrRecords, RefreshingKeepsTheDocumentAndWhatTheReplyLeavesOut)
{
    const OcrBundle bundle{.document = {.pages = {OcrPage{.index = 0, .markdown = "m"}}},
                           .imageUrls = {{"i", "https://old"}},
                           .expiresAt = 1,
                           .storagePath = "old/path",
                           .fingerprint = "v1"};
    // This reply has no imageUrls or storagePath, so both stay as they were and only the expiry
    // moves, from 1 to 900.
    const OcrBundle withoutUrls = bundle.refreshed(json::decodeBytes<OcrSignedURLInfo>(R"({"url":"u","expiresAt":900})"));
    EXPECT_EQ(withoutUrls.imageUrls, bundle.imageUrls);
    EXPECT_EQ(withoutUrls.expiresAt, 900);
    EXPECT_EQ(withoutUrls.storagePath, bundle.storagePath);
    EXPECT_EQ(withoutUrls.document, bundle.document);

    // An empty imageUrls object is not the same as a missing one: it is present, so it replaces
    // the old map and leaves no URLs. The expiry sent as "7" arrives as the number 7.
    const OcrBundle renewed = bundle.refreshed(json::decodeBytes<OcrSignedURLInfo>(
        R"({"url":"u","expiresAt":"7","imageUrls":{},"fingerprint":"v2","storagePath":"new"})"));
    EXPECT_EQ(renewed, (OcrBundle{.document = bundle.document, .imageUrls = {}, .expiresAt = 7, .storagePath = "new", .fingerprint = "v2"}));
}

TEST(OcrRecords, RemainingImageUrlLifetime)
{
    // The current time is passed in, so the results don't depend on the clock.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    // The expiry is in milliseconds and the margin in seconds: 1,000,000 ms is 1000 s, less 300 s
    // leaves 700 s.
    OcrBundle bundle{.imageUrls = {{"i", "https://x"}}, .expiresAt = now.toMSecsSinceEpoch() + 1'000'000};
    EXPECT_EQ(bundle.remainingImageUrlLifetime(now, 300s), std::chrono::duration<double>(700));
    // Already expired, so the subtraction goes below zero and the result is held at 0.
    bundle.expiresAt = now.toMSecsSinceEpoch() - 1;
    EXPECT_EQ(bundle.remainingImageUrlLifetime(now, 300s), std::chrono::duration<double>(0));
    // The time left equals the margin exactly, which also gives 0.
    bundle.expiresAt = now.toMSecsSinceEpoch() + 300'000;
    EXPECT_EQ(bundle.remainingImageUrlLifetime(now, 300s), std::chrono::duration<double>(0));
    // Without image URLs there is nothing to expire. The answer is nullopt, not 0, although the
    // expiry is still 10,000 s away.
    bundle.imageUrls.clear();
    bundle.expiresAt = now.toMSecsSinceEpoch() + 10'000'000;
    EXPECT_EQ(bundle.remainingImageUrlLifetime(now, 300s), std::nullopt);
}

TEST(PdfRecords, ChaptersOutlinesAndUploadsReadTheirKeys)
{
    // Holds just the keys a chapter needs here; the failure rows are derived from it by removing
    // or replacing one key.
    const QByteArray chapter = R"({"endPage":3,"id":"c","source":"toc","startPage":1,"title":"One"})";
    const QByteArray fullChapter = R"({"confidence":0.5,"endPage":3,"headingPath":["A","B"],"id":"c","ordinal":2,)"
                                   R"("source":"toc","startPage":1,"title":"One","updatedAt":"2024-05-01T10:00:00Z"})";
    expectRoundTrips<PdfChapter>({
        {chapter, chapter},
        {fullChapter, fullChapter},
        {withoutKey(chapter, "source"), "fails at source"},
        {withKeys(chapter, R"("startPage":"1")"), "fails at startPage"},
    });
    expectRoundTrips<PdfOutline>({
        {R"({"chapters":[]})", R"({"chapters":[]})"},
        {"{}", "fails at chapters"},
        {R"({"chapters":[)" + withoutKey(chapter, "source") + "]}", "fails at chapters[0].source"},
    });
    expectRoundTrips<UploadedPdf>({
        {R"({"fileHash":"h","fileName":"a.pdf"})", R"({"fileHash":"h","fileName":"a.pdf"})"},
        {R"({"fileHash":"h"})", "fails at fileName"},
    });
    PdfChapter dated = json::decodeBytes<PdfChapter>(chapter);
    // A date at the epoch is still a date and must not compare equal to no date.
    dated.updatedAt = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    EXPECT_NE(dated, json::decodeBytes<PdfChapter>(chapter));
}

TEST(SemanticSearchRecords, HitsAndResultsReadTheirKeys)
{
    const QByteArray hit = R"({"id":"p","score":0.5,"text":"t"})";
    const QByteArray fullHit = R"({"bm25Score":2,"chapterId":"c","headingPath":["A"],"id":"p","pageEnd":3,)"
                               R"("pageIndices":[0,1,2],"pageStart":1,"position":4,"score":0.5,"text":"t","vecScore":0.25})";
    expectRoundTrips<SemanticSearchHit>({
        {hit, hit},
        {fullHit, fullHit},
        {withoutKey(hit, "score"), "fails at score"},
        {withKeys(hit, R"("score":"0.5")"), "fails at score"},
    });
    // Only hits is required, though it may be empty. A broken hit fails the whole result, with its
    // position in the path.
    expectRoundTrips<UploadSemanticSearchResult>({
        {R"({"hits":[]})", R"({"hits":[]})"},
        {R"({"embeddingsStatus":"ok","hits":[)" + hit + R"(],"message":"m","status":"ready"})",
         R"({"embeddingsStatus":"ok","hits":[)" + hit + R"(],"message":"m","status":"ready"})"},
        {"{}", "fails at hits"},
        {R"({"hits":[)" + withoutKey(hit, "score") + "]}", "fails at hits[0].score"},
    });
    // Case is ignored, and a missing status counts as not building. The first entry has to spell
    // out its type, because the list's element type is deduced from it and the other braces rely
    // on that.
    for (const auto& [status, building] : {std::pair<std::optional<QString>, bool>{"Building", true}, {"BUILDING", true},
                                           {"built", false}, {std::nullopt, false}})
        EXPECT_EQ((UploadSemanticSearchResult{.status = status}).isBuilding(), building);
}
