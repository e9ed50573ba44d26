// The materials step on screen over the flow: picking PDFs, the transfer's buttons, the
// preparation error, and starting without materials.
#include "OnboardingScreenFixture.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureOnboarding/Steps/MaterialsStepView.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "support/FileSizeLimit.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/QtFileDialogDriver.h"
#include "support/Settle.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QThread>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;

namespace {

// Shows the materials step either inside the whole flow, through host(), or on its own over the
// fixture's draft, through show(). Most checks look widgets up by object name, so renaming one in
// the view breaks them.
class OnboardingMaterialsScreen : public OnboardingScreenTest {
protected:
    // The server knows nothing about the learner by default, so what a hosted flow shows comes
    // from the draft it was given.
    OnboardingMaterialsScreen()
    {
        ON_CALL(*onboarding, fetchOnboarding()).WillByDefault(::testing::Return(OnboardingResponse{}));
    }

    QStringList batchNames(const OnboardingContainerView& view) const
    {
        // Adds " sent" to a file that has a hash, so comparing one list checks the names, their
        // order and what has been accepted. A batch of one sent and one unsent file reads
        // "Cells.pdf sent", "Genes.pdf".
        QStringList names;
        for (const auto& file : view.viewModel()->draft().materialBatch())
            names << file.fileName + (file.fileHash ? QStringLiteral(" sent") : QString());
        return names;
    }
    // What the transfer offers under the rows.
    QStringList transferButtons() const
    {
        // Keeps the part after the last dot, so onboarding.materials.retryUpload becomes
        // retryUpload. The order is fixed by this loop and not by the layout.
        QStringList names;
        for (const char* name : {"onboarding.materials.cancelTransfer", "onboarding.materials.retryUpload"})
            if (shown(QString::fromLatin1(name)))
                names << QString::fromLatin1(name).section(u'.', -1);
        return names;
    }
    // A learner who chose to start without materials and came back to the first step.
    static OnboardingDraft withoutMaterials()
    {
        OnboardingDraft stored;
        stored.noMaterialsYet = true;
        stored.lastStepIndex = 0;
        return stored;
    }
};

TEST_F(OnboardingMaterialsScreen, ATooLargePickIsNamedOnOneLineAndTheOthersAreSent)
{
    OnboardingContainerView* view = host();
    // 500 MB is counted as 500 x 1024 x 1024 = 524,288,000 bytes, so Atlas.pdf is one byte over.
    // It stands between two good files, which shows that a refused pick does not end the import.
    chooser->files = {QUrl::fromLocalFile(makePdf(QStringLiteral("Cells.pdf"))),
                      QUrl::fromLocalFile(makePdf(QStringLiteral("Atlas.pdf"), 524'288'001)),
                      QUrl::fromLocalFile(makePdf(QStringLiteral("Genes.pdf")))};
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.choose")));
    EXPECT_EQ(chooser->openings, 1);
    // The last hash can be in the draft before the run has ended, so the wait also asks for the
    // upload to be over; otherwise the cancel button might still be on screen.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return batchNames(*view) == QStringList{"Cells.pdf sent", "Genes.pdf sent"} && !view->viewModel()->isUploadingMaterials();
    })) << batchNames(*view).join(", ").toStdString();
    settle();
    auto* line = shown<ThemedText>(QStringLiteral("onboarding.materials.importError"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Atlas.pdf: choose a PDF no larger than 500 MB."));
    // The refused pick has its line while the panel shows the accepted files; neither replaces the
    // other.
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.panel")), nullptr);
    EXPECT_EQ(transferButtons(), QStringList{}) << "every file is sent: nothing to cancel or retry";
}

// A copy that fails on a full disk says so on the step's line, and the page moves to that line, at the
// foot of the step, so the learner who picked at the top reads it.
TEST_F(OnboardingMaterialsScreen, AFailedCopySaysWhyWhereTheLearnerSeesIt)
{
    OnboardingContainerView* view = host();
    // Fixes the window's size, so whether the line is in view does not depend on the platform's
    // default.
    view->window()->resize(1080, 720);
    chooser->files = {QUrl::fromLocalFile(makePdf(QStringLiteral("real450.pdf"), 200'000))};
    // The 200,000-byte PDF is written before the limit is set, because the limit of 65,536 bytes
    // would stop the test's own file as well. Only the flow's copy is meant to hit it.
    std::optional<FileSizeLimit> fullVolume(std::in_place, 64 * 1024);
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.choose")));
    ThemedText* line = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        line = shown<ThemedText>(QStringLiteral("onboarding.materials.preparationErrorLine"));
        return line && !view->viewModel()->isUploadingMaterials();
    }));
    // Lifts the limit as soon as the error is shown, so nothing written later in the test fails
    // because of it.
    fullVolume.reset();
    EXPECT_EQ(line->text(), "Sorvel could not copy real450.pdf: the disk is full. Free some space and try again.");
    // A QScrollArea holds its content inside a viewport, so the three steps up from the line are
    // the content, the viewport and the scroll area. Nesting the line deeper in the step makes
    // this cast null.
    auto* scroll = qobject_cast<QScrollArea*>(line->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // The scroll can follow the error by a few events, so the position is polled. The whole line
    // has to lie inside the viewport, not just its top edge.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        const QRect onPage(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        return scroll->viewport()->rect().contains(onPage);
    })) << "the sentence lies out of view";
}

// "Choose PDFs" is off while its pick is copied; when the copy fails the keyboard is on it again, so
// the learner's next Space chooses again rather than pressing the "No PDF yet" beside it, which
// would move on without materials.
TEST_F(OnboardingMaterialsScreen, AFailedCopyGivesTheKeyboardBackToChoosePdfs)
{
    OnboardingContainerView* view = host();
    view->window()->activateWindow();
    // Qt reports a focus widget only for an active window, so without this wait the focus check
    // below could fail for no fault of the step.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    auto* choose = shown<QAbstractButton>(QStringLiteral("onboarding.materials.choose"));
    ASSERT_NE(choose, nullptr);
    choose->setFocus(Qt::TabFocusReason);
    chooser->files = {QUrl::fromLocalFile(makePdf(QStringLiteral("real450.pdf"), 200'000))};
    std::optional<FileSizeLimit> fullVolume(std::in_place, 64 * 1024);
    // The pick starts from the keyboard, because a disabled button loses its focus and that is the
    // state the step has to recover from.
    QTest::keyClick(choose, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return shown(QStringLiteral("onboarding.materials.preparationErrorLine")) && !view->viewModel()->isUploadingMaterials();
    }));
    fullVolume.reset();
    // The button is enabled again and the focus returned after the error appears, so both are read
    // only once the events have run out.
    settleOrFail();
    ASSERT_TRUE(choose->isEnabled());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, choose) << "the keyboard is on " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    chooser->files.clear(); // this time the dialog is cancelled
    // The key goes to whatever holds the focus, as a learner's would. Sending it straight to the
    // choose button would hide a focus that had landed on "No PDF yet".
    QTest::keyClick(focus ? focus : view, Qt::Key_Space);
    settleOrFail();
    // One opening came from the first Space and one from this one.
    EXPECT_EQ(chooser->openings, 2) << "the second Space chooses again";
    EXPECT_FALSE(view->viewModel()->draft().noMaterialsYet) << "the second Space started without materials";
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.choose")), nullptr) << "the step moved on";
}

// Picks that are no files (a named pipe, a link to nothing, a link to /dev/zero) are named on the
// step's line, the PDF beside them is sent; every pick is opened off the GUI thread.
TEST_F(OnboardingMaterialsScreen, PicksThatAreNoFilesAreNamedAndEveryPickIsReadOffTheGuiThread)
{
    // The watcher is called on whichever thread opens the pick, so the list it fills needs a lock.
    std::mutex mutex;
    QStringList openedOnTheGuiThread;
    watchPickedFileOpens([&](const QString& path) {
        std::lock_guard lock(mutex);
        if (QThread::currentThread() == qApp->thread())
            openedOnTheGuiThread << QFileInfo(path).fileName();
    });
    // The watcher refers to locals of this test, so it has to be gone before they are. The guard
    // is declared after them and therefore runs first, also when an ASSERT leaves the test early.
    const auto unwatch = qScopeGuard([] { watchPickedFileOpens({}); });
    OnboardingContainerView* view = host();
    const QString cells = makePdf(QStringLiteral("Cells.pdf"));
    // The three odd picks are made in the same folder as the real PDF.
    const PicksThatAreNoFiles none(QFileInfo(cells).absolutePath(), QStringLiteral("fifo.pdf"), QStringLiteral("broken.pdf"),
                                   QStringLiteral("zero.pdf"));
    ASSERT_TRUE(none.made());
    // The good file comes second, so the messages below also show that the refused picks keep the
    // order in which they were chosen.
    chooser->files = {QUrl::fromLocalFile(none.pipe.path()), QUrl::fromLocalFile(cells), QUrl::fromLocalFile(none.dangling),
                      QUrl::fromLocalFile(none.device)};
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.choose")));
    // Has a longer limit than the other waits here, as four picks are opened and one of them is a
    // pipe.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            settle();
            return batchNames(*view) == QStringList{"Cells.pdf sent"} && !view->viewModel()->isUploadingMaterials();
        },
        std::chrono::seconds(30)))
        << batchNames(*view).join(", ").toStdString();
    settle();
    auto* line = shown<ThemedText>(QStringLiteral("onboarding.materials.importError"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("fifo.pdf: this file can't be read. Choose another PDF.\n"
                                           "broken.pdf: this file can't be read. Choose another PDF.\n"
                                           "zero.pdf: this file can't be read. Choose another PDF."));
    // Opening a named pipe for reading normally blocks until a writer comes. Had the import done
    // so, the pipe would have needed releasing, and the wait above could have passed all the same.
    EXPECT_FALSE(none.pipe.hadToRelease()) << "something waited on the pipe";
    std::lock_guard lock(mutex);
    EXPECT_EQ(openedOnTheGuiThread, QStringList{});
}

TEST_F(OnboardingMaterialsScreen, PdfsTakenInQtsOwnFileDialogAreSent)
{
    // Takes the fixture's chooser away, so the click opens Qt's own dialog.
    UploadFileChooser::setShared(nullptr);
    OnboardingContainerView* view = host();
    const QString figures = makePdf(QStringLiteral("Cell biology - figures (2nd ed).pdf"));
    const QString text = makePdf(QStringLiteral("Long-text-180.pdf"));
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.choose")));
    // The click has to return with the dialog still open, because the files are chosen in it only
    // afterwards.
    ASSERT_TRUE(takeFilesInOpenDialog({figures, text}));
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        QStringList names = batchNames(*view);
        // The order in which the dialog hands the files over is not part of this test, so the
        // names are sorted before they are compared.
        names.sort();
        return names == QStringList{"Cell biology - figures (2nd ed).pdf sent", "Long-text-180.pdf sent"};
    })) << batchNames(*view).join(", ").toStdString();
}

TEST_F(OnboardingMaterialsScreen, ACancelledTransferOffersRetryUploadWhichSendsTheFile)
{
    // The gate and the counter are shared with the callback, which holds its own references and
    // can still be running when the test's locals go.
    auto gate = std::make_shared<Gate>();
    auto sending = std::make_shared<std::atomic<int>>(0);
    // Keeps the fixture's own upload, so once past the gate a file is accepted in the usual way.
    const auto sendAfterTheGate = uploads->onUpload;
    uploads->onUpload = [gate, sending, sendAfterTheGate](const QString& path, const std::optional<QString>& request,
                                                          const UploadProgressHandler& progress) {
        // Counted before the gate, so a value of 1 means that the upload has begun and is being
        // held.
        ++*sending;
        gate->pass();
        return sendAfterTheGate(path, request, progress);
    };
    OnboardingContainerView* view = host();
    chooser->files = {QUrl::fromLocalFile(makePdf(QStringLiteral("Cells.pdf")))};
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.choose")));
    // The flow's steps run on this thread: wait by processing events, not on the gate.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return *sending == 1 && transferButtons() == QStringList{"cancelTransfer"};
    })) << transferButtons().join(',').toStdString();

    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.cancelTransfer")));
    // The gate is still closed, so the retry button can appear only if cancelling does not wait
    // for the held upload to return.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return !view->viewModel()->isUploadingMaterials() && transferButtons() == QStringList{"retryUpload"};
    })) << transferButtons().join(',').toStdString();
    EXPECT_EQ(batchNames(*view), QStringList{"Cells.pdf"}) << "the cancelled file stays in the batch, unsent";

    // Opened before the retry, or the second upload would be held as well and the file would never
    // read as sent.
    gate->open();
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.retryUpload")));
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return batchNames(*view) == QStringList{"Cells.pdf sent"} && transferButtons().isEmpty();
    })) << batchNames(*view).join(", ").toStdString();
}

TEST_F(OnboardingMaterialsScreen, AFailedPreparationReadOffersRetryPreparationStatus)
{
    // Atomic because the read can run on another thread while this one compares the count.
    std::atomic<int> reads = 0;
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([&](const QString&) -> QList<SetFile> {
        ++reads;
        throw SorvelError::network(QStringLiteral("offline"));
    });
    OnboardingDraft stored;
    stored.setFirstUploadedSetId(QStringLiteral("set-1"));
    // The file already has its hash, so there is nothing to upload and the flow goes straight to
    // reading its preparation status, which fails.
    stored.setMaterialBatch({stagedFile(QStringLiteral("Cells.pdf"), QStringLiteral("h1"))});
    OnboardingContainerView* view = host(stored);
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return shown(QStringLiteral("onboarding.materials.retryStatus")) != nullptr;
    }));
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.preparationError")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("onboarding.materials.preparationErrorLine")), nullptr) << "the panel shows it, once";
    // The number of reads made so far is not fixed, so the test asks only for one more after the
    // click.
    const int before = reads;
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.retryStatus")));
    EXPECT_TRUE(processEventsUntil([&] { return reads > before; }));
    // A failed status read says nothing about the file itself, so the batch stays as it was.
    EXPECT_EQ(view->viewModel()->draft().materialBatch().size(), 1);
}

// Starting without materials shows on the first step only for a moment (the flow moves on to the
// goal), so the step is shown here on its own over the draft.
TEST_F(OnboardingMaterialsScreen, EachKeystrokeOfTheSubjectNameMakesItAnExam)
{
    // The view here works on the fixture's draft, which context() hands it; the model only
    // supplies the preparation state.
    const auto model = makeModel();
    draft.noMaterialsYet = true;
    show(new MaterialsStepView({.context = context(), .preparation = model.get()}));
    auto* field = shown<QLineEdit>(QStringLiteral("onboarding.materials.subjectName"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QString typed;
    // Typed one key at a time, because each key has to leave a complete goal behind. After the
    // second key both the subject name and the exam type read "La", so stopping there still gives
    // a consistent draft.
    for (const QChar key : QStringLiteral("Law")) {
        const int before = writes;
        QTest::keyClicks(field, QString(key));
        typed += key;
        // The three fields are written one by one, so the count rises by 3 with each key; a write
        // added or merged in the view changes it.
        EXPECT_EQ(writes, before + 3) << "name, track and exam, each written";
        EXPECT_EQ(draft.noMaterialsSubjectName, typed);
        EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam);
        EXPECT_EQ(draft.professionalExamType, typed);
    }
}

TEST_F(OnboardingMaterialsScreen, IHaveAPdfForgetsTheGoalAndOpensTheChooser)
{
    const auto model = makeModel();
    draft.noMaterialsYet = true;
    draft.noMaterialsSubjectName = QStringLiteral("Law");
    draft.studyTrack = OnboardingStudyTrack::professional_exam;
    draft.professionalExamType = QStringLiteral("Law");
    // The exam lies 30 days ahead, so the draft has a primary exam date to lose.
    draft.setUpcomingExams({{QStringLiteral("Law"), dayKey(30)}}, clock->now(), QTimeZone::utc());
    auto* view = show(new MaterialsStepView({.context = context(), .preparation = model.get()}));
    // One click both clears the goal and opens the chooser. No files are set on the chooser, so it
    // ends as if the learner had cancelled.
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.havePdf")));
    EXPECT_EQ(chooser->openings, 1);
    EXPECT_FALSE(draft.noMaterialsYet);
    EXPECT_EQ(draft.noMaterialsSubjectName, std::nullopt);
    EXPECT_EQ(draft.studyTrack, std::nullopt);
    EXPECT_EQ(draft.professionalExamType, std::nullopt);
    // The exam date was derived from the goal, so it has to go with it; left behind, it would
    // belong to a subject the draft no longer names.
    EXPECT_EQ(draft.primaryExamDate(), std::nullopt);
    // Shown on its own, the view is told to read the changed draft again before its content is
    // checked.
    view->refresh();
    settle();
    EXPECT_EQ(view->content(), MaterialsStepView::Content::choice) << "a cancelled chooser leaves the choice";
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.choose")), nullptr);
}

TEST_F(OnboardingMaterialsScreen, NoPdfYetSpansTheChoiceWithItsLabelAtTheLeadingEdge)
{
    const auto model = makeModel();
    auto* view = show(new MaterialsStepView({.context = context(), .preparation = model.get()}));
    // A fixed width leaves plenty of room beside the label, so a leading label and a centred one
    // end up clearly apart.
    view->resize(720, view->height());
    settle();
    auto* noPdf = shown<SorvelButton>(QStringLiteral("onboarding.materials.noPdf"));
    QWidget* tile = shown(QStringLiteral("onboarding.materials.choose"));
    ASSERT_NE(noPdf, nullptr);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(noPdf->width(), tile->width()) << "as wide as the tile above it";
    const QRectF label = noPdf->labelRect();
    // The limit is the button's left padding plus its left margin, with half a pixel for rounding.
    EXPECT_LE(label.left(), noPdf->look().padding.left() + noPdf->contentsMargins().left() + 0.5)
        << "the label starts at the button's leading padding, not centred";
    // A centred label crosses the middle of the button however short it is, so ending before the
    // middle rules that out.
    EXPECT_LT(label.right(), noPdf->width() / 2.0);
}

} // namespace
