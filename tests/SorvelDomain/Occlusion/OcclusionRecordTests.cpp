/*
 * Checks the occlusion records as they cross the JSON boundary: figures, masks, detections,
 * proposals, create requests and results. Most cases decode a small literal, look at the fields,
 * encode again and compare keys or whole values. Decoding is strict about types and required keys,
 * an unknown key is dropped, and an absent optional is left out on writing. Equality is tested as
 * well, since a changed mode, confidence or order must make two records differ.
 */
#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

QJsonValue parsed(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

// QJsonObject returns its keys sorted, so expected lists must be alphabetical and say nothing
// about the order of writing.
QStringList keys(const QJsonValue& value)
{
    return value.toObject().keys();
}

// The key "extra" is unknown to the record and must be gone after a round trip.
const char* figureJson = R"({"hash":"f1","width":800,"height":600,"extra":true,
    "source":{"fileHash":"h","pageIndex":0,"regionPt":{"x0":10,"y0":20,"x1":300,"y1":400},"dpi":144}})";

// A minimal valid proposal without warnings. Tests add or remove one key on their own copy, so a
// failure can be traced to that key.
QJsonObject proposal()
{
    QJsonObject p;
    p.insert("figure", parsed(figureJson));
    p.insert("masks", parsed(R"([{"id":"m1","box":{"x":0.04,"y":0.08,"w":0.9,"h":0.07},"label":"Nucleus"}])"));
    p.insert("dropped", QJsonArray());
    return p;
}

} // namespace

TEST(OcclusionGeometryRecords, MasksBoxesAndFigures)
{
    // The box reaches outside the picture on purpose: x is -0.2 and w is 1.5. Decoding keeps such
    // values as they are and does not clamp them.
    const OcclusionMask mask = OcclusionMask::fromJson(parsed(R"({"id":"m","box":{"x":-0.2,"y":0,"w":1.5,"h":0.1},
        "label":"Aorta"})"));
    EXPECT_EQ(keys(mask.toJson()), QStringList({"box", "id", "label"}));
    EXPECT_EQ(mask.box.x, -0.2);
    EXPECT_EQ(mask.box.w, 1.5);
    EXPECT_EQ(OcclusionMask::fromJson(mask.toJson()), mask);

    // Each row breaks one required field: missing, null or of another type. A label of 3 is not
    // turned into "3".
    const struct {
        const char* name;
        const char* json;
    } failing[] = {
        {"box without h", R"({"id":"m","box":{"x":0,"y":0,"w":1},"label":"A"})"},
        {"null label", R"({"id":"m","box":{"x":0,"y":0,"w":1,"h":1},"label":null})"},
        {"label as number", R"({"id":"m","box":{"x":0,"y":0,"w":1,"h":1},"label":3})"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(OcclusionMask::fromJson(parsed(c.json)), DecodingError);
    }

    const OcclusionSelection selection = OcclusionSelection::fromJson(parsed(R"({"decision":"exclude",
        "reason":"Explanatory text","code":null})"));
    // A null code reads as absent and is then omitted, not written back as null.
    EXPECT_FALSE(selection.code);
    EXPECT_EQ(keys(selection.toJson()), QStringList({"decision", "reason"}));

    // The copy differs in confidence alone, which is enough to make the masks unequal.
    OcclusionMask withConfidence = mask;
    withConfidence.confidence = 97.5;
    EXPECT_NE(withConfidence, mask);

    // 0 and -0 are equal and hash alike.
    OcclusionBox negativeZero{-0.0, 0, 0, 0};
    EXPECT_EQ(negativeZero, OcclusionBox());
    // The two zeros differ in their sign bit, so hashing the raw bytes would give equal boxes
    // different hashes and break lookups in a QHash or QSet.
    EXPECT_EQ(qHash(negativeZero), qHash(OcclusionBox()));

    const OcclusionFigure figure = OcclusionFigure::fromJson(parsed(figureJson));
    EXPECT_FALSE(figure.toJson().toObject().contains("extra"));
    EXPECT_EQ(figure.source.regionPt.x1, 300);
    EXPECT_EQ(OcclusionFigure::fromJson(figure.toJson()), figure);
    // Numbers are not read from strings, even when the string holds a valid one.
    QJsonObject stringWidth = parsed(figureJson).toObject();
    stringWidth.insert("width", "800");
    EXPECT_THROW(OcclusionFigure::fromJson(stringWidth), DecodingError);
}

TEST(OcclusionDetectionRecords, IndexAndDetection)
{
    // A page count of 3 with no pages listed is accepted, so pageCount must not be used as the
    // size of pages.
    const OcclusionFigureIndex emptyIndex = OcclusionFigureIndex::fromJson(parsed(R"({"pageCount":3,"pages":[]})"));
    EXPECT_TRUE(emptyIndex.allCandidates().isEmpty());

    const OcclusionFigureIndex index = OcclusionFigureIndex::fromJson(parsed(R"({"pageCount":3,"pages":[
        {"pageIndex":0,"pagePt":{"width":612,"height":792},"candidates":[]},
        {"pageIndex":1,"pagePt":{"width":612,"height":792},"candidates":[
          {"pageIndex":1,"regionPt":{"x0":1,"y0":2,"x1":3,"y1":4},"pagePt":{"width":612,"height":792},
           "kind":"table","caption":null,"heading":null},
          {"pageIndex":1,"regionPt":{"x0":5,"y0":6,"x1":7,"y1":8},"pagePt":{"width":612,"height":792},"kind":"image"}]}]})"));
    ASSERT_EQ(index.pages.size(), 2);
    EXPECT_TRUE(index.pages[0].candidates.isEmpty());
    // allCandidates joins the lists of the pages. Page 0 has none, so both entries come from page
    // 1, in their order there.
    ASSERT_EQ(index.allCandidates().size(), 2);
    EXPECT_EQ(index.allCandidates()[0].kind, "table");
    // The null caption and heading are gone after encoding, the same result as for keys that were
    // never there.
    EXPECT_EQ(keys(index.allCandidates()[0].toJson()), QStringList({"kind", "pageIndex", "pagePt", "regionPt"}));
    // Holds the same candidates in another order, and order is part of equality.
    OcclusionFigureIndex swapped = index;
    std::swap(swapped.pages[1].candidates[0], swapped.pages[1].candidates[1]);
    EXPECT_NE(swapped, index);

    const OcclusionProposal bare = OcclusionProposal::fromJson(proposal());
    EXPECT_EQ(keys(bare.toJson()), QStringList({"dropped", "figure", "masks"}));
    QJsonObject withWarnings = proposal();
    withWarnings.insert("warnings", QJsonArray());
    // An empty warnings list is kept apart from a missing one: it is written back as [] and makes
    // the proposal differ from the bare one.
    const OcclusionProposal warned = OcclusionProposal::fromJson(withWarnings);
    ASSERT_TRUE(warned.warnings);
    EXPECT_TRUE(warned.warnings->isEmpty());
    EXPECT_EQ(warned.toJson().toObject().value("warnings"), QJsonArray());
    EXPECT_NE(warned, bare);

    QJsonObject detection{{"proposals", QJsonArray{proposal()}},
                          {"layout", parsed(R"({"panels":[],"resolved":true})")}};
    EXPECT_EQ(OcclusionDetection::fromJson(detection).proposals.size(), 1);
    EXPECT_TRUE(OcclusionDetection::fromJson(parsed(R"({"proposals":[],"layout":{"panels":[],"resolved":false}})"))
                    .proposals.isEmpty());

    QJsonObject noDropped = proposal();
    noDropped.remove("dropped");
    // Replaces only the proposals. The layout stays valid, so the exception must come from the
    // proposal without its dropped list.
    detection.insert("proposals", QJsonArray{noDropped});
    EXPECT_THROW(OcclusionDetection::fromJson(detection), DecodingError);
    QJsonObject unlabeled = proposal();
    unlabeled.insert("masks", parsed(R"([{"id":"m1","box":{"x":0,"y":0,"w":1,"h":1}}])"));
    detection.insert("proposals", QJsonArray{unlabeled});
    // EXPECT_THROW cannot look at the exception, so it is caught by hand. ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        OcclusionDetection::fromJson(detection);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        // The path names each level with its index, down to the mask that lacks a label.
        EXPECT_EQ(e.codingPath(), "proposals[0].masks[0].label");
    }
    // The number 1 does not pass for true.
    EXPECT_THROW(OcclusionLayout::fromJson(parsed(R"({"panels":[],"resolved":1})")), DecodingError);
}

TEST(OcclusionCardRecords, ModesRequestsAndResults)
{
    // Raw values match exactly, including case. fromRaw answers an unknown one with nullopt, while
    // decode throws.
    EXPECT_EQ(fromRaw<OcclusionMode>(u"Hide-all-guess-one"), std::nullopt);
    EXPECT_EQ(fromRaw<OcclusionMode>(u"hide-one-guess-one"), OcclusionMode::hideOneGuessOne);
    EXPECT_THROW(json::decode<OcclusionMode>(QJsonValue("Hide-all-guess-one")), DecodingError);
    // Indexes into the two lists are checked because their order is fixed: hide all is the first
    // mode and quiz the second product.
    EXPECT_EQ(occlusionModeTitle(allOcclusionModes[0]), "Hide all, guess one");
    EXPECT_EQ(toRaw(allOcclusionProducts[1]), "quiz");

    OcclusionCreateRequest request{.figure = OcclusionFigure::fromJson(parsed(figureJson)),
                                   .masks = {{"m1", {0.1, 0.2, 0.3, 0.4}, "Nucleus", "ocr"}},
                                   .mode = OcclusionMode::hideAllGuessOne,
                                   .groups = std::nullopt};
    // Absent groups are left out, while an empty list further down is written as []. Both survive
    // a round trip as what they were.
    EXPECT_FALSE(request.toJson().toObject().contains("groups"));
    EXPECT_EQ(request.toJson().toObject().value("mode"), "hide-all-guess-one");
    EXPECT_EQ(OcclusionCreateRequest::fromJson(request.toJson()), request);
    request.groups = QList<OcclusionGroup>();
    EXPECT_EQ(request.toJson().toObject().value("groups"), QJsonArray());
    EXPECT_EQ(OcclusionCreateRequest::fromJson(request.toJson()), request);

    OcclusionCreateRequest other = request;
    other.mode = OcclusionMode::hideOneGuessOne;
    EXPECT_NE(other, request);

    const OcclusionGroup group = OcclusionGroup::fromJson(parsed(R"({"id":"g","maskIds":["m1","m2"]})"));
    EXPECT_FALSE(group.label);
    EXPECT_EQ(keys(group.toJson()), QStringList({"id", "maskIds"}));

    // Zero cards with an empty id list is a valid result, but a missing id list is not.
    const OcclusionCardsResult cards = OcclusionCardsResult::fromJson(parsed(R"({"created":0,"cardIds":[]})"));
    EXPECT_EQ(cards, (OcclusionCardsResult{0, {}}));
    EXPECT_THROW(OcclusionCardsResult::fromJson(parsed(R"({"created":0})")), DecodingError);
    // The count must be a whole number given as a number: neither "4" nor 4.5 is converted.
    EXPECT_THROW(OcclusionQuizResult::fromJson(parsed(R"({"quizId":"q","questionCount":"4"})")), DecodingError);
    EXPECT_THROW(OcclusionQuizResult::fromJson(parsed(R"({"quizId":"q","questionCount":4.5})")), DecodingError);

    EXPECT_EQ(OcclusionNoStoredPdfError(), OcclusionNoStoredPdfError());
    EXPECT_EQ(qHash(OcclusionNoStoredPdfError()), qHash(OcclusionNoStoredPdfError()));
}
