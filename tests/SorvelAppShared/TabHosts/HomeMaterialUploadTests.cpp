/*
 * Shows the home panel for uploading material over one UploadViewModel with mocked repositories,
 * and follows it from the empty invitation through the upload sheet to the preparation of the
 * files. The model's uploads and its look-ups of files and quizzes run in the background, the
 * latter on the manual clock, so the tests poll for a state and then let the widgets settle before
 * searching the panel. Taps that leave the panel arrive in `selected`, and changes in the number
 * of uploaded files in `landings`. The cases also cover a panel without a tab switch, the quick
 * quiz card and where the keyboard focus goes when a part of the panel is replaced.
 */
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelAppShared/TabHosts/HomeMaterialUpload.h"
#include "SorvelAppShared/TabHosts/HomeUploadPreparation.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

class HomeMaterialUploadTest : public ::testing::Test {
protected:
    std::shared_ptr<NiceMock<UploadsRepositoryMock>> uploadsRepository = std::make_shared<NiceMock<UploadsRepositoryMock>>();
    std::shared_ptr<NiceMock<SetFilesRepositoryMock>> setFiles = std::make_shared<NiceMock<SetFilesRepositoryMock>>();
    std::shared_ptr<MockQuizzesRepository> quizzes = std::make_shared<MockQuizzesRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built from the mocks and the clock, which must stay declared above it. The model belongs to
    // the set named "set", the id the mocks' answers are registered for.
    std::shared_ptr<UploadViewModel> uploads = std::make_shared<UploadViewModel>(
        UploadFeatureDependencies{.uploadsRepository = uploadsRepository,
                                  .setFilesRepository = setFiles,
                                  .quizzesRepository = quizzes},
        QStringLiteral("set"), std::nullopt,
        UploadViewModelServices{.clock = clock, .random = std::make_shared<SeededRandom>(5)});
    QTemporaryDir folder;
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
    int landings = 0;

    // The upload's background work may still hold the repository when a test ends; it lets go
    // before the mocks are checked.
    ~HomeMaterialUploadTest() override
    {
        // Dropping the model releases the fixture's hold on it. A use count of 1 then means the
        // fixture's own pointer is the last one left, so no background upload can still call the
        // mock. The wait gives up after ten seconds.
        uploads.reset();
        processEventsUntil([&] { return uploadsRepository.use_count() == 1; }, std::chrono::seconds(10));
    }

    SubjectSelectTab select()
    {
        // Copies the payload, because the reference it gets need not outlive the call.
        return [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) { selected << std::pair{tab, payload}; };
    }

    void addPdf(const QString& name)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The header alone is enough here: the bytes are never read by the mocked upload, which
        // answers with a ready result.
        file.write("%PDF-1.4\n");
        file.close();
        // Starts the upload and returns without waiting for it; callers poll the model until the
        // file has landed. A failed ASSERT above ends this helper, not the test.
        uploads->addFiles({QUrl::fromLocalFile(file.fileName())}, UploadSourceKind::pdf);
    }
};

TEST_F(HomeMaterialUploadTest, TheInvitationOpensTheSheetThatStaysWhileTheFirstFileLands)
{
    ON_CALL(*uploadsRepository, uploadPdf(QString("set"), _, _))
        .WillByDefault(Return(UploadedPdf{.fileHash = "hash-a", .fileName = "a.pdf"}));
    HomeMaterialUpload panel(uploads, select(), [this] { ++landings; });
    panel.resize(600, 400);
    panel.show();
    // The button needs a laid-out window before its centre is a point a click can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QStringList texts;
    for (const ThemedText* text : panel.findChildren<ThemedText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Upload a PDF and your plan builds from it.")));
    auto* button = panel.findChild<QAbstractButton*>(QStringLiteral("plan.uploadPDFs"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(panel.showingUpload());
    auto* screen = panel.uploadSheet()->findChild<UploadView*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->accepts(), UploadSourceKind::pdf);
    // Offered because select() gave the panel a tab switch; with an empty one, as in the next
    // test, it is not.
    EXPECT_TRUE(screen->offersWarmup()) << "the workspace can open the quizzes place";

    addPdf(QStringLiteral("a.pdf"));
    ASSERT_TRUE(processEventsUntil([&] { return uploads->countUploadedItems() == 1; }));
    // The model's count changes before the panel has exchanged its widgets, so the search below
    // has to wait for the panel to settle.
    settleOrFail();
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("plan.uploadPDFs")), nullptr);
    EXPECT_NE(panel.findChild<HomeUploadPreparation*>(), nullptr) << "the panel shows the preparation";
    EXPECT_TRUE(panel.showingUpload()) << "the sheet belongs to the panel, not to the invitation";
    // The count went from 0 to 1, which is one call.
    EXPECT_EQ(landings, 1);

    // A file leaving lowers the count, which is a change as well.
    ASSERT_TRUE(processEventsUntil([&] { return !uploads->isUploading(); }));
    uploads->dismissResult(uploads->items().first().id);
    ASSERT_TRUE(processEventsUntil([&] { return landings == 2; }));
    SorvelSheetHost::containing(panel.uploadSheet())->dismiss();
    // Polled, because the sheet need not be gone when dismiss() returns.
    ASSERT_TRUE(processEventsUntil([&] { return !panel.showingUpload(); }));
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(HomeMaterialUploadTest, APanelShownWithFilesAlreadyThereCallsNothingAndWithoutTheWorkspaceOffersNoQuickQuiz)
{
    ON_CALL(*uploadsRepository, uploadPdf(QString("set"), _, _))
        .WillByDefault(Return(UploadedPdf{.fileHash = "hash-a", .fileName = "a.pdf"}));
    // The file lands before the panel exists, so the panel starts from a count of 1. That first
    // count is no change, and landings stays at 0.
    addPdf(QStringLiteral("a.pdf"));
    ASSERT_TRUE(processEventsUntil([&] { return uploads->countUploadedItems() == 1; }));
    HomeMaterialUpload panel(uploads, {}, [this] { ++landings; });
    panel.show();
    settleOrFail();
    EXPECT_EQ(landings, 0);
    EXPECT_NE(panel.findChild<HomeUploadPreparation*>(), nullptr);
    // With a file present the invitation and its button are absent, so the sheet is opened
    // directly.
    panel.showUpload();
    ASSERT_TRUE(panel.showingUpload());
    EXPECT_FALSE(panel.uploadSheet()->findChild<UploadView*>()->offersWarmup());
    SorvelSheetHost::containing(panel.uploadSheet())->dismiss();
}

TEST_F(HomeMaterialUploadTest, AQuickQuizReadyWhileTheFilePreparesOpensInTheQuizzesPlace)
{
    // One hash ties the three answers together: it is the upload's fileHash, the served file's id
    // and the quiz's fileHash.
    const QString hash(64, QLatin1Char('a'));
    ON_CALL(*uploadsRepository, uploadPdf(QString("set"), _, _)).WillByDefault(Return(UploadedPdf{.fileHash = hash, .fileName = "a.pdf"}));
    SetFile served;
    served.id = hash;
    served.fileName = QStringLiteral("a.pdf");
    // Still processing, so the quiz is offered while the file prepares; the next test shows that a
    // failed file loses its quiz.
    served.ingestState = SetFileIngestState::processing;
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{served}));
    Quiz warmup;
    warmup.id = QStringLiteral("warmup:a");
    warmup.fileHash = hash;
    warmup.name = QStringLiteral("Cells warm-up");
    warmup.questions = QList<QuizQuestion>(2);
    ON_CALL(*quizzes, listQuizzes(QString("set"))).WillByDefault(Return(QList<Quiz>{warmup}));
    // The quiz is both listed and readable by its id, so the mock answers whichever way the model
    // asks for it.
    ON_CALL(*quizzes, readQuiz(QString("set"), QString("warmup:a"))).WillByDefault(Return(warmup));

    HomeMaterialUpload panel(uploads, select(), [] {});
    panel.resize(600, 500);
    panel.show();
    addPdf(QStringLiteral("a.pdf"));
    // The preparation is watched on the clock: a pass after the file has landed finds the quiz.
    ASSERT_TRUE(processEventsUntil([&] {
        // Every poll moves the clock on by one second, so passes keep coming until the quiz is
        // found. The ten-second limit is real time, not the clock's.
        clock->advance(std::chrono::seconds(1));
        return uploads->warmupQuiz().has_value();
    }, std::chrono::seconds(10)));
    SorvelWarmupReadyCard* card = nullptr;
    // The assignment inside the condition is intended: it keeps the card that ended the wait for
    // the checks below.
    ASSERT_TRUE(processEventsUntil([&] { return (card = panel.findChild<SorvelWarmupReadyCard*>()) != nullptr; }));
    QStringList texts;
    for (const ThemedText* text : card->findChildren<ThemedText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quick quiz ready")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Cells warm-up")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Practice from your file while it prepares.")));
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("readyNow.later")), nullptr) << "start is its only control";
    auto* start = card->findChild<QAbstractButton*>(QStringLiteral("readyNow.start"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    // Checked without waiting: the click calls the tab switch directly.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first, SubjectTab::quizzes);
    EXPECT_EQ(selected.first().second, SubjectTabPayload{.quizId = QStringLiteral("warmup:a")});

    // Without the workspace's tab switch the same model shows no card.
    HomeUploadPreparation alone(uploads, {});
    alone.show();
    settleOrFail();
    EXPECT_EQ(alone.findChild<SorvelWarmupReadyCard*>(), nullptr);
}

// What comes and goes in the panel keeps the keyboard on a control that stays and hands the
// keyboard of one that goes to what stands in its place: news that changes nothing leaves it on the
// quick quiz's Start; the quiz's file failing hands it to the preparation beneath (the next file's
// quiz, coming later, takes nothing); the last file dismissed by Space hands it to the invitation.
TEST_F(HomeMaterialUploadTest, TheKeyboardGoesToWhatComesInThePlaceOfWhatGoes)
{
    const QString hashA(64, QLatin1Char('a'));
    const QString hashB(64, QLatin1Char('b'));
    ON_CALL(*uploadsRepository, uploadPdf(QString("set"), _, _))
        .WillByDefault([&](const QString&, const QString& path, const UploadProgressHandler&) {
            // The answer is chosen by the path rather than by the order of calls, since either
            // file may be uploaded first.
            const bool a = path.endsWith(QStringLiteral("a.pdf"));
            return UploadedPdf{.fileHash = a ? hashA : hashB, .fileName = a ? "a.pdf" : "b.pdf"};
        });
    // The server's files, set by the test between passes of the preparation (which reads them on
    // its own thread).
    std::mutex servedLock;
    QHash<QString, SetFileIngestState> states{{hashA, SetFileIngestState::processing}, {hashB, SetFileIngestState::processing}};
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault([&](const QString&) {
        // Shares its lock with fail() below, so a pass sees a file's state either before or after
        // the change.
        std::lock_guard lock(servedLock);
        QList<SetFile> served;
        for (const QString& hash : {hashA, hashB}) {
            SetFile file;
            file.id = hash;
            file.fileName = hash == hashA ? QStringLiteral("a.pdf") : QStringLiteral("b.pdf");
            file.ingestState = states.value(hash);
            served << file;
        }
        return served;
    });
    const auto warmupOf = [](const QString& hash, const QString& name) {
        Quiz quiz;
        // Gives "warmup:a" and "warmup:b", from the first letter of each hash.
        quiz.id = QStringLiteral("warmup:") + hash.left(1);
        quiz.fileHash = hash;
        quiz.name = name;
        quiz.questions = QList<QuizQuestion>(2);
        return quiz;
    };
    const Quiz warmupA = warmupOf(hashA, QStringLiteral("Cells warm-up"));
    const Quiz warmupB = warmupOf(hashB, QStringLiteral("Tissues warm-up"));
    ON_CALL(*quizzes, listQuizzes(QString("set"))).WillByDefault(Return(QList<Quiz>{warmupA, warmupB}));
    ON_CALL(*quizzes, readQuiz(QString("set"), warmupA.id)).WillByDefault(Return(warmupA));
    ON_CALL(*quizzes, readQuiz(QString("set"), warmupB.id)).WillByDefault(Return(warmupB));
    const auto fail = [&](const QString& hash) {
        std::lock_guard lock(servedLock);
        states[hash] = SetFileIngestState::failed;
    };
    // The preparation is watched on the clock: passes run until the quick quiz offered is
    // `wanted`'s (its file's hash; none for no quiz).
    const auto quickQuizOf = [&](const auto& wanted) {
        // Moves the clock on by a second per poll until the predicate accepts the offered hash.
        // How many passes that takes does not matter to the caller, and the result is false after
        // ten seconds of real time.
        return processEventsUntil([&] {
            clock->advance(std::chrono::seconds(1));
            const std::optional<Quiz>& quiz = uploads->warmupQuiz();
            return wanted(quiz ? quiz->fileHash : std::nullopt);
        }, std::chrono::seconds(10));
    };
    // Compares optionals, so is(std::nullopt) accepts just the state without a quiz, while a hash
    // also requires that a quiz is there.
    const auto is = [](const std::optional<QString>& hash) { return [hash](const std::optional<QString>& offered) { return offered == hash; }; };

    HomeMaterialUpload panel(uploads, select(), [] {});
    panel.resize(600, 700);
    panel.show();
    // QApplication::focusWidget() reports a widget of the active window, so the focus checks need
    // the panel to be active.
    QApplication::setActiveWindow(&panel);
    addPdf(QStringLiteral("a.pdf"));
    addPdf(QStringLiteral("b.pdf"));
    // Whichever file lands first has its quiz offered first.
    std::optional<QString> first;
    // The predicate also stores what it saw, so `first` ends up with the hash that stopped the
    // wait. The rest of the test is written in terms of first and second and holds for either
    // order of landing.
    ASSERT_TRUE(quickQuizOf([&](const std::optional<QString>& offered) { return (first = offered).has_value(); }));
    const QString second = *first == hashA ? hashB : hashA;
    settleOrFail();
    // Searched again on every call, because the card may have been replaced since the last look.
    const auto start = [&] { return panel.findChild<QAbstractButton*>(QStringLiteral("readyNow.start")); };
    ASSERT_NE(start(), nullptr);
    KeyboardConventions::giveKeyboardWithRing(start());
    // Having the focus is not enough: the control must show the keyboard ring too. A null control
    // counts as not focused.
    const auto ringedOn = [](const QWidget* control) {
        return control && QApplication::focusWidget() == control && KeyboardConventions::hasRing(control);
    };
    ASSERT_TRUE(ringedOn(start()));
    {
        SCOPED_TRACE("the same news");
        // Becomes null if the button is destroyed, so a card rebuilt with a new Start button fails
        // the check even if the new button has the focus.
        const QPointer<QAbstractButton> before = start();
        for (int pass = 0; pass < 3; ++pass) {
            // Announces a change without making one; three rounds show that repeated news does not
            // rebuild the card or move the focus.
            emit uploads->changed();
            settleOrFail();
        }
        EXPECT_TRUE(ringedOn(before.data()));
    }
    {
        SCOPED_TRACE("the quick quiz's file failed");
        fail(*first);
        // Its card goes first; the next file's quiz is found by a later pass, and takes nothing.
        ASSERT_TRUE(quickQuizOf(is(second)));
        settleOrFail();
        const auto* preparation = panel.findChild<UploadPreparationCard*>();
        ASSERT_NE(preparation, nullptr);
        QWidget* focus = QApplication::focusWidget();
        // Any control inside the preparation card will do, as long as it has both the focus and
        // the ring.
        EXPECT_TRUE(focus && preparation->isAncestorOf(focus) && KeyboardConventions::hasRing(focus))
            << "on the preparation beneath, not " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    }
    {
        SCOPED_TRACE("the last file dismissed by Space");
        // With this both files have failed, so the next accepted state is that no quiz is offered.
        fail(second);
        ASSERT_TRUE(quickQuizOf(is(std::nullopt)));
        ASSERT_TRUE(processEventsUntil([&] { return !uploads->isUploading(); }));
        // One of the two results is removed through the model, so the button pressed below belongs
        // to the last file, whose dismissal empties the panel.
        uploads->dismissResult(uploads->items().first().id);
        settleOrFail();
        ASSERT_EQ(uploads->items().size(), 1);
        auto* dismiss = panel.findChild<QAbstractButton*>(QStringLiteral("upload.dismissResult"));
        ASSERT_NE(dismiss, nullptr);
        KeyboardConventions::giveKeyboardWithRing(dismiss);
        // A real key press on the focused button, so the control that holds the keyboard is
        // removed by its own action. That is the case where the focus would otherwise have nowhere
        // to go.
        QTest::keyClick(dismiss, Qt::Key_Space);
        settleOrFail();
        EXPECT_TRUE(uploads->items().isEmpty());
        EXPECT_EQ(panel.findChild<HomeUploadPreparation*>(), nullptr);
        EXPECT_TRUE(ringedOn(panel.findChild<QAbstractButton*>(QStringLiteral("plan.uploadPDFs")))) << "on the invitation in its place";
    }
}

TEST(HomeQuizOpening, AsksForTheQuizzesPlaceWithTheQuizIdAlone)
{
    std::optional<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> asked;
    HomeUploadPreparation::openQuiz([&](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) { asked = {tab, payload}; },
                                    QStringLiteral(" warmup:a"));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->first, SubjectTab::quizzes);
    EXPECT_EQ(asked->second, SubjectTabPayload{.quizId = QStringLiteral(" warmup:a")});
    HomeUploadPreparation::openQuiz({}, QStringLiteral("q")); // no workspace: nothing to call
}

} // namespace
