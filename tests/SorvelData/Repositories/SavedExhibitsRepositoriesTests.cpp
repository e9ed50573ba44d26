/*
 * Takes the live and the demo repository through the same save, list, tag, note and delete steps,
 * so that one can stand in for the other, and then checks where they differ: on changes to an
 * exhibit that was never saved, and on a missing or refusing database. The live repository writes
 * to the fixture's database, where document() reads the stored fields back without going through
 * the repository. The demo needs no database.
 */
#include "../DocumentStores/StoreTestSupport.h"

#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/Repositories/SavedExhibitsRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The file id is fixed, so within one set two calls with the same image id name the same exhibit.
SavedExhibit exhibit(const QString& imageId, qint64 savedAtMs, const QString& setId = "s1")
{
    return SavedExhibit::make(SavedExhibitKind::image, setId, "file-1", imageId, 3, "Alt", std::nullopt, "notes.pdf", savedAtMs,
                              std::nullopt, {}, std::nullopt, std::nullopt, false);
}

// Keeps the listing's order, so a comparison with the result checks the sorting too.
QList<QString> imageIds(const QList<SavedExhibit>& exhibits)
{
    QList<QString> ids;
    for (const SavedExhibit& entry : exhibits)
        ids.append(entry.imageId);
    return ids;
}

// Tags as the learner typed them: blanks around and inside, an empty one, a repeat in another
// case, a ninth distinct one, and one whose 32nd unit would split a surrogate pair.
const QList<QString> typedTags{" Cell  Biology ", "", "MITOSIS", "mitosis", "a", "b", "c", "d", "e",
                               QString(31, u'x') + QStringLiteral("\U0001F600"), "ninth"};
// Eight of the eleven typed tags remain. The long one is 31 units plus an emoji of two, 33 in all;
// a cut at 32 would leave half the emoji, so it ends at 31.
const QStringList normalizedTags{"cell biology", "mitosis", "a", "b", "c", "d", "e", QString(31, u'x')};

class SavedExhibitsTest : public DocumentStoreTest {
protected:
    // Gives nullopt when nothing is stored. It looks only under set "s1" and file "file-1".
    std::optional<DocumentFields> document(const QString& imageId) const
    {
        return stored(StorePaths::subject("u1", "s1").collection("savedExhibits").document(SavedExhibitRules::documentId("file-1", imageId)));
    }

    LiveSavedExhibitsRepository live{SavedExhibitsStore("u1", app)};
    DemoSavedExhibitsRepository demo;
};

} // namespace

TEST_F(SavedExhibitsTest, BothRepositoriesKeepOneExhibitPerFileAndImage)
{
    for (SavedExhibitsRepository* repository : std::initializer_list<SavedExhibitsRepository*>{&live, &demo}) {
        EXPECT_TRUE(repository->fetchSavedExhibits("s1").isEmpty());
        repository->saveExhibit(exhibit("img-1", 100));
        // Same file and image as the save before, so it replaces that one: the list has two
        // entries, not three, and the time is 300. Newest comes first, which puts 300 ahead of
        // 200, and the exhibit of "s2" stays out.
        repository->saveExhibit(exhibit("img-1", 300));
        repository->saveExhibit(exhibit("img-2", 200));
        repository->saveExhibit(exhibit("img-3", 50, "s2"));
        const QList<SavedExhibit> listed = repository->fetchSavedExhibits("s1");
        EXPECT_EQ(imageIds(listed), (QList<QString>{"img-1", "img-2"}));
        EXPECT_EQ(listed.first().savedAtMs, 300);

        repository->updateExhibitTags("s1", "file-1", "img-2", typedTags);
        repository->updateExhibitNote("s1", "file-1", "img-2", "  Look at the axis  ");
        SavedExhibit changed = repository->fetchSavedExhibits("s1").last();
        EXPECT_EQ(changed.tags, normalizedTags);
        EXPECT_EQ(changed.note, "Look at the axis");
        repository->updateExhibitNote("s1", "file-1", "img-2", "   ");
        EXPECT_EQ(repository->fetchSavedExhibits("s1").last().note, std::nullopt);

        repository->deleteExhibit("s1", "file-1", "img-1");
        EXPECT_EQ(imageIds(repository->fetchSavedExhibits("s1")), QList<QString>{"img-2"});
    }
    // The live note is cleared with a null, merged into the document.
    EXPECT_EQ(document("img-2")->value("note"), nil());
    // A field that neither update touched is still there, so the updates did not replace the
    // document.
    EXPECT_EQ(document("img-2")->value("fileName"), str("notes.pdf"));
}

TEST_F(SavedExhibitsTest, ChangesToAMissingExhibit)
{
    // Demo: ignored.
    demo.updateExhibitTags("s1", "file-1", "gone", {"x"});
    demo.updateExhibitNote("s1", "file-1", "gone", "note");
    demo.deleteExhibit("s9", "file-1", "gone");
    EXPECT_TRUE(demo.fetchSavedExhibits("s1").isEmpty());

    // Live: the merge write is sent without a read; the partial document does not list.
    live.updateExhibitTags("s1", "file-1", "gone", {"X"});
    // The new document holds the tags alone, in lower case as for a saved exhibit. The listing
    // passes over it instead of failing.
    EXPECT_EQ(document("gone"), (DocumentFields{{"tags", array({str("x")})}}));
    EXPECT_TRUE(live.fetchSavedExhibits("s1").isEmpty());
}

TEST_F(SavedExhibitsTest, LiveNeedsTheHostedServices)
{
    LiveSavedExhibitsRepository unconfiguredRepository{SavedExhibitsStore("u1", unconfigured)};
    expectNotConfigured([&] { unconfiguredRepository.saveExhibit(exhibit("img-1", 1)); });
    expectNotConfigured([&] { unconfiguredRepository.updateExhibitNote("s1", "file-1", "img-1", std::nullopt); });
    expectNotConfigured([&] { unconfiguredRepository.fetchSavedExhibits("s1"); });
    // The refused save must not have left anything in the fixture's database.
    EXPECT_EQ(document("img-1"), std::nullopt);

    // The refusal is set on the user's path and meets a delete far below it. The database's own
    // error code has to reach the caller.
    refuse("/userFlashcardSets/u1", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { live.deleteExhibit("s1", "file-1", "img-1"); });
}
