/*
 * Checks the replies for an upload's outline items and for semantic search hits. The tables settle
 * which members are required and of what type, and the last test looks at the decoded values and
 * the keys written back.
 */
#include "SorvelData/Wire/UploadOutlineDTOs.h"
#include "WireTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

TEST(UploadOutlineDTOs, DecodeTables)
{
    // A page range needs both ends as whole numbers: a missing end or 1.5 fails the item. Unknown
    // members such as extra are ignored.
    expectDecodeTable<UploadOutlineItemDTO>({
        {R"({"id": "c1", "pageRange": {"start": 0, "end": 3}, "source": "toc", "title": null, "confidence": 1})", true},
        {R"({"id": "c1", "pageRange": {"start": 0, "end": 3}, "source": "toc", "confidence": 0.75, "extra": [1]})", true},
        {R"({"id": "c1", "source": "toc"})", false},
        {R"({"id": "c1", "pageRange": {"start": 0}, "source": "toc"})", false},
        {R"({"id": "c1", "pageRange": {"start": 0, "end": 1.5}, "source": "toc"})", false},
        {R"({"id": "c1", "pageRange": {"start": 0, "end": 3}})", false},
        {R"({"id": "c1", "pageRange": {"start": 0, "end": 3}, "source": "toc", "headingPath": ["a", 1]})", false},
    });
    // id, text and score are required; the page members and vecScore may be missing.
    expectDecodeTable<SemanticSearchHitDTO>({
        {R"({"id": "h", "text": "t", "score": 1})", true},
        {R"({"id": "h", "text": "t", "score": 0.5, "pageIndices": [0, 4], "pageStart": 0, "pageEnd": 4, "vecScore": 0.1})", true},
        {R"({"id": "h", "text": "t"})", false},
        {R"({"id": "h", "score": 1})", false},
        {R"({"id": "h", "text": "t", "score": "1"})", false},
    });
}

TEST(UploadOutlineDTOs, PagesStayZeroBasedAndAbsentMembersAreOmitted)
{
    const auto item = *tryDecode<UploadOutlineItemDTO>(R"({"id": "c1", "pageRange": {"start": 0, "end": 3}, "source": "toc", "title": null})");
    // Page 0 stays 0: no shift to one-based numbers happens on decoding.
    EXPECT_EQ(item.pageRange.start, 0);
    EXPECT_EQ(item.pageRange.end, 3);
    EXPECT_EQ(item.title, std::nullopt);

    const auto hit = *tryDecode<SemanticSearchHitDTO>(R"({"id": "h", "text": "t", "score": 2})");
    EXPECT_EQ(hit.score, 2.0);
    EXPECT_EQ(hit.pageStart, std::nullopt);
    // The absent page members leave no keys, and keys come back sorted.
    EXPECT_EQ(keysOf(hit.toJson()), (QStringList{"id", "score", "text"}));
}
