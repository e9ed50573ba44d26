/*
 * Drives the two list view models over mocked repositories and checks which items they hold, and
 * whether an error sentence is set, after deletes and after loads that succeed or fail. Loads and
 * deletes finish later: a test passes a callback that sets a flag, runs the event loop until the
 * flag is set, and only then reads the model. A flag used twice must go back to false first, or
 * the second wait ends at once. Items come from two small builders, and the parameterised tests
 * take input and expected result from tables, so a new case is one more row.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"
#include "support/CaseNames.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

// An empty title becomes nullopt, not an empty string. The item has no generation, which is what
// keeps it out of the study guides list.
SetDocumentListItem note(const QString& id, const QString& title = {})
{
    return {.id = id, .title = title.isEmpty() ? std::nullopt : std::optional(title)};
}

// Builds on note(id), so the title stays unset. A nullopt fileHash makes a guide that belongs to
// no file.
SetDocumentListItem guide(const QString& id, std::optional<QString> fileHash)
{
    SetDocumentListItem item = note(id);
    item.fileHash = std::move(fileHash);
    item.generation = SetDocumentGeneration{.kind = "studyGuide", .status = "ready"};
    return item;
}

struct DeleteCase {
    const char* name;
    QList<QString> listed;
    // Positions in the listed order. The set itself has no order, yet attempted is compared as a
    // list, so the models must delete by position and not by set iteration.
    QSet<int> offsets;
    // The id whose delete fails; none when all succeed.
    QString failing;
    // Ids in the order the repository was asked, including the one that failed.
    QList<QString> attempted;
    QList<QString> remaining;
    bool showsError;
};

class DocumentsDelete : public ::testing::TestWithParam<DeleteCase> {};

// Both lists delete the same way: one after another, stopping at a failure; those the server
// deleted leave the list even then, and the failure's sentence stays.
TEST_P(DocumentsDelete, DeletesInOrderAndDropsOnlyWhatWasDeleted)
{
    const DeleteCase& c = GetParam();
    for (bool guides : {false, true}) {
        auto repository = std::make_shared<testing::MockDocumentsRepository>();
        QList<SetDocumentListItem> listed;
        for (const QString& id : c.listed)
            listed.append(guides ? guide(id, std::nullopt) : note(id));
        // Keeps returning the full list, so a model that listed again after deleting would bring
        // the deleted rows back and fail the check on remaining.
        ON_CALL(*repository, listDocuments(QString("set"))).WillByDefault(Return(listed));
        QList<QString> attempted;
        // The id is recorded before the throw, so a failing delete still counts as attempted. With
        // a, b, c and b failing, a and b are recorded, c is never asked for, and b and c remain.
        ON_CALL(*repository, deleteDocument(QString("set"), _)).WillByDefault([&](const QString&, const QString& id) {
            attempted.append(id);
            if (id == c.failing)
                throw SorvelError::network();
        });
        const DocumentsFeatureDependencies dependencies{
            .documentsRepository = repository, .setFilesRepository = std::make_shared<testing::MockSetFilesRepository>()};
        bool done = false;
        QList<QString> remaining;
        std::optional<QString> error;
        if (guides) {
            StudyGuidesListViewModel model(dependencies, "set", std::nullopt);
            model.load([&] { done = true; });
            ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
            done = false;
            model.deleteAtOffsets(c.offsets, [&] { done = true; });
            ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
            // Copied out here because the model lives only inside this branch, while the checks
            // below serve both lists.
            remaining = testing::idsOf(model.guides());
            error = model.errorMessage();
        } else {
            DocumentsViewModel model(dependencies, "set");
            model.load([&] { done = true; });
            ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
            done = false;
            model.deleteAtOffsets(c.offsets, [&] { done = true; });
            ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
            remaining = testing::idsOf(model.documents());
            error = model.errorMessage();
        }
        EXPECT_EQ(attempted, c.attempted) << (guides ? "guides" : "documents");
        EXPECT_EQ(remaining, c.remaining) << (guides ? "guides" : "documents");
        EXPECT_EQ(error.has_value(), c.showsError) << (guides ? "guides" : "documents");
        // The sentence must be the one FeatureLog gives for the same error, so rewording it there
        // does not break this test.
        if (c.showsError) {
            EXPECT_EQ(error, FeatureLog::userMessage(std::make_exception_ptr(SorvelError::network())));
        }
    }
}

// Offsets outside the list are skipped without an error: {0, 7} over three items deletes only the
// first. With nothing to delete the completion callback must still run, or the wait times out. In
// the last row offset 2 picks the second "a"; one delete goes out and both rows with that id
// leave, so rows are dropped by id and not by position.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsDelete,
    ::testing::Values(DeleteCase{"empty offsets", {"a", "b"}, {}, {}, {}, {"a", "b"}, false},
                      DeleteCase{"offsets past the end", {"a", "b", "c"}, {0, 7}, {}, {"a"}, {"b", "c"}, false},
                      DeleteCase{"all outside", {"a"}, {-1, 3}, {}, {}, {"a"}, false},
                      DeleteCase{"second of three fails", {"a", "b", "c"}, {0, 1, 2}, "b", {"a", "b"}, {"b", "c"}, true},
                      DeleteCase{"first fails", {"a", "b"}, {0, 1}, "a", {"a"}, {"a", "b"}, true},
                      DeleteCase{"a shared id goes twice", {"a", "x", "a"}, {2}, {}, {"a"}, {"x"}, false}),
    testing::CaseName());

TEST(DocumentsViewModel, AFailedLoadKeepsTheEarlierList)
{
    auto repository = std::make_shared<testing::MockDocumentsRepository>();
    // The two answers are used in order, and a third listing would fail the test.
    EXPECT_CALL(*repository, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{note("a")}))
        .WillOnce(Throw(SorvelError::network()));
    DocumentsViewModel model({.documentsRepository = repository}, "set");
    bool done = false;
    model.load([&] { done = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    done = false;
    model.load([&] { done = true; });
    // No events have run since load was called, so the flag must be set before load returns.
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    EXPECT_EQ(testing::idsOf(model.documents()), QStringList{"a"});
    EXPECT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.isLoading());
}

struct GuidesCase {
    const char* name;
    // nullopt and an empty string both ask for the guides of the whole subject.
    std::optional<QString> fileHash;
    QList<QString> shown;
};

class StudyGuidesByFile : public ::testing::TestWithParam<GuidesCase> {};

TEST_P(StudyGuidesByFile, ListsOnlyTheGuidesAskedFor)
{
    auto repository = std::make_shared<testing::MockDocumentsRepository>();
    auto files = std::make_shared<testing::MockSetFilesRepository>();
    // Both items carry the hash f1, so only their kind can keep them out. The second differs from
    // "studyGuide" in one capital letter, which makes the comparison case-sensitive.
    SetDocumentListItem otherKind = guide("quiz", "f1");
    otherKind.generation->kind = "quiz";
    SetDocumentListItem upperKind = guide("upper", "f1");
    upperKind.generation->kind = "StudyGuide";
    ON_CALL(*repository, listDocuments(QString("set")))
        .WillByDefault(Return(QList<SetDocumentListItem>{note("n1"), guide("g1", "f1"), guide("g2", "f2"),
                                                         guide("loose", std::nullopt), otherKind, upperKind}));
    ON_CALL(*files, fetchSetFilesWithPlanConfig(QString("set")))
        .WillByDefault(Return(QList<SetFile>{{.id = "f1", .fileName = "One.pdf"}, {.id = "f1", .fileName = "Later.pdf"},
                                             {.id = "f2", .fileName = "Two.pdf"}}));
    StudyGuidesListViewModel model({.documentsRepository = repository, .setFilesRepository = files}, "set",
                                   GetParam().fileHash);
    bool done = false;
    model.load([&] { done = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    EXPECT_EQ(testing::idsOf(model.guides()), GetParam().shown);
    EXPECT_EQ(model.fileNamesByHash().value("f1"), "One.pdf"); // the first of two files with one id
    EXPECT_FALSE(model.errorMessage());
}

// "loose" has no hash: it shows for the whole subject but not when one file is asked for. With
// "f2", g1 falls out by its hash and g2 is left.
INSTANTIATE_TEST_SUITE_P(Cases, StudyGuidesByFile,
                         ::testing::Values(GuidesCase{"whole subject", std::nullopt, {"g1", "g2", "loose"}},
                                           GuidesCase{"empty hash", QString(), {"g1", "g2", "loose"}},
                                           GuidesCase{"one file", "f2", {"g2"}}),
                         testing::CaseName());

TEST(StudyGuidesListViewModel, FailuresKeepWhatWasShown)
{
    auto repository = std::make_shared<testing::MockDocumentsRepository>();
    auto files = std::make_shared<testing::MockSetFilesRepository>();
    // Three listings but only two file fetches are allowed. The third load, whose listing throws,
    // must therefore end without asking for the file names.
    EXPECT_CALL(*repository, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1", "f1")}))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1", "f1"), guide("g2", "f1")}))
        .WillOnce(Throw(SorvelError::network()));
    EXPECT_CALL(*files, fetchSetFilesWithPlanConfig(QString("set")))
        .WillOnce(Return(QList<SetFile>{{.id = "f1", .fileName = "One.pdf"}}))
        .WillOnce(Throw(SorvelError::network()));
    StudyGuidesListViewModel model({.documentsRepository = repository, .setFilesRepository = files}, "set", std::nullopt);
    // Each call has its own flag, so nothing needs resetting between loads. A failed ASSERT in
    // here leaves only the lambda, and the test goes on.
    auto loadOnce = [&] {
        bool done = false;
        model.load([&] { done = true; });
        ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    };
    loadOnce();
    // The file names fail: the new guides show, silently, with the names of before.
    loadOnce();
    EXPECT_EQ(testing::idsOf(model.guides()), (QStringList{"g1", "g2"}));
    EXPECT_EQ(model.fileNamesByHash().value("f1"), "One.pdf");
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.isLoading());
    // The listing fails: the guides of before stay under the sentence.
    loadOnce();
    EXPECT_EQ(testing::idsOf(model.guides()), (QStringList{"g1", "g2"}));
    EXPECT_TRUE(model.errorMessage());
}

} // namespace
} // namespace sorvel
