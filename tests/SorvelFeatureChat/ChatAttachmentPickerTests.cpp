/*
 * Drives the attachment picker the way a user does, over mock repositories for files, notes and
 * outlines. A test first sets what the mocks answer, then show() builds the sheet and waits for
 * its load to end, and the test finds controls by object name and clicks them. What the user picks
 * arrives in chosen and each closing of the sheet adds to dismissals, both through callbacks into
 * the fixture. The last test reloads an open sheet several times and follows where the keyboard
 * focus goes.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerView.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerViewModel.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfChapterPickerView.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfScopePickerView.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Return;
using ::testing::Throw;

namespace {

SetFile file(const QString& id, const QString& name, std::optional<SetFileIngestState> state = std::nullopt)
{
    SetFile f;
    f.id = id;
    f.fileName = name;
    f.ingestState = state;
    return f;
}

class PickerScreen : public ::testing::Test {
protected:
    // A test that shows the picker twice resets view first, because the new view is built before
    // the assignment would destroy the old one.
    ChatAttachmentPickerView& show(bool showNotes = true)
    {
        view = std::make_unique<ChatAttachmentPickerView>(ChatAttachmentPickerView::Inputs{
            .dependencies = {.setFilesRepository = setFiles, .documentsRepository = documents, .uploadsRepository = uploads,
                             .processingGenerationsProvider = [this] { return generations; }},
            .setId = QStringLiteral("s1"),
            .showNotes = showNotes,
            .onSelect = [this](const ChatAttachment& attachment) { chosen << attachment; },
            .onDismiss = [this] { ++dismissals; },
        });
        view->resize(480, 700);
        view->show();
        // An EXPECT, since the ASSERT macros need a function that returns void. If the load never
        // ends the test fails but still goes on.
        EXPECT_TRUE(processEventsUntil([this] { return !view->viewModel()->isLoading(); }));
        return *view;
    }
    // Finds by object name and passes over widgets that are hidden inside the view, so nullptr
    // means the user cannot see such a control. Tests that use the result without a check rely on
    // it being there.
    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        for (T* widget : view->findChildren<T*>(name))
            if (widget->isVisibleTo(view.get()))
                return widget;
        return nullptr;
    }
    void settle() { settleOrFail(); }

    std::shared_ptr<MockSetFilesRepository> setFiles = std::make_shared<MockSetFilesRepository>();
    std::shared_ptr<MockDocumentsRepository> documents = std::make_shared<MockDocumentsRepository>();
    std::shared_ptr<MockUploadsRepository> uploads = std::make_shared<MockUploadsRepository>();
    // The provider returns this list as it stands at the time of the call, so a test fills it
    // before show().
    QList<ProcessingGeneration> generations;
    std::unique_ptr<ChatAttachmentPickerView> view;
    QList<ChatAttachment> chosen;
    int dismissals = 0;
};

TEST_F(PickerScreen, AllFilesOnlyFromTwoFilesOfAnyKind)
{
    // The upper-case extension still counts as a PDF.
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("h1", "Cells.PDF")}));
    show();
    EXPECT_EQ(view->viewModel()->pdfs().size(), 1);
    EXPECT_EQ(shown("chat.picker.allFiles"), nullptr);
    view.reset();

    // The deck counts as a file but not as a PDF, so the totals below are two files and one PDF,
    // and two files are enough for the button.
    SetFile deck = file("d1", "Deck.apkg");
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("h1", "Cells.pdf"), deck}));
    show();
    EXPECT_EQ(view->viewModel()->fileCount(), 2);
    EXPECT_EQ(view->viewModel()->pdfs().size(), 1);
    auto* all = shown<QAbstractButton>("chat.picker.allFiles");
    ASSERT_NE(all, nullptr);
    all->click();
    // The second click lands on a sheet that has already answered; it must add neither a choice
    // nor a dismissal.
    all->click();
    EXPECT_EQ(chosen, (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Corpus{"", "All files"}}}));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PickerScreen, ProcessingRowsAreDisabledAndTheNoteCountsReadyOnes)
{
    // The generation's fileHash equals the id of the third file, which disables that row although
    // its own ingest state is ready.
    generations = {ProcessingGeneration{.flashcardSetId = "s1", .fileHash = "reading", .generationType = "OCR"}};
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig)
        .WillByDefault(Return(QList<SetFile>{file("p", "Busy.pdf", SetFileIngestState::processing),
                                             file("f", "Broken.pdf", SetFileIngestState::failed),
                                             file("reading", "Scan.pdf", SetFileIngestState::ready)}));
    show();
    EXPECT_FALSE(shown<QAbstractButton>("chat.picker.pdf.p")->isEnabled());
    EXPECT_FALSE(shown<QAbstractButton>("chat.picker.pdf.reading")->isEnabled());
    // A failed file can still be picked; a file being processed cannot.
    EXPECT_TRUE(shown<QAbstractButton>("chat.picker.pdf.f")->isEnabled());
    ASSERT_NE(shown<ThemedText>("chat.picker.readiness"), nullptr);
    EXPECT_EQ(shown<ThemedText>("chat.picker.readiness")->text(),
              "1 of 3 files ready — answers improve as processing finishes");
}

TEST_F(PickerScreen, NotesAreListedAndChosen)
{
    const QDateTime updated(QDate(2026, 12, 31), QTime(1, 38, 16), QTimeZone::utc());
    ON_CALL(*documents, listDocuments)
        .WillByDefault(Return(QList<SetDocumentListItem>{
            {.id = "doc-1"}, {.id = "doc-2", .title = "Lecture Notes", .fileHash = "fh", .updatedAt = updated}}));
    show();
    // Its time in the one form the app writes a date and time in.
    QStringList lines;
    for (const ThemedText* text : shown("chat.picker.note.doc-2")->findChildren<ThemedText*>())
        lines << text->text();
    // The expected text is built with the machine's own time zone and locale, so a fixed string
    // would pass on some machines and fail on others.
    EXPECT_TRUE(lines.contains("Updated " + LocaleText::dateAndTime(updated, QTimeZone::systemTimeZone(), QLocale())))
        << lines.join(" | ").toStdString();
    EXPECT_NE(shown("chat.picker.noPdfs"), nullptr);
    // The first note has no title, so its attachment is labelled "Untitled document".
    shown<QAbstractButton>("chat.picker.note.doc-1")->click();
    EXPECT_EQ(chosen, (QList<ChatAttachment>{ChatAttachment{ChatAttachment::SetDocument{"", "doc-1", "Untitled document"}}}));
    view.reset();
    // Without notes the documents are still loaded, yet neither their rows nor the notice for an
    // empty list appears.
    show(false);
    EXPECT_EQ(view->viewModel()->documents().size(), 2);
    EXPECT_EQ(shown("chat.picker.note.doc-2"), nullptr);
    EXPECT_EQ(shown("chat.picker.noNotes"), nullptr);
}

TEST_F(PickerScreen, AFailedFileReadShowsItsSentenceAndAsksNoDocuments)
{
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig)
        .WillByDefault(Throw(SorvelError::validation(QStringLiteral("  The files could not be listed. "))));
    // Has to be set before show(), which runs the load. The failed file read must end that load
    // before the notes are asked for.
    EXPECT_CALL(*documents, listDocuments).Times(0);
    show();
    ASSERT_NE(shown<ThemedText>("chat.picker.error"), nullptr);
    EXPECT_EQ(shown<ThemedText>("chat.picker.error")->text(), "The files could not be listed.");
}

TEST_F(PickerScreen, ScopeChoicesTwoScreensDeepCloseTheSheetOnce)
{
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("h1", "Cells.pdf")}));
    show();
    shown<QAbstractButton>("chat.picker.pdf.h1")->click();
    EXPECT_EQ(view->depth(), 2);
    auto* focus = shown<QLineEdit>("chat.picker.focus");
    auto* semantic = shown<QAbstractButton>("chat.picker.useSemantic");
    // Blank input is no focus, so the search button stays disabled.
    QTest::keyClicks(focus, "  \t ");
    EXPECT_FALSE(semantic->isEnabled());
    // The blanks around the words are cut off before the text becomes the query of the attachment.
    focus->setText("  osmosis in plants \n");
    ASSERT_TRUE(semantic->isEnabled());
    semantic->click();
    EXPECT_EQ(chosen, (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Pdf{"h1", "Cells.pdf", "osmosis in plants"}}}));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PickerScreen, WholePdfIgnoresTheFocusAndChaptersUseTheOutline)
{
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("h1", "Cells.pdf")}));
    ON_CALL(*uploads, fetchOutlines)
        .WillByDefault(Return(QList<PdfChapter>{{.id = "c2", .title = "Membranes", .startPage = 12, .endPage = 30, .source = "ocr"}}));
    show();
    shown<QAbstractButton>("chat.picker.pdf.h1")->click();
    // A chapter choice has no place for the focus text; the attachment expected below carries the
    // chapter alone.
    shown<QLineEdit>("chat.picker.focus")->setText("ignored");
    shown<QAbstractButton>("chat.picker.pickChapter")->click();
    EXPECT_EQ(view->depth(), 3);
    // The outline arrives after the screen is pushed, so the row has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return shown("chat.picker.chapter.c2") != nullptr; }));
    EXPECT_EQ(ChatPdfChapterPickerView::pageRange(PdfChapter{.startPage = 12, .endPage = 30}), "12–30");
    shown<QAbstractButton>("chat.picker.chapter.c2")->click();
    ASSERT_EQ(chosen.size(), 1);
    // The outline's own source, "ocr", is not passed on: the attachment says "toc".
    EXPECT_EQ(chosen[0], (ChatAttachment{ChatAttachment::PdfChapter{.fileHash = "h1", .chapterId = "c2", .outlineSource = "toc",
                                                                    .label = "Membranes", .startPage = 12, .endPage = 30}}));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PickerScreen, AFailedChapterLoadShowsItsSentence)
{
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("h1", "Cells.pdf")}));
    ON_CALL(*uploads, fetchOutlines).WillByDefault(Throw(SorvelError::validation(QStringLiteral("No outline."))));
    show();
    shown<QAbstractButton>("chat.picker.pdf.h1")->click();
    shown<QAbstractButton>("chat.picker.pickChapter")->click();
    ASSERT_TRUE(processEventsUntil([&] { return shown("chat.picker.chapters.error") != nullptr; }));
    EXPECT_EQ(shown<ThemedText>("chat.picker.chapters.error")->text(), "No outline.");
    // Two pops lead from the chapters (depth 3) over the scope choices (2) back to the list (1).
    view->pop();
    view->pop();
    EXPECT_EQ(view->depth(), 1);
    // Whole PDF of another push gives no query.
    shown<QAbstractButton>("chat.picker.pdf.h1")->click();
    shown<QAbstractButton>("chat.picker.wholePdf")->click();
    EXPECT_EQ(chosen, (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Pdf{"h1", "Cells.pdf"}}}));
}

// A reload sets the rows in place: the row the keyboard is on stays the same control with its ring
// when its file changes, and when its file goes the keyboard passes to the row in its place, else
// the one before.
TEST_F(PickerScreen, AReloadKeepsTheKeyboardOnItsRowOrHandsItToTheOneInItsPlace)
{
    const auto pdf = [](const QString& id, std::optional<qint64> pages = std::nullopt) {
        SetFile one = file(id, id + ".pdf", SetFileIngestState::ready);
        one.pageCount = pages;
        return one;
    };
    const auto document = [](const QString& id, const QString& title) { return SetDocumentListItem{.id = id, .title = title}; };
    // The steps run in order on one open view, so each starts from the rows and the focus the step
    // before it left behind. Changing their order changes what an empty "on" stands for.
    struct Step {
        const char* what;
        QList<SetFile> files;
        QList<SetDocumentListItem> documents;
        QString on;       // the row the keyboard is put on first ("" leaves it where it is)
        QString expected; // the row it is on after the reload
        bool sameRow;     // that row is the one the keyboard was on, kept in place
        QString shows{};  // a line that row shows
    };
    const QList<SetDocumentListItem> notes{document("n1", "One"), document("n2", "2")};
    // With the keyboard on b in a, b, c, removing b puts c in its place, so c gets the keyboard.
    // Removing c then leaves no row in that place, so it goes back to a.
    const QList<Step> steps{
        {"a file's pages come", {pdf("a"), pdf("b", 12), pdf("c")}, notes, "chat.picker.pdf.b", "chat.picker.pdf.b", true, "12 pages"},
        {"the middle file goes", {pdf("a"), pdf("c")}, notes, "", "chat.picker.pdf.c", false},
        {"the last file goes", {pdf("a")}, notes, "", "chat.picker.pdf.a", false},
        {"a document is renamed", {pdf("a")}, {document("n1", "One"), document("n2", "Two")}, "chat.picker.note.n2",
         "chat.picker.note.n2", true, "Two"},
        {"the last document goes", {pdf("a")}, {document("n1", "One")}, "", "chat.picker.note.n1", false},
    };
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{pdf("a"), pdf("b"), pdf("c")}));
    ON_CALL(*documents, listDocuments).WillByDefault(Return(notes));
    show();
    view->activateWindow();
    // Qt reports a focus widget only while a window of the application is active, so without this
    // wait the focus checks would see none.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing");
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.on.isEmpty()) {
            ASSERT_NE(shown(step.on), nullptr);
            KeyboardConventions::giveKeyboardWithRing(shown(step.on));
        }
        // Taken after the keyboard is placed and before the reload. It is later compared but not
        // dereferenced, because the reload may delete that row.
        QWidget* before = QApplication::focusWidget();
        // The newest ON_CALL replaces the earlier one, so the load below sees this step's lists.
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig).WillByDefault(Return(step.files));
        ON_CALL(*documents, listDocuments).WillByDefault(Return(step.documents));
        view->viewModel()->load();
        ASSERT_TRUE(processEventsUntil([this] { return !view->viewModel()->isLoading(); }));
        QWidget* after = shown(step.expected);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), after) << "the keyboard is on " << focusName();
        // Comparing pointers tells a row updated in place from a new row built under the same
        // name.
        EXPECT_EQ(after == before, step.sameRow);
        EXPECT_TRUE(KeyboardConventions::hasRing(after));
        if (!step.shows.isEmpty()) {
            QStringList lines;
            // The search also returns hidden lines, which must not count as shown.
            for (const ThemedText* text : after->findChildren<ThemedText*>())
                if (text->isVisibleTo(after))
                    lines << text->text();
            EXPECT_TRUE(lines.contains(step.shows)) << lines.join(" | ").toStdString();
        }
    }
}

} // namespace
