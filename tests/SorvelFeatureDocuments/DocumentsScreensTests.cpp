// The editor and study guides screens offscreen, driven by mouse and keys over gmock repositories.
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorView.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListView.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"
#include "SorvelFeatureDocuments/ShownWidgets.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <atomic>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::Gate;
using testing::click;
using testing::shown;

// The question on screen (answered ones linger until deleted).
QWidget* openQuestion(const QWidget& root, const QString& name)
{
    // Searches from the top-level window, so a box that hangs on the window instead of on the view
    // is found too.
    for (QWidget* box : root.window()->findChildren<QWidget*>(name)) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

class DocumentsScreensTest : public ::testing::Test {
protected:
    // Deletes objects still waiting on deleteLater, so they do not reach into the next test. The
    // body runs before this class's mocks and clock are released.
    ~DocumentsScreensTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Without an id the editor starts a new note; with one it loads that document by itself, with
    // no call from the test. The manual clock, the seeded random source and the fixed time zone
    // keep runs repeatable. The view is shown because the tests look for widgets on screen.
    std::unique_ptr<SetDocumentEditorView> editor(std::optional<QString> documentId)
    {
        auto view = std::make_unique<SetDocumentEditorView>(
            SetDocumentEditorViewModel::Input{
                .dependencies = {.documentsRepository = documents_, .studyActivityRepository = activity_},
                .setId = "set",
                .documentId = std::move(documentId),
                .clock = clock_,
                .random = std::make_shared<SeededRandom>(3),
            },
            QTimeZone("Europe/Berlin"));
        view->resize(640, 720);
        view->show();
        return view;
    }

    // Shared because the views work on the same mocks on which the tests set their expectations.
    std::shared_ptr<testing::MockDocumentsRepository> documents_ = std::make_shared<testing::MockDocumentsRepository>();
    std::shared_ptr<testing::MockSetFilesRepository> files_ = std::make_shared<testing::MockSetFilesRepository>();
    std::shared_ptr<testing::MockStudyActivityRepository> activity_ =
        std::make_shared<testing::MockStudyActivityRepository>();
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

TEST_F(DocumentsScreensTest, TheEditorWhileLoadingAndAfterAFailedLoad)
{
    // Holds the repository's answer back so the loading state can be examined. The blocked call
    // has to run off the test's thread, since that thread opens the gate further down. Declared
    // before the view, so it is destroyed after it.
    Gate answer;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit the mocked method.
    EXPECT_CALL(*documents_, fetchDocument(QString("set"), QString("d1"))).WillOnce([&](const QString&, const QString&) -> SetDocument {
        answer.wait();
        throw SorvelError::network();
    });
    auto view = editor("d1");
    auto* title = shown<QLineEdit>(*view, "documents.editor.title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(shown<QLineEdit>(*view, "documents.editor.tags")->isEnabled());
    EXPECT_FALSE(shown(*view, "documents.editor.save")->isEnabled());
    EXPECT_NE(shown(*view, "documents.editor.loading"), nullptr);
    EXPECT_EQ(shown(*view, "documents.editor.saved"), nullptr);
    answer.open();
    // The error takes the place of the loading sign. The body stays away and the title and Save
    // stay disabled, so a note that could not be read cannot be saved over from here.
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "documents.editor.error") != nullptr; }));
    EXPECT_EQ(shown(*view, "documents.editor.loading"), nullptr);
    EXPECT_EQ(shown(*view, "documents.editor.bodyText"), nullptr);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(shown(*view, "documents.editor.save")->isEnabled());
}

TEST_F(DocumentsScreensTest, ANewNoteTypedInSavesAndShowsSaving)
{
    auto view = editor(std::nullopt);
    auto* title = shown<QLineEdit>(*view, "documents.editor.title");
    ASSERT_NE(title, nullptr);
    // Checked without running the event loop: a new note has nothing to load and is editable at
    // once.
    EXPECT_TRUE(title->isEnabled());
    EXPECT_TRUE(title->text().isEmpty());
    ASSERT_NE(shown(*view, "documents.editor.bodyText"), nullptr);
    auto* save = shown<SorvelButton>(*view, "documents.editor.save");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(shown(*view, "documents.editor.saved"), nullptr);
    // Taken before anything is typed, to compare with the button's place after the save.
    const QRect saveAt = save->geometry();

    Gate answer;
    std::optional<CreateSetDocumentInput> created;
    // The input is copied before the wait and read only after the button is back at "Save", when
    // the call has returned, so the two threads do not touch it at the same time.
    EXPECT_CALL(*documents_, createDocument(QString("set"), _)).WillOnce([&](const QString&, const CreateSetDocumentInput& input) {
        created = input;
        answer.wait();
        return SetDocument{.id = "n1", .title = input.title, .tags = input.tags, .docJSON = input.docJSON};
    });
    title->setFocus();
    QTest::keyClicks(title, "Week 3");
    auto* body = shown<QPlainTextEdit>(*view, "documents.editor.bodyText");
    body->setFocus();
    QTest::keyClicks(body, "Cells divide.");
    click(save);
    // The label changes while the gate still holds the answer, so this state stays until open is
    // called and cannot be missed.
    ASSERT_TRUE(testing::processEventsUntil([&] { return save->text() == "Saving..."; }));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(title->isEnabled()) << "the fields stay editable while saving";
    answer.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return save->text() == "Save" && save->isEnabled(); }));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, "Week 3");
    // The expected JSON goes through the same conversion as the editor's text, so this checks what
    // was typed and not the layout of the format.
    EXPECT_EQ(created->docJSON,
              AnyCodable::object(SetDocumentRichText::docFromPlainText("Cells divide.")).jsonString());
    auto* saved = shown<ThemedText>(*view, "documents.editor.saved");
    ASSERT_NE(saved, nullptr);
    // Only the start is compared; the time that follows is left open.
    EXPECT_TRUE(saved->text().startsWith("Saved "));
    // Layout changes are posted and not applied at once. Without this the geometry below could
    // still be the one from before the "Saved" text appeared, and the comparison would prove
    // nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(save->geometry(), saveAt) << "Save stays where it was pressed when \"Saved\" comes";
}

// A saved note opens with the caret at the end of its text, where the learner goes on writing.
TEST_F(DocumentsScreensTest, ASavedNoteOpensWithTheCaretAtTheEndOfItsText)
{
    // Two paragraphs, so the end of the text differs from the end of the first line. The caret
    // position counts the break as one character: 13 + 1 + 15 = 29, the same as text.size().
    const QString text = QStringLiteral("Cells divide.\nThen they grow.");
    EXPECT_CALL(*documents_, fetchDocument(QString("set"), QString("d1")))
        .WillOnce(Return(SetDocument{.id = "d1",
                                     .title = QString("Week 3"),
                                     .docJSON = AnyCodable::object(SetDocumentRichText::docFromPlainText(text)).jsonString()}));
    auto view = editor("d1");
    QPlainTextEdit* body = nullptr;
    // The field is looked up anew on each pass, as it may not exist until the load is through, and
    // its text is compared too, so the caret is not read before the note has been filled in.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        body = shown<QPlainTextEdit>(*view, "documents.editor.bodyText");
        return body && body->toPlainText() == text;
    }));
    EXPECT_EQ(body->textCursor().position(), text.size()) << "the caret at the start of the text";
}

TEST_F(DocumentsScreensTest, AStudyGuideShowsASelectablePreview)
{
    // The ready generation of kind "studyGuide" is what makes the editor show a read-only preview
    // in place of the text field.
    SetDocument guide{.id = "g1", .title = "Guide", .fileHash = "f1",
                      .generation = SetDocumentGeneration{.kind = "studyGuide", .status = "ready"},
                      .updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc())};
    // The text holds markup characters on purpose. A label that guesses its format would draw a
    // bold word and lose the tags; the preview has to show them as they stand.
    guide.docJSON = R"({"type":"doc","content":[{"type":"heading","content":[{"type":"text","text":"<b>Cells</b>"}]}]})";
    SetDocument emptyGuide = guide;
    emptyGuide.id = "g2";
    // A heading without content yields no text, which leads to the fallback sentence checked at
    // the end.
    emptyGuide.docJSON = R"({"type":"doc","content":[{"type":"heading"}]})";
    ON_CALL(*documents_, fetchDocument(QString("set"), QString("g1"))).WillByDefault(Return(guide));
    ON_CALL(*documents_, fetchDocument(QString("set"), QString("g2"))).WillByDefault(Return(emptyGuide));
    auto view = editor("g1");
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "documents.editor.readOnly") != nullptr; }));
    EXPECT_EQ(shown<QLineEdit>(*view, "documents.editor.title")->text(), "Guide");
    // Only the body is read-only; a study guide's title can still be edited.
    EXPECT_TRUE(shown<QLineEdit>(*view, "documents.editor.title")->isEnabled());
    auto* preview = shown<QLabel>(*view, "documents.editor.preview");
    EXPECT_EQ(preview->text(), "<b>Cells</b>");
    EXPECT_EQ(preview->textFormat(), Qt::PlainText);
    EXPECT_TRUE(preview->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Nothing was saved in this test, so the line must come from the document's updatedAt.
    EXPECT_NE(shown(*view, "documents.editor.saved"), nullptr) << "the load's time shows";
    auto second = editor("g2");
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*second, "documents.editor.readOnly") != nullptr; }));
    EXPECT_EQ(shown<QLabel>(*second, "documents.editor.preview")->text(), "This document has no text preview.");
}

// Adds the study guides screen to the mocks of the base fixture. The callbacks write to generates_
// and opened_, so a test can see what a click asked for without any further screen being opened.
class StudyGuidesScreenTest : public DocumentsScreensTest {
protected:
    // Lists the whole subject, as no file hash is given. The view gets a plain pointer to
    // pending_, which works because each test holds its view in a local variable that goes before
    // the fixture does.
    std::unique_ptr<StudyGuidesListView> screen()
    {
        auto* model = new StudyGuidesListViewModel({.documentsRepository = documents_, .setFilesRepository = files_},
                                                   "set", std::nullopt);
        auto view = std::make_unique<StudyGuidesListView>(StudyGuidesListView::Inputs{
            .model = model,
            .pendingStore = &pending_,
            .onGenerateStudyGuide = [this] { ++generates_; },
            .onOpenGuide = [this](const SetDocumentListItem& guide) { opened_.append(guide.id); },
            .zone = QTimeZone("Europe/Berlin"),
        });
        view->resize(640, 720);
        view->show();
        return view;
    }
    // Each guide has the hash f1 and no updatedAt. Passing nullopt as the title gives an untitled
    // one.
    static SetDocumentListItem guide(const QString& id, std::optional<QString> title = "Guide")
    {
        return {.id = id, .title = std::move(title), .fileHash = "f1",
                .generation = SetDocumentGeneration{.kind = "studyGuide", .status = "ready"}};
    }

    PendingGenerationsStore pending_{nullptr, std::make_shared<ManualClock>()};
    int generates_ = 0;
    QStringList opened_;
};

TEST_F(StudyGuidesScreenTest, TheFirstLoadShowsRunningRowsAndThenTheEmptyState)
{
    // Three generations run, but only this one matches both the subject and the kind. The next two
    // differ in one of them each and must not get a row.
    pending_.begin("set", PendingGenerationKind::studyGuide, "Chapter 2");
    pending_.begin("other", PendingGenerationKind::studyGuide, "Elsewhere");
    pending_.begin("set", PendingGenerationKind::flashcards, "Cards");
    Gate answer;
    // The first listing waits at the gate. The later ones answer at once and may be any number, so
    // a reload caused by the end of the generation does not fail the test.
    EXPECT_CALL(*documents_, listDocuments(QString("set")))
        .WillOnce([&] {
            answer.wait();
            return QList<SetDocumentListItem>{};
        })
        .WillRepeatedly(Return(QList<SetDocumentListItem>{}));
    auto view = screen();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.loading") != nullptr; }));
    // Before the first answer it is not known whether guides exist, so neither the action row nor
    // the empty state may show.
    EXPECT_EQ(shown(*view, "studyGuides.generate"), nullptr);
    EXPECT_EQ(shown(*view, "studyGuides.empty"), nullptr);
    // findChildren counts hidden widgets as well, so the other two generations must have no row at
    // all and not merely an invisible one.
    EXPECT_EQ(view->findChildren<QWidget*>(QRegularExpression("^pendingGeneration\\.")).size(), 1)
        << "only this subject's study guides run here";
    answer.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.loading") == nullptr; }));
    // The running row keeps the empty state away; the action row shows.
    EXPECT_EQ(shown(*view, "studyGuides.empty"), nullptr);
    EXPECT_NE(shown(*view, "studyGuides.generate"), nullptr);
    // Ends the last running row. Only now, with no guides and nothing running, does the empty
    // state come, and its own button replaces the action row.
    pending_.finish("set", PendingGenerationKind::studyGuide);
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.empty") != nullptr; }));
    EXPECT_EQ(shown(*view, "studyGuides.generate"), nullptr);
    click(shown(*view, "studyGuides.generateFirst"));
    EXPECT_EQ(generates_, 1);
}

TEST_F(StudyGuidesScreenTest, AFailedLoadOffersRetryOverTheEarlierRows)
{
    // The four answers belong, in order, to the first load, the failing reload, the retry button
    // and the refresh key. Each must be used exactly once.
    EXPECT_CALL(*documents_, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1", std::nullopt)}))
        .WillOnce([](const QString&) -> QList<SetDocumentListItem> { throw SorvelError::network(); })
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1", std::nullopt)}))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1", std::nullopt)}));
    // No files, so the hash f1 finds no name and the row leaves out its file line.
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{}));
    auto view = screen();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.row.g1") != nullptr; }));
    // No title reads "Study Guide"; no file among the subject's files, no "PDF:" line; no date, no "Updated".
    EXPECT_NE(shown<SorvelButton>(*view, "studyGuides.row.g1")->findChild<ThemedText*>(), nullptr);
    EXPECT_EQ(shown<SorvelButton>(*view, "studyGuides.row.g1")->findChild<ThemedText*>()->text(), "Study Guide");
    EXPECT_EQ(shown(*view, "studyGuides.row.file"), nullptr);
    EXPECT_EQ(shown(*view, "studyGuides.row.updated"), nullptr);
    view->model()->load();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.error") != nullptr; }));
    // A failed reload is shown together with the earlier row and the action row; it neither clears
    // the list nor counts as empty.
    EXPECT_NE(shown(*view, "studyGuides.generate"), nullptr);
    EXPECT_NE(shown(*view, "studyGuides.row.g1"), nullptr);
    EXPECT_EQ(shown(*view, "studyGuides.empty"), nullptr);
    click(shown<SorvelLoadState>(*view, "studyGuides.error")->retryButton());
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.error") == nullptr; }));
    // The refresh key loads once more.
    view->activateWindow();
    view->setFocus();
    QTest::keySequence(view.get(), QKeySequence::Refresh);
    // This wait alone does not prove that the key did anything, since it also ends when no load
    // was begun. The proof is the fourth expected listing, which fails the test at its end if it
    // was never asked for.
    ASSERT_TRUE(testing::processEventsUntil([&] { return !view->model()->isLoading(); }));
    click(shown(*view, "studyGuides.row.g1"));
    EXPECT_EQ(opened_, QStringList{"g1"});
}

TEST_F(StudyGuidesScreenTest, ADeleteConfirmedAfterTheGuideChangedDeletesNothing)
{
    // Same id, other title: the guide still exists when the delete is confirmed, but it is no
    // longer the one the question was asked about.
    SetDocumentListItem renamed = guide("g1", "Renamed");
    // Just two listings are allowed, the first load and the reload below. The row of g2 must
    // therefore leave after its delete without the list being read again.
    EXPECT_CALL(*documents_, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1"), guide("g2")}))
        .WillOnce(Return(QList<SetDocumentListItem>{renamed, guide("g2")}));
    EXPECT_CALL(*documents_, deleteDocument(QString("set"), QString("g1"))).Times(0);
    // Atomic because the repository call may set it on another thread while the wait below reads
    // it on this one.
    std::atomic<bool> deleted = false;
    EXPECT_CALL(*documents_, deleteDocument(QString("set"), QString("g2"))).WillOnce([&] { deleted = true; });
    auto view = screen();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.delete.g1") != nullptr; }));
    click(shown(*view, "studyGuides.delete.g1"));
    QWidget* confirmation = openQuestion(*view, "studyGuides.deleteConfirmation");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->findChild<ThemedText*>("studyGuides.deleteConfirmation.title")->text(), "Delete this study guide? This can't be undone.");
    // The reload happens while the question is open, so g1 changes between asking and confirming.
    bool reloaded = false;
    view->model()->load([&] { reloaded = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return reloaded; }));
    click(confirmation->findChild<QAbstractButton*>("studyGuides.deleteConfirmation.confirm"));
    // The guide is cleared although no delete went out, so the refused confirmation leaves nothing
    // behind for the next question.
    EXPECT_FALSE(view->guideToDelete());
    // Cancel clears the guide too; the next confirmed delete goes out.
    click(shown(*view, "studyGuides.delete.g2"));
    ASSERT_TRUE(view->guideToDelete());
    // Looked up again after each click, since the box answered before may still exist but is
    // hidden.
    click(openQuestion(*view, "studyGuides.deleteConfirmation")->findChild<QAbstractButton*>("studyGuides.deleteConfirmation.cancel"));
    EXPECT_FALSE(view->guideToDelete());
    click(shown(*view, "studyGuides.delete.g2"));
    click(openQuestion(*view, "studyGuides.deleteConfirmation")->findChild<QAbstractButton*>("studyGuides.deleteConfirmation.confirm"));
    // Waits for both, as the repository is asked before the row leaves the screen.
    ASSERT_TRUE(testing::processEventsUntil([&] { return deleted && shown(*view, "studyGuides.row.g2") == nullptr; }));
}

// The guides are keyed parts: the same list read again, a generation begun and news leave the
// keyboard on the guide it was on; the guide that goes hands it, ringed, to the one in its place.
TEST_F(StudyGuidesScreenTest, TheKeyboardStaysOnItsGuideAndGoesToTheOneInItsPlaceWhenItGoes)
{
    // The second answer equals the first and the third lacks g1; the two reloads below use them in
    // that order.
    EXPECT_CALL(*documents_, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1"), guide("g2")}))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1"), guide("g2")}))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g2")}));
    ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{}));
    auto view = screen();
    // focusWidget reports a widget only in the active window, so without this the focus checks
    // would see null.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.row.g1") != nullptr; }));
    // Turns null when the row is deleted. A row rebuilt under the same name would pass a search by
    // name, but not the checks on this pointer.
    const QPointer<QWidget> onGuide = shown(*view, "studyGuides.row.g1");
    KeyboardConventions::giveKeyboardWithRing(onGuide);
    ASSERT_EQ(QApplication::focusWidget(), onGuide.data());
    const auto reload = [&] {
        bool done = false;
        view->model()->load([&] { done = true; });
        ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
        // One more pass, so what the load posted for later is delivered before the focus is
        // examined.
        QCoreApplication::processEvents();
    };
    {
        SCOPED_TRACE("the same list read again");
        reload();
        ASSERT_TRUE(onGuide) << "its row is kept";
        EXPECT_EQ(QApplication::focusWidget(), onGuide.data());
    }
    {
        SCOPED_TRACE("a generation begun");
        // No load here: the new record alone changes the list, which gains a running row beside
        // the guides.
        pending_.begin("set", PendingGenerationKind::studyGuide, "Chapter 3");
        QCoreApplication::processEvents();
        ASSERT_TRUE(onGuide) << "its row is kept";
        EXPECT_EQ(QApplication::focusWidget(), onGuide.data());
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    }
    {
        SCOPED_TRACE("its guide gone");
        reload();
        // Focus must neither vanish with g1 nor fall to some other control. g2 has moved up into
        // its place and takes the ring along with the keyboard.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "studyGuides.row.g2");
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    }
}

// A running row is ended by its generation, never by what a load finds: more guides than before
// leave it, its end takes it away.
TEST_F(StudyGuidesScreenTest, ALoadNeverEndsARunningRowItsGenerationDoes)
{
    // One guide first, two from then on. The growth from one to two is just what might be mistaken
    // for the running generation having finished.
    EXPECT_CALL(*documents_, listDocuments(QString("set")))
        .WillOnce(Return(QList<SetDocumentListItem>{guide("g1")}))
        .WillRepeatedly(Return(QList<SetDocumentListItem>{guide("g1"), guide("g2")}));
    // The id names the record for end and is also part of its row's object name, so both can be
    // followed below.
    const QString id = pending_.begin("set", PendingGenerationKind::studyGuide, "Chapter 2");
    auto view = screen();
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "studyGuides.row.g1") != nullptr; }));
    // Asks the store and not the screen: the load must leave the record itself alone, not just
    // keep its row drawn.
    EXPECT_EQ(pending_.records("set", PendingGenerationKind::studyGuide).size(), 1) << "the first load";
    bool done = false;
    view->model()->load([&] { done = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    EXPECT_EQ(pending_.records("set", PendingGenerationKind::studyGuide).size(), 1) << "a load with one guide more";
    EXPECT_NE(shown(*view, "pendingGeneration." + id), nullptr);
    // Ends this one record by its id, unlike finish, which takes only the subject and the kind.
    pending_.end("set", id, SorvelDomainEvent::Area::notes);
    // The record is gone as soon as end returns, while the row may need the event loop to leave,
    // hence the wait that follows.
    EXPECT_TRUE(pending_.records("set", PendingGenerationKind::studyGuide).isEmpty());
    EXPECT_TRUE(testing::processEventsUntil([&] { return shown(*view, "pendingGeneration." + id) == nullptr; }));
    EXPECT_NE(shown(*view, "studyGuides.row.g2"), nullptr);
}

} // namespace
} // namespace sorvel
