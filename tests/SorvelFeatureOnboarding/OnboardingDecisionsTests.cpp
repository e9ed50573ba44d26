/*
 * Tests how the onboarding model treats the files of a material batch: removing one, replacing
 * one, answering a question-bank offer and marking that offer as seen. A test usually fills the
 * batch through withBatch, which also loads the records the server is pretending to hold, then
 * starts an action and checks the draft, the recorded calls and the errors shown. What the server
 * record says about a file decides whether its removal or replacement also deletes the server
 * copy. Calls can be held open partway, so tests can look at the model during a request or destroy
 * it before the answer arrives.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialDecisions.h"
#include "support/HeldCall.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QDir>
#include <QDirIterator>
#include <memory>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

namespace {

// Starts from a ready record and changes the ingest outcome, so a test using it differs from a
// healthy file in state and reason alone. With this record, removal and replacement are expected
// to delete the server copy; with a plain ready record they are not.
SetFile noStudyContent(const QString& hash)
{
    SetFile file = OnboardingFlowTest::readyRecord(hash);
    file.ingestState = SetFileIngestState::failed;
    file.ingestFailureReason = QStringLiteral("coverage_empty_after_filtering");
    return file;
}

// Leaving mode empty means the learner has not answered yet, so the file is still offered. Passing
// a mode makes a bank that is already decided and is skipped by the offer.
SetFile questionBank(const QString& hash, std::optional<SetFileQuestionBank::Mode> mode = std::nullopt)
{
    SetFile file = OnboardingFlowTest::readyRecord(hash);
    file.questionBank = SetFileQuestionBank{.answerKey = QStringLiteral("none"), .mode = mode};
    return file;
}

// Base fixture for the batch tests. The constructor wires the callbacks before a model exists,
// since makeModel comes later, inside withBatch.
class OnboardingDecisions : public OnboardingFlowTest {
protected:
    OnboardingDecisions()
    {
        // Joins set id and key with a space, so a test can compare both in one string, as in
        // "set-1 h1".
        dependencies.onDismissPreparation = [this](const QString& setId, const QString& key) { dismissed.append(setId + u' ' + key); };
        // The lambda reads records when the call happens, not when it is installed, so assigning
        // records later changes what the next fetch returns.
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([this](const QString&) { return records; });
    }
    // Builds a model whose draft already belongs to "set-1" and holds the given batch, then waits
    // for one preparation refresh so the served records are known before the test acts. Leaving
    // served empty models a server that has no record of the files.
    std::unique_ptr<Model> withBatch(QList<OnboardingMaterialFile> batch, QList<SetFile> served = {})
    {
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(QStringLiteral("set-1"));
        draft.setMaterialBatch(std::move(batch));
        model->setDraft(draft);
        // Has to come before the refresh, because the stubbed fetch answers from this member.
        records = std::move(served);
        finish(model->refreshPreparation());
        return model;
    }
    QStringList batchNames(const Model& model) const
    {
        QStringList names;
        for (const auto& file : model.draft().materialBatch())
            names.append(file.fileName);
        return names;
    }

    QList<SetFile> records;
    QStringList dismissed;
};

TEST_F(OnboardingDecisions, AHealthyFileOnlyLeavesTheBatch)
{
    // Set before the model runs, so a deletion during the refresh would fail the test as well as
    // one during the removal.
    EXPECT_CALL(*documents, deleteUploadedFile(_, _)).Times(0);
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))},
                                 {readyRecord(QStringLiteral("h1")), readyRecord(QStringLiteral("h2"))});
    finish(model->removeMaterial(model->draft().materialBatch().first().id));
    EXPECT_EQ(batchNames(*model), QStringList{QStringLiteral("b.pdf")});
    EXPECT_EQ(dismissed, QStringList{QStringLiteral("set-1 h1")});
    // The removal must reach the stored draft too, otherwise the file would be back when
    // onboarding is reopened.
    EXPECT_EQ(drafts->stored->materialBatch(), model->draft().materialBatch());
    EXPECT_TRUE(model->draft().materialPreparationComplete);
}

// The file leaves the batch when the server confirms the deletion, and also on a 404, since the
// copy is then gone anyway. Another failure keeps the file and shows its message, so the learner
// does not lose sight of a copy the server still has.
TEST_F(OnboardingDecisions, AFileWithoutStudyContentIsDeletedOnTheServerFirst)
{
    struct Case {
        const char* name;
        std::function<void()> reply;
        bool leaves;
    };
    const QList<Case> cases{
        {"deleted", [] {}, true},
        {"alreadyGone", [] { throw ServerRejectionError(404, QStringLiteral("not found")); }, true},
        {"offline", [] { throw SorvelError::validation(QStringLiteral("You're offline.")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))}, {noStudyContent(QStringLiteral("h1"))});
        const QUuid id = model->draft().materialBatch().first().id;
        // The check inside the reply runs while the deletion is under way, which is when the id
        // must be listed as removing. The action captures loop locals by reference; that holds
        // because the expectation is cleared at the end of the same iteration.
        EXPECT_CALL(*documents, deleteUploadedFile(QString("set-1"), QString("h1"))).WillOnce([&](const QString&, const QString&) {
            EXPECT_TRUE(model->materialSession().removing.contains(id));
            c.reply();
        });
        finish(model->removeMaterial(id));
        EXPECT_EQ(model->draft().materialBatch().isEmpty(), c.leaves);
        EXPECT_TRUE(model->materialSession().removing.isEmpty());
        // Looking up an id without an entry gives an empty string, so a successful removal is
        // expected to leave no message behind.
        EXPECT_EQ(model->materialErrors().value(id), c.leaves ? QString() : QStringLiteral("You're offline."));
        ::testing::Mock::VerifyAndClearExpectations(documents.get());
    }
}

// Neither file has a hash, so the dismissal key falls back to the request id, and without one to
// the file's own id, written in upper case without braces.
TEST_F(OnboardingDecisions, AnUnsentFileIsDismissedByItsRequestOrItsId)
{
    OnboardingMaterialFile withRequest = stagedFile(QStringLiteral("a.pdf"));
    withRequest.requestId = QStringLiteral("req-1");
    const OnboardingMaterialFile plain = stagedFile(QStringLiteral("b.pdf"));
    const auto model = withBatch({withRequest, plain});
    finish(model->removeMaterial(withRequest.id));
    finish(model->removeMaterial(plain.id));
    EXPECT_EQ(dismissed, (QStringList{QStringLiteral("set-1 req-1"),
                                      QStringLiteral("set-1 ") + plain.id.toString(QUuid::WithoutBraces).toUpper()}));
    EXPECT_TRUE(model->draft().materialBatch().isEmpty());
}

// The gate keeps the upload of a.pdf open while the test tries to change the other file. Both
// attempts must finish without effect, even though b.pdf already has a hash and is not the file
// being sent.
TEST_F(OnboardingDecisions, NothingIsRemovedOrReplacedWhileFilesAreSent)
{
    Gate gate;
    uploads->onUpload = [&](const QString&, const std::optional<QString>&, const UploadProgressHandler&) {
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("h"), .fileName = QStringLiteral("a.pdf")};
    };
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))});
    const TaskHandle run = model->transferMaterials();
    // Waits until the upload has really been called; without this the removal could run before the
    // transfer had begun and the test would prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1; }));
    const QUuid second = model->draft().materialBatch()[1].id;
    finish(model->removeMaterial(second));
    finish(model->replaceMaterial(second, makePdf(QStringLiteral("New.pdf"))));
    EXPECT_EQ(batchNames(*model), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    // The gate must open before waiting on the run, which cannot end while its upload is held.
    gate.open();
    finish(run);
}

// The records are served as h3, h1, h2 but the batch runs h1, h2, h3, so h1 being offered first
// shows that batch order decides. h2 already has a mode, so the offer after h1 is h3.
TEST_F(OnboardingDecisions, QuestionBanksAreOfferedInBatchOrderAndALostGenerateComesBack)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2")),
                                  stagedFile(QStringLiteral("c.pdf"), QStringLiteral("h3"))},
                                 {questionBank(QStringLiteral("h3")), questionBank(QStringLiteral("h1")),
                                  questionBank(QStringLiteral("h2"), SetFileQuestionBank::Mode::verbatim)});
    ASSERT_TRUE(model->pendingQuestionBankFile());
    EXPECT_EQ(model->pendingQuestionBankFile()->fileHash, QStringLiteral("h1"));
    EXPECT_EQ(model->pendingQuestionBankFile()->fileName, QStringLiteral("a.pdf"));

    Gate gate;
    uploads->onMode = [&](const QString&, SetFileQuestionBank::Mode) {
        gate.pass();
        throw SorvelError::network();
    };
    const TaskHandle save = model->chooseQuestionBank(SetFileQuestionBank::Mode::generate, QStringLiteral("h1"));
    // A second choice for the same file while the first is in flight starts nothing and returns an
    // invalid handle. The count of one "mode h1 generate" call further down confirms it.
    EXPECT_FALSE(model->chooseQuestionBank(SetFileQuestionBank::Mode::generate, QStringLiteral("h1")).isValid());
    // The choice counts as answered before the server replies, so the offer moves on to h3 at
    // once.
    EXPECT_EQ(model->pendingQuestionBankFile()->fileHash, QStringLiteral("h3"));
    gate.open();
    finish(save);
    // Once the generate request fails, the early answer is taken back: h1 is offered again and an
    // error is shown.
    EXPECT_EQ(model->pendingQuestionBankFile()->fileHash, QStringLiteral("h1"));
    EXPECT_EQ(model->questionBankSaveError(), QStringLiteral("We could not save your choice. Try again."));
    EXPECT_EQ(uploads->log.count(QStringLiteral("mode h1 generate")), 1);

    // The same network failure is treated differently for verbatim: no error appears, the earlier
    // one is cleared and h1 stays answered, so h3 is offered next.
    uploads->onMode = [](const QString&, SetFileQuestionBank::Mode) { throw SorvelError::network(); };
    finish(model->chooseQuestionBank(SetFileQuestionBank::Mode::verbatim, QStringLiteral("h1")));
    EXPECT_EQ(model->questionBankSaveError(), std::nullopt);
    EXPECT_EQ(model->pendingQuestionBankFile()->fileHash, QStringLiteral("h3"));
}

TEST_F(OnboardingDecisions, ChoosingBeforeTheSubjectExistsDoesNothing)
{
    // Uses makeModel directly, so the draft has no set id to send a choice for. The choice must
    // not be remembered as answered either, or the file would be skipped later.
    const auto model = makeModel();
    EXPECT_FALSE(model->chooseQuestionBank(SetFileQuestionBank::Mode::generate, QStringLiteral("h1")).isValid());
    EXPECT_TRUE(model->questionBankChoices().answered.isEmpty());
}

TEST_F(OnboardingDecisions, TheOfferMarkCarriesTheUploadTimeInWholeMilliseconds)
{
    EXPECT_EQ(OnboardingMaterialDecisions::bankOfferMark(QStringLiteral("s1"), QStringLiteral("h1"), 1.5),
              QStringLiteral("bankOffer:s1:h1:1500"));
    // The time is given in seconds: 1700000000.0625 s is 1700000000062.5 ms, and the expected 063
    // shows the half is rounded up, not cut off. The value is exact in a double, so the result
    // does not depend on representation error.
    EXPECT_EQ(OnboardingMaterialDecisions::bankOfferMark(QStringLiteral("s1"), QStringLiteral("h1"), 1'700'000'000.0625),
              QStringLiteral("bankOffer:s1:h1:1700000000063"));

    SetFile dated = questionBank(QStringLiteral("h1"));
    dated.uploadDate = QDateTime::fromMSecsSinceEpoch(1500, QTimeZone::utc());
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))},
                                 {dated, questionBank(QStringLiteral("h2"))});
    finish(model->markQuestionBankOfferSeen(QStringLiteral("h1")));
    // The test sets no upload date on h2, so no mark can be formed and nothing is sent for it. The
    // log therefore holds just the mark for h1, whose 1500 ms match the first example above.
    finish(model->markQuestionBankOfferSeen(QStringLiteral("h2")));
    EXPECT_EQ(onboarding->log.calls().filter(QStringLiteral("marks")), QStringList{QStringLiteral("marks bankOffer:set-1:h1:1500")});
}

// The learner asked the server for something and closed onboarding before it answered: the request
// is not cut off, and the stored draft follows what the server then holds.
TEST_F(OnboardingDecisions, WhatTheLearnerAskedOfTheServerOutlivesTheScreen)
{
    // One request per case, driven by the loop below: hold installs the blocked server call, start
    // launches the request, settled is polled after the answer, and check makes the final
    // assertions. Cases that leave the last two at their defaults prove only that the request
    // reaches the server, gets its answer and finishes.
    struct Case {
        const char* name;
        QList<SetFile> served;
        // Installs the held call; `held` runs inside it, before it answers.
        std::function<void(const std::function<void()>& held)> hold;
        std::function<TaskHandle(Model&)> start;
        std::function<void()> check = [] {};
        // What the stored draft shows once the request settled it, on the GUI thread after the
        // request's work ended; waited for before `check`.
        std::function<bool()> settled = [] { return true; };
    };
    SetFile dated = questionBank(QStringLiteral("h1"));
    dated.uploadDate = QDateTime::fromMSecsSinceEpoch(1500, QTimeZone::utc());
    const QString textbook = makePdf(QStringLiteral("Textbook.pdf"));
    const QList<Case> cases{
        {"removal",
         {noStudyContent(QStringLiteral("h1")), readyRecord(QStringLiteral("h2"))},
         [&](const std::function<void()>& held) {
             // Captures held by value because the action runs long after hold has returned, when
             // the parameter it refers to may be gone.
             EXPECT_CALL(*documents, deleteUploadedFile(QString("set-1"), QString("h1"))).WillOnce([held](const QString&, const QString&) {
                 held();
             });
         },
         [](Model& model) { return model.removeMaterial(model.draft().materialBatch().first().id); },
         [&] {
             // ASSERT_TRUE leaves just this lambda when it fails, which protects the dereferences
             // below; the loop itself goes on to the next case.
             ASSERT_TRUE(drafts->stored);
             EXPECT_EQ(drafts->stored->materialBatch().size(), 1);
             EXPECT_EQ(drafts->stored->materialBatch().first().fileName, QStringLiteral("b.pdf"));
             EXPECT_EQ(dismissed, QStringList{QStringLiteral("set-1 h1")});
         },
         [&] { return drafts->stored && drafts->stored->materialBatch().size() == 1 && !dismissed.isEmpty(); }},
        {"questionBankChoice",
         {questionBank(QStringLiteral("h1"))},
         [&](const std::function<void()>& held) { uploads->onMode = [held](const QString&, SetFileQuestionBank::Mode) { held(); }; },
         [](Model& model) { return model.chooseQuestionBank(SetFileQuestionBank::Mode::verbatim, QStringLiteral("h1")); }},
        {"offerMark",
         {dated},
         [&](const std::function<void()>& held) { onboarding->onMarks = [held](const QList<QString>&) { held(); }; },
         [](Model& model) { return model.markQuestionBankOfferSeen(QStringLiteral("h1")); }},
        {"preparationRetry",
         {readyRecord(QStringLiteral("h1"))},
         [&](const std::function<void()>& held) { uploads->onRetry = [held](const QString&) { held(); }; },
         [](Model& model) { return model.retryPreparation(model.draft().materialBatch().first()); }},
        // The successor's upload is held; once the server takes it, the old empty copy goes.
        {"replacement",
         {noStudyContent(QStringLiteral("h1")), readyRecord(QStringLiteral("h2"))},
         [&](const std::function<void()>& held) {
             // The hash is built from the file name, so Textbook.pdf becomes "new-Textbook.pdf"
             // and the stored draft can be matched to this upload.
             uploads->onUpload = [held](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) {
                 held();
                 return UploadedPdf{.fileHash = QStringLiteral("new-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
             };
             EXPECT_CALL(*documents, deleteUploadedFile(QString("set-1"), QString("h1"))).Times(1);
         },
         [&](Model& model) { return model.replaceMaterial(model.draft().materialBatch().first().id, textbook); },
         [&] {
             // Verified here, not at the end of the test, so a missing deletion is reported under
             // this case's trace.
             ASSERT_TRUE(drafts->stored);
             EXPECT_EQ(drafts->stored->materialBatch().first().fileHash, QStringLiteral("new-Textbook.pdf"));
             ::testing::Mock::VerifyAndClearExpectations(documents.get());
         },
         [&] {
             return drafts->stored && !drafts->stored->materialBatch().isEmpty() &&
                    drafts->stored->materialBatch().first().fileHash == QStringLiteral("new-Textbook.pdf");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so dismissals from an earlier case would
        // otherwise satisfy this one's settled condition too early.
        dismissed.clear();
        const auto held = std::make_shared<HeldCall>();
        // Installed before the model is built, so the held call is in place when the request
        // reaches it.
        c.hold(held->hook());
        auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))},
                               c.served);
        // Puts the two-file draft in the store before the request starts. After the model is gone,
        // the store is the one place where the outcome can be seen.
        model->saveDraft();
        const TaskHandle request = c.start(*model);
        // The model may be destroyed only after the call has arrived; earlier, the test would be
        // about a request that had not yet reached the server.
        ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() > 0; }));
        // Destroying the model stands for closing the screen. The task handle is kept separately,
        // so the test can still wait for the request.
        model.reset();
        // The release lands before the answer.
        settleOrFail(Settling::Held::work);
        held->answer();
        EXPECT_TRUE(processEventsUntil([&] { return held->answers() == 1; }));
        // What settles the stored draft comes after the answer: the request's own end, not a pause.
        EXPECT_TRUE(processEventsUntil([&] { return request.isFinished() && c.settled(); }, std::chrono::seconds(30)))
            << "the request never settled the draft";
        c.check();
    }
}

// Adds an upload stub that succeeds or fails on demand. The flag is read at each call, so a test
// can let one transfer fail and the next succeed on the same model.
class OnboardingReplacement : public OnboardingDecisions {
protected:
    OnboardingReplacement()
    {
        uploads->onUpload = [this](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) -> UploadedPdf {
            if (failUploads)
                throw SorvelError::network();
            return UploadedPdf{.fileHash = QStringLiteral("new-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
        };
    }
    bool failUploads = false;
};

// Runs the same replacement with a successful and a failed upload. The new file takes the old
// one's place in the batch both times, but the server copy is deleted only in the successful run,
// so a lost upload does not also cost the learner the copy already there.
TEST_F(OnboardingReplacement, AnEmptyFilesServerCopyGoesOnlyOnceItsSuccessorIsUp)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "successor failed" : "successor sent");
        failUploads = fails;
        OnboardingMaterialFile empty = stagedFile(QStringLiteral("Empty.pdf"), QStringLiteral("h-empty"));
        empty.requestId = QStringLiteral("req-old");
        const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), empty},
                                     {readyRecord(QStringLiteral("h1")), noStudyContent(QStringLiteral("h-empty"))});
        EXPECT_CALL(*documents, deleteUploadedFile(QString("set-1"), QString("h-empty"))).Times(fails ? 0 : 1);
        finish(model->replaceMaterial(empty.id, makePdf(QStringLiteral("Textbook.pdf"))));
        EXPECT_EQ(batchNames(*model), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("Textbook.pdf")}));
        const OnboardingMaterialFile replacement = model->draft().materialBatch()[1];
        EXPECT_NE(replacement.id, empty.id);
        // A failed upload leaves the replacement in the batch without a hash, that is, as a file
        // still to be sent.
        EXPECT_EQ(replacement.fileHash, fails ? std::nullopt : std::optional(QStringLiteral("new-Textbook.pdf")));
        // The replacement needs a request id of its own; reusing "req-old" would tie the new file
        // to the old one's request.
        EXPECT_TRUE(replacement.requestId && *replacement.requestId != QStringLiteral("req-old"));
        // Beside the old copy, in a folder of its own; the old copy stays.
        EXPECT_EQ(QFileInfo(QFileInfo(replacement.localURL.toLocalFile()).absolutePath()).absolutePath(),
                  QFileInfo(empty.localURL.toLocalFile()).absolutePath());
        EXPECT_TRUE(QFileInfo::exists(empty.localURL.toLocalFile()));
        ::testing::Mock::VerifyAndClearExpectations(documents.get());
        dismissed.clear();
    }
}

// Broken.pdf never got a hash, so the server has no copy to delete and the swap is purely local
// before the new upload.
TEST_F(OnboardingReplacement, AFailedTransferIsReplacedInPlaceWithoutADeletion)
{
    EXPECT_CALL(*documents, deleteUploadedFile(_, _)).Times(0);
    failUploads = true;
    const auto model = withBatch({stagedFile(QStringLiteral("Broken.pdf")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))},
                                 {readyRecord(QStringLiteral("h2"))});
    finish(model->transferMaterials());
    const QUuid broken = model->draft().materialBatch().first().id;
    ASSERT_TRUE(model->materialErrors().contains(broken));
    failUploads = false;
    finish(model->replaceMaterial(broken, makePdf(QStringLiteral("Fixed.pdf"))));
    EXPECT_EQ(batchNames(*model), (QStringList{QStringLiteral("Fixed.pdf"), QStringLiteral("b.pdf")}));
    // The error belonged to the old file's id and must go with it. The replacement also sends the
    // new file by itself, which is why a hash is expected below without another transferMaterials
    // call.
    EXPECT_FALSE(model->materialErrors().contains(broken));
    EXPECT_EQ(model->draft().materialBatch().first().fileHash, QStringLiteral("new-Fixed.pdf"));
}

// A refused replacement leaves the old file in place and puts the message under that file's id.
// The second half checks where an accepted copy is written when the draft points somewhere
// unexpected.
TEST_F(OnboardingReplacement, AReplacementIsScreenedLikeAnImportAndStaysInsideTheStagingFolder)
{
    const OnboardingMaterialFile old = stagedFile(QStringLiteral("Old.pdf"), QStringLiteral("h1"));
    const auto model = withBatch({old}, {readyRecord(QStringLiteral("h1"))});
    finish(model->replaceMaterial(old.id, makePdf(QStringLiteral("Notes.docx"))));
    EXPECT_EQ(model->materialErrors().value(old.id), QStringLiteral("Choose PDF files."));
    // 600 × 1,048,576 is 629,145,600 bytes, above 500 MB whether a megabyte is counted as
    // 1,000,000 or 1,048,576 bytes.
    finish(model->replaceMaterial(old.id, makePdf(QStringLiteral("Atlas.pdf"), 600LL * 1'048'576)));
    EXPECT_EQ(model->materialErrors().value(old.id), QStringLiteral("Atlas.pdf: choose a PDF no larger than 500 MB."));
    EXPECT_EQ(batchNames(*model), QStringList{QStringLiteral("Old.pdf")});

    // A damaged draft whose copy lies outside the staging folder: the new folder is made inside it.
    const QString outside = folder.filePath(QStringLiteral("Documents"));
    QDir().mkpath(outside);
    // The copy keeps the id of the old file, so old.id still finds it after the draft is swapped.
    OnboardingMaterialFile moved = old;
    moved.localURL = QUrl::fromLocalFile(outside + QStringLiteral("/Old.pdf"));
    OnboardingDraft draft = model->draft();
    draft.setMaterialBatch({moved});
    model->setDraft(draft);
    finish(model->replaceMaterial(old.id, makePdf(QStringLiteral("New.pdf"))));
    ASSERT_EQ(batchNames(*model), QStringList{QStringLiteral("New.pdf")});
    const QString copy = model->draft().materialBatch().first().localURL.toLocalFile();
    // The added slash makes this a test for being inside the folder; without it a sibling whose
    // name merely begins the same way would pass.
    EXPECT_TRUE(copy.startsWith(stagingRoot + u'/')) << copy.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The folder was created empty above, so any entry here would mean the replacement had written
    // beside the misplaced copy.
    EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
