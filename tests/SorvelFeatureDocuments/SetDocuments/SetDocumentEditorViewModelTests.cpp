/*
 * Checks the set document editor's view model from the outside: what it loads, when it saves and
 * which fields a request carries. The fixture hands it mocked repositories and a hand-driven
 * clock, opens a document and pumps events until loading ends; tests then change fields and either
 * save at once or start the autosave delay and move the clock. Updates run off the test thread, so
 * tests wait for the save to end before reading what it captured, and gates hold a request open
 * where an overlap matters. Tag parsing and date text are checked at the end without the fixture.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorViewModel.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"
#include "support/CaseNames.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <atomic>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::Gate;

// Expected bodies are built by docFromPlainText and compared as whole JSON strings, so a different
// node layout fails even when the text is the same.
QString plainDocJson(const QString& text)
{
    return *AnyCodable::object(SetDocumentRichText::docFromPlainText(text)).jsonString();
}

// The stored copy that edits are compared with: title "Week", tags a and b, body "Body". The field
// cases below type these same values to mean "unchanged", so altering one here changes what they
// expect. The body is one plain paragraph, which keeps it editable.
SetDocument noteDocument(const QString& id = "d1")
{
    return {.id = id, .title = "Week", .tags = QList<QString>{"a", "b"}, .docJSON = plainDocJson("Body")};
}

// The file hash is a parameter because it decides whether opening the guide records a view: "f1"
// does, none or a blank one does not.
SetDocument studyGuide(std::optional<QString> fileHash = "f1")
{
    SetDocument guide{.id = "g1", .title = "Guide", .fileHash = std::move(fileHash),
                      .generation = SetDocumentGeneration{.kind = "studyGuide", .status = "ready"}};
    // A heading reads as the text "Cells", but text alone would be rebuilt as a paragraph. That
    // loss is what makes this body read-only.
    guide.docJSON = R"({"type":"doc","content":[{"type":"heading","content":[{"type":"text","text":"Cells"}]}]})";
    return guide;
}

class SetDocumentEditorTest : public ::testing::Test {
protected:
    // Lets go of the model, then delivers deferred deletions at once, while the mocks and the
    // clock are still alive. The destructor body runs before the members are destroyed.
    ~SetDocumentEditorTest() override
    {
        model_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without an id the model starts a new note. A failed load ends the wait too, so returning
    // from here does not mean the document can be edited. The previous model, if there is one, is
    // released when model_ is assigned.
    SetDocumentEditorViewModel& open(std::optional<QString> documentId)
    {
        model_ = SetDocumentEditorViewModel::make({
            .dependencies = {.documentsRepository = documents_, .studyActivityRepository = activity_},
            .setId = "set",
            .documentId = std::move(documentId),
            .clock = clock_,
            .random = std::make_shared<SeededRandom>(7),
        });
        model_->load();
        EXPECT_TRUE(testing::processEventsUntil([&] { return !model_->isLoading(); }));
        return *model_;
    }
    SetDocumentEditorViewModel& openNote()
    {
        // A default action, not a counted expectation: the number of fetches is left open here.
        ON_CALL(*documents_, fetchDocument(QString("set"), QString("d1"))).WillByDefault(Return(noteDocument()));
        return open("d1");
    }
    // One update of the note, kept in `sent` and answered with the stored note.
    void expectOneUpdate(std::optional<UpdateSetDocumentInput>& sent)
    {
        // WillOnce turns a second update into a test failure. The request writes to the caller's
        // `sent` by reference, so that variable has to outlive the save.
        EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _))
            .WillOnce([&sent](const QString&, const QString&, const UpdateSetDocumentInput& input) {
                sent = input;
                return noteDocument();
            });
    }
    // A keystroke in the title: the field changes and the delay starts again.
    void typeTitle(const QString& text)
    {
        // The wait at the end matters: if the clock moved before the new delay had begun to sleep,
        // that time would not count towards it.
        model_->setTitle(text);
        model_->scheduleAutosave();
        waitForDelay();
    }
    // Waits until the newest delay sleeps alone on the clock.
    void waitForDelay()
    {
        // Both conditions are needed. The list of requested sleeps shows that the new delay has
        // started, and a single sleeper shows that the one it replaced has gone. On the third
        // keystroke that means three requests and one sleeper. A failed ASSERT here leaves only
        // this helper, not the calling test.
        ++delays_;
        ASSERT_TRUE(testing::processEventsUntil(
            [&] { return clock_->requestedSleeps().size() == delays_ && clock_->sleeperCount() == 1; }));
    }
    void advance(std::chrono::milliseconds by)
    {
        // Moving the clock only wakes a delay; settling lets the work it wakes run before the test
        // looks at the result.
        clock_->advance(by);
        settleOrFail();
    }
    // False means the save did not end in time. True says nothing about whether a request was
    // made, so tests look at the captured input as well.
    bool idle() { return testing::processEventsUntil([&] { return !model_->isSaving(); }); }

    std::shared_ptr<testing::MockDocumentsRepository> documents_ = std::make_shared<testing::MockDocumentsRepository>();
    std::shared_ptr<testing::MockStudyActivityRepository> activity_ =
        std::make_shared<testing::MockStudyActivityRepository>();
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<SetDocumentEditorViewModel> model_;
    // Delays started through typeTitle so far. It runs alongside the clock's list of requests and
    // is not reset when a test opens another model on the same clock.
    qsizetype delays_ = 0;
};

// The delay is 900 ms and starts again with every keystroke. Keys fall at 0, 500 and 1000 ms; at
// 1800 nothing has been sent, and at 1900 one update carries "abc". Without the restart the first
// delay would fire at 900, between the second and third keys. Tags and body are unchanged and stay
// out of the request.
TEST_F(SetDocumentEditorTest, KeystrokesCloseTogetherSendOneUpdateOfThatField)
{
    openNote();
    std::optional<UpdateSetDocumentInput> sent;
    expectOneUpdate(sent);
    typeTitle("a");
    advance(std::chrono::milliseconds(500));
    typeTitle("ab");
    advance(std::chrono::milliseconds(500));
    typeTitle("abc");
    advance(std::chrono::milliseconds(800));
    EXPECT_FALSE(sent);
    advance(std::chrono::milliseconds(100));
    // (The save's end, seen on this thread, orders the request before the reads below.)
    ASSERT_TRUE(testing::processEventsUntil([&] { return model_->lastSavedAt().has_value() && !model_->isSaving(); }));
    EXPECT_EQ(*sent, (UpdateSetDocumentInput{.title = "abc"}));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model_->lastSavedAt());
}

// The title and tags are given as typed, before any trimming or splitting.
struct FieldCase {
    const char* name;
    const char* title;
    const char* tags;
    // Nothing: no request at all.
    std::optional<UpdateSetDocumentInput> sent;
};

class SetDocumentEditorFields : public SetDocumentEditorTest, public ::testing::WithParamInterface<FieldCase> {};

// Only what differs from the stored copy after trimming and splitting is sent.
TEST_P(SetDocumentEditorFields, SendsOnlyTheFieldsThatChanged)
{
    openNote();
    std::optional<UpdateSetDocumentInput> sent;
    // Some cases expect no request, so the call is not counted; an empty `sent` is the evidence.
    ON_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _))
        .WillByDefault([&](const QString&, const QString&, const UpdateSetDocumentInput& input) {
            sent = input;
            return noteDocument();
        });
    model_->setTitle(GetParam().title);
    model_->setTagsText(GetParam().tags);
    model_->saveNow();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent, GetParam().sent);
    EXPECT_EQ(model_->title(), GetParam().title); // the field keeps what was typed
}

// "a ,b" splits into "a " and "b", which trim to the stored tags, so nothing is sent. "a, b,,"
// also leaves a and b once the empty pieces are dropped. "a, c" differs in one tag, yet the whole
// new list is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetDocumentEditorFields,
    ::testing::Values(FieldCase{"tags alone", "Week", "a, c", UpdateSetDocumentInput{.tags = QList<QString>{"a", "c"}}},
                      FieldCase{"title trimmed", "  Week 3 ", "a, b", UpdateSetDocumentInput{.title = "Week 3"}},
                      FieldCase{"spaces only", " Week  ", "a ,b", std::nullopt},
                      FieldCase{"empty pieces dropped", "Week", "a, b,,", std::nullopt}),
    testing::CaseName());

// A new note can be edited without a fetch, and saving it untouched still creates it, with an
// empty title, an empty document and no tags. From then on the model has the id from the answer,
// so the next save has to be an update; a second create would break the WillOnce.
TEST_F(SetDocumentEditorTest, ANewNoteIsCreatedEmptyThenUpdated)
{
    open(std::nullopt);
    EXPECT_TRUE(model_->isReadyToEdit());
    EXPECT_TRUE(model_->canEditBody());
    std::optional<CreateSetDocumentInput> created;
    EXPECT_CALL(*documents_, createDocument(QString("set"), _)).WillOnce([&](const QString&, const CreateSetDocumentInput& input) {
        created = input;
        return SetDocument{.id = "new", .title = "", .docJSON = input.docJSON};
    });
    model_->saveNow();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, (CreateSetDocumentInput{.title = "", .docJSON = plainDocJson(""), .tags = QList<QString>{}}));
    EXPECT_EQ(model_->documentId(), "new");
    std::optional<UpdateSetDocumentInput> updated;
    EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("new"), _))
        .WillOnce([&](const QString&, const QString&, const UpdateSetDocumentInput& input) {
            updated = input;
            // The answer echoes the body it was sent, so the stored copy matches the editor after
            // the save.
            return SetDocument{.id = "new", .title = "", .docJSON = input.docJSON};
        });
    model_->setBodyText("Hello");
    model_->saveNow();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(updated);
    EXPECT_EQ(*updated, (UpdateSetDocumentInput{.docJSON = plainDocJson("Hello")}));
}

// The request is held open so that a second save arrives while the first is running. Moving the
// clock by a second at the end goes past the 900 ms delay: had it survived the manual save, a
// second update would break the WillOnce.
TEST_F(SetDocumentEditorTest, SaveCutsTheDelayShortAndASecondSaveStartsNothing)
{
    openNote();
    Gate answer;
    EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _)).WillOnce([&] {
        answer.wait();
        return noteDocument();
    });
    typeTitle("Week 4");
    model_->saveNow();
    // The clock has not moved, so the sleeper can only have gone because the save cancelled it.
    EXPECT_TRUE(testing::processEventsUntil([&] { return clock_->sleeperCount() == 0; })) << "the delay goes";
    EXPECT_TRUE(model_->isSaving());
    model_->saveNow();
    answer.open();
    ASSERT_TRUE(idle());
    advance(std::chrono::seconds(1));
}

// One gate tells the test that the first request is out, the other holds back its answer. The body
// changes in between, and the single saveNow has to send a second update before it counts as
// finished.
TEST_F(SetDocumentEditorTest, TextTypedDuringARequestIsSentByTheSameSave)
{
    openNote();
    Gate firstOut;
    Gate answerFirst;
    QList<UpdateSetDocumentInput> sent;
    EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _))
        .WillOnce([&](const QString&, const QString&, const UpdateSetDocumentInput& input) {
            sent.append(input);
            firstOut.open();
            answerFirst.wait();
            SetDocument saved = noteDocument();
            // Echoing the sent body makes "First" the stored text, so the follow-up differs from
            // it in the body alone.
            saved.docJSON = input.docJSON;
            return saved;
        })
        .WillOnce([&](const QString&, const QString&, const UpdateSetDocumentInput& input) {
            sent.append(input);
            SetDocument saved = noteDocument();
            saved.docJSON = input.docJSON;
            return saved;
        });
    model_->setBodyText("First");
    model_->saveNow();
    // The first request must already have its input here. Otherwise the longer text could slip
    // into it and no second update would be needed.
    ASSERT_TRUE(firstOut.wait());
    model_->setBodyText("First and more");
    answerFirst.open();
    ASSERT_TRUE(idle());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], (UpdateSetDocumentInput{.docJSON = plainDocJson("First and more")}));
    // The first answer carries the older text "First"; it must not replace what was typed while it
    // was on its way.
    EXPECT_EQ(model_->bodyText(), "First and more");
}

// Goes through three stages on one model: loading records a view, an attempt to change the body
// blocks the whole save, and putting the body back lets the title through. The single recordEvent
// expectation stays in force to the end, because only the documents mock is cleared halfway.
TEST_F(SetDocumentEditorTest, AStudyGuideWithHeadingsKeepsItsBodyAndRecordsOneView)
{
    ON_CALL(*documents_, fetchDocument(QString("set"), QString("g1"))).WillByDefault(Return(studyGuide()));
    std::optional<StudyActivityEvent> recorded;
    EXPECT_CALL(*activity_, recordEvent(_)).WillOnce([&](const StudyActivityEvent& event) { recorded = event; });
    open("g1");
    EXPECT_FALSE(model_->canEditBody());
    EXPECT_EQ(model_->bodyText(), "Cells");
    // Nothing waits for the event here, so it has to be recorded before loading is reported as
    // finished.
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->type, StudyActivityEventType::view);
    EXPECT_EQ(recorded->item, StudyActivityItem::studyGuides("set", "f1", "g1", QString("Guide")));
    EXPECT_EQ(recorded->at, clock_->now().toMSecsSinceEpoch());
    // The body cannot change here: nothing is sent, not even the title.
    EXPECT_CALL(*documents_, updateDocument(_, _, _)).Times(0);
    model_->setTitle("Renamed");
    model_->setBodyText("Cells and more");
    model_->saveNow();
    ASSERT_TRUE(idle());
    EXPECT_EQ(model_->errorMessage(),
              "This document's content can't be edited here without losing its formatting. You can change its title and "
              "tags.");
    ::testing::Mock::VerifyAndClearExpectations(documents_.get());
    // The title alone saves; the view stays recorded once.
    std::optional<UpdateSetDocumentInput> sent;
    EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("g1"), _))
        .WillOnce([&](const QString&, const QString&, const UpdateSetDocumentInput& input) {
            sent = input;
            return studyGuide();
        });
    // Back to the text that was loaded, so the body no longer counts as changed. The save then
    // goes ahead and clears the earlier error.
    model_->setBodyText("Cells");
    model_->saveNow();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sent, (UpdateSetDocumentInput{.title = "Renamed"}));
    EXPECT_FALSE(model_->errorMessage());
}

struct ViewEventCase {
    const char* name;
    SetDocument document;
};

class SetDocumentEditorViewEvent : public SetDocumentEditorTest, public ::testing::WithParamInterface<ViewEventCase> {};

TEST_P(SetDocumentEditorViewEvent, RecordsNoView)
{
    ON_CALL(*documents_, fetchDocument(QString("set"), _)).WillByDefault(Return(GetParam().document));
    EXPECT_CALL(*activity_, recordEvent(_)).Times(0);
    open(GetParam().document.id);
}

// A view needs a study guide with a usable file hash. The note has no generation data, and a hash
// of two spaces counts as none.
INSTANTIATE_TEST_SUITE_P(Cases, SetDocumentEditorViewEvent,
                         ::testing::Values(ViewEventCase{"note", noteDocument()},
                                           ViewEventCase{"guide without file", studyGuide(std::nullopt)},
                                           ViewEventCase{"guide with blank file", studyGuide(QString("  "))}),
                         testing::CaseName());

// With no JSON body the text is taken from the HTML, which cannot be written back, so only the
// body is closed to editing. Loading by itself sets no save time.
TEST_F(SetDocumentEditorTest, AnHtmlOnlyBodyIsShownReadOnly)
{
    ON_CALL(*documents_, fetchDocument(QString("set"), QString("h1")))
        .WillByDefault(Return(SetDocument{.id = "h1", .docHtml = "<p>Hi</p>"}));
    open("h1");
    EXPECT_EQ(model_->bodyText(), "Hi");
    EXPECT_FALSE(model_->canEditBody());
    EXPECT_TRUE(model_->isReadyToEdit());
    EXPECT_FALSE(model_->lastSavedAt());
}

// Drops the test's own reference while the delay is still sleeping. The delay keeps the model
// alive, fires at 900 ms and saves; after that the model has to be released, or it would leak.
TEST_F(SetDocumentEditorTest, TheLastKeystrokeIsSavedAfterTheScreenWent)
{
    openNote();
    // Atomic because the request sets it off this thread while the loop below polls it.
    std::atomic<bool> saved = false;
    EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _)).WillOnce([&] {
        saved = true;
        return noteDocument();
    });
    typeTitle("Last words");
    std::weak_ptr<SetDocumentEditorViewModel> held = model_;
    model_.reset();
    EXPECT_FALSE(held.expired()) << "the pending delay holds the model";
    advance(std::chrono::milliseconds(900));
    ASSERT_TRUE(testing::processEventsUntil([&] { return saved && held.expired(); }));
}

// The clock never moves, so only the quit can cause this update. `sent` is read straight after the
// signal with no events processed in between, so the handler itself has to wait for the save.
TEST_F(SetDocumentEditorTest, QuittingSendsThePendingEditAtOnce)
{
    openNote();
    std::optional<UpdateSetDocumentInput> sent;
    expectOneUpdate(sent);
    typeTitle("Before I go");
    // The application's last signal, as the event loop sends it when it quits.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(sent, (UpdateSetDocumentInput{.title = "Before I go"})) << "sent before the signal returned";
    EXPECT_TRUE(testing::processEventsUntil([&] { return clock_->sleeperCount() == 0; })) << "the delay is gone";
}

// A save that does not land, whether on the wire already or sent by the quit, keeps the quit
// waiting a moment only.
TEST_F(SetDocumentEditorTest, AQuitWaitsForASaveWellUnderASecond)
{
    // In the first pass the save is already held in the repository when the quit comes; in the
    // second only the delay is pending and the quit has to send the edit itself.
    for (const bool onTheWire : {true, false}) {
        SCOPED_TRACE(onTheWire ? "on the wire" : "sent by the quit");
        openNote();
        // Shared with the save on its worker, which leaves the call after the test let it answer.
        struct Held {
            Gate answer;
            std::atomic<bool> returned = false;
        };
        const auto held = std::make_shared<Held>();
        Gate& answer = held->answer;
        EXPECT_CALL(*documents_, updateDocument(QString("set"), QString("d1"), _)).WillOnce([held] {
            held->answer.wait();
            SetDocument document = noteDocument();
            // Set once the answer is built, so the test does not clear the mock while the call is
            // still at work.
            held->returned = true;
            return document;
        });
        typeTitle("Unsaved");
        if (onTheWire) {
            model_->saveNow();
            // Makes sure the request has reached the repository; without this the first pass could
            // turn into the second.
            ASSERT_TRUE(answer.waitForArrivals(1));
        }
        // Measures real time, since the quit blocks this thread while the manual clock stands
        // still.
        QElapsedTimer quit;
        quit.start();
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        EXPECT_LT(quit.elapsed(), 700);
        EXPECT_TRUE(answer.waitForArrivals(1)) << "the edit was sent";
        answer.open();
        EXPECT_TRUE(testing::processEventsUntil([&] { return held->returned.load(); }));
        model_.reset();
        // The next pass needs an empty clock, because waitForDelay accepts exactly one sleeper.
        ASSERT_TRUE(testing::processEventsUntil([&] { return clock_->sleeperCount() == 0; }));
        ::testing::Mock::VerifyAndClearExpectations(documents_.get());
    }
}

// Until a load succeeds, neither kind of save may start: the fields do not reflect the stored
// document, and sending them could overwrite it. Even the autosave delay must not begin, hence no
// sleeper.
TEST_F(SetDocumentEditorTest, AFailedLoadLeavesSavingClosed)
{
    EXPECT_CALL(*documents_, fetchDocument(QString("set"), QString("d1")))
        .WillOnce([](const QString&, const QString&) -> SetDocument { throw SorvelError::network(); })
        .WillOnce(Return(noteDocument()));
    open("d1");
    EXPECT_TRUE(model_->errorMessage());
    EXPECT_FALSE(model_->isReadyToEdit());
    EXPECT_CALL(*documents_, updateDocument(_, _, _)).Times(0);
    model_->setTitle("x");
    model_->saveNow();
    model_->scheduleAutosave();
    EXPECT_FALSE(model_->isSaving());
    EXPECT_EQ(clock_->sleeperCount(), 0);
    // The next appearance loads again; after that, loads do nothing.
    model_->load();
    ASSERT_TRUE(testing::processEventsUntil([&] { return model_->isReadyToEdit(); }));
    // The two answers above allow exactly two fetches, so a third one would fail the test.
    model_->load();
    EXPECT_FALSE(model_->isLoading());
}

// Pieces are split at commas and trimmed, and empty ones are dropped. Order and duplicates are
// kept: " b , a, b " gives b, a, b.
TEST(SetDocumentEditorViewModel, ParsesTagsAsTyped)
{
    EXPECT_EQ(SetDocumentEditorViewModel::parseTags("a, b,,c ,"), (QList<QString>{"a", "b", "c"}));
    EXPECT_EQ(SetDocumentEditorViewModel::parseTags(" b , a, b "), (QList<QString>{"b", "a", "b"}));
    EXPECT_TRUE(SetDocumentEditorViewModel::parseTags(" , ,").isEmpty());
}

// Kiritimati is 14 hours ahead of UTC, so 23:00 on 4 March becomes 13:00 on 5 March, written as
// 1:00 in en_US. Only the date prefix and the time are checked, which leaves the text between them
// to the locale data.
TEST(LocaleText, WritesDateAndTimeInTheGivenZone)
{
    const QDateTime instant(QDate(2026, 3, 4), QTime(23, 0), QTimeZone::utc());
    const QString text = LocaleText::dateAndTime(instant, QTimeZone("Pacific/Kiritimati"), QLocale("en_US"));
    EXPECT_TRUE(text.startsWith("Mar 5, 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("1:00")) << text.toStdString();
}

} // namespace
} // namespace sorvel
