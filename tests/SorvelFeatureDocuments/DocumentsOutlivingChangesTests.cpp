#include "ViewerFakes.h"

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"
#include "support/HeldCall.h"
#include "support/Settle.h"

#include <memory>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

namespace documentsOutliving {

struct OutlivingChange : ::testing::Test, ViewerFixture {
    std::shared_ptr<SavedExhibitsLibraryViewModel> loadedLibrary()
    {
        auto model = std::make_shared<SavedExhibitsLibraryViewModel>(exhibits, uploads, QStringLiteral("set"),
                                                                     SavedExhibitsLibraryViewModel::Services{.clock = clock});
        await([&](auto done) { model->load(false, done); });
        return model;
    }
};

// The learner changed something and the screen closed before the server answered: the change is
// not cut off, only the screen's own update is dropped.
TEST_F(OutlivingChange, WhatTheLearnerChangedReachesTheServerWhenTheScreenClosesFirst)
{
    struct Case {
        const char* name;
        // Installs the held call; `held` runs inside it, before it answers.
        std::function<void(const std::function<void()>& held)> hold;
        // Opens the screen's model, starts the change and hands the model over to be released.
        std::function<std::shared_ptr<void>()> start;
        int answers = 1;
        // What the worker has written once the change went through; waited for, since the held
        // call answers before the store takes the change.
        std::function<bool()> reached = [] { return true; };
    };
    const QList<Case> cases{
        {"documentDeletes",
         [&](const std::function<void()>& held) {
             ON_CALL(*documents, deleteDocument(QString("set"), _)).WillByDefault([held](const QString&, const QString&) { held(); });
         },
         [&]() -> std::shared_ptr<void> {
             ON_CALL(*documents, listDocuments(QString("set")))
                 .WillByDefault(Return(QList<SetDocumentListItem>{{.id = QStringLiteral("a")}, {.id = QStringLiteral("b")}}));
             auto model = std::make_shared<DocumentsViewModel>(dependencies(), QStringLiteral("set"));
             await([&](auto done) { model->load(done); });
             model->deleteAtOffsets({0, 1});
             return model;
         },
         2},
        {"libraryRemoval",
         [&](const std::function<void()>& held) { exhibits->beforeChange = held; },
         [&]() -> std::shared_ptr<void> {
             auto model = loadedLibrary();
             model->remove(model->exhibits().first(), {});
             return model;
         },
         1, [&] { return exhibits->stored().isEmpty(); }},
        {"libraryNote",
         [&](const std::function<void()>& held) { exhibits->beforeChange = held; },
         [&]() -> std::shared_ptr<void> {
             auto model = loadedLibrary();
             model->updateNote(model->exhibits().first(), QStringLiteral("remember"), {});
             return model;
         },
         1, [&] { return exhibits->stored().first().note == QStringLiteral("remember"); }},
        // A reader's bookmark: its marks work in the reader's task bag and go with it.
        {"readerBookmark",
         [&](const std::function<void()>& held) { exhibits->beforeChange = held; },
         [&]() -> std::shared_ptr<void> {
             struct Reader {
                 QObject owner;
                 TaskBag tasks;
                 SavedExhibitMarks marks;
                 explicit Reader(std::shared_ptr<SavedExhibitsRepository> repository) : marks(&owner, tasks, std::move(repository), [] {}) {}
             };
             auto reader = std::make_shared<Reader>(exhibits);
             reader->marks.save(exhibitOf(QStringLiteral("hash"), QStringLiteral("fresh")), {});
             return reader;
         },
         1, [&] { return exhibits->stored().last().imageId == QStringLiteral("fresh"); }},
        {"viewEvent",
         [&](const std::function<void()>& held) {
             EXPECT_CALL(*activity, recordEvent(_)).WillOnce([held](const StudyActivityEvent&) { held(); });
         },
         [&]() -> std::shared_ptr<void> {
             const QString download = writePdf(dir.filePath(QStringLiteral("download.pdf")), 2);
             ON_CALL(*uploads, fetchPdfURL(_, _))
                 .WillByDefault(Return(PdfViewUrl{.url = QStringLiteral("https://files.example/x.pdf"), .fingerprint = std::nullopt,
                                                  .fileName = QStringLiteral("Biology.pdf")}));
             ON_CALL(*uploads, downloadPdf(_)).WillByDefault(Return(download));
             ON_CALL(*uploads, fetchOutlines(_, _)).WillByDefault(Return(QList<PdfChapter>{}));
             std::shared_ptr<PdfViewerViewModel> model = makeModel();
             model->loadDocument();
             return model;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(exhibits->mutex);
            exhibits->exhibits = {exhibitOf(QStringLiteral("hash"), QStringLiteral("saved"))};
        }
        const auto held = std::make_shared<HeldCall>();
        c.hold(held->hook());
        std::shared_ptr<void> screen = c.start();
        ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() > 0; }));
        screen.reset();
        // The release lands before the answer.
        settleOrFail(Settling::Held::work);
        held->answer();
        EXPECT_TRUE(processEventsUntil([&] { return held->answers() == c.answers; }));
        // The store's own state, not the hook: the worker takes the change after the hook returned,
        // and the hook is swapped below only once the worker has left it.
        EXPECT_TRUE(processEventsUntil([&] { return c.reached(); }, std::chrono::seconds(30))) << "the change never reached the store";
        exhibits->beforeChange = [] {};
        ::testing::Mock::VerifyAndClearExpectations(activity.get());
    }
}

} // namespace documentsOutliving
