/*
 * Drives the chat composer through real widgets: key presses, clicks, clipboard pastes and Qt's
 * own file dialog go in, and the bound text, the model's state and the fakes' records are read
 * back. The composer row is tested alone over local variables that stand in for its owner, while
 * the bar is tested over a chat model built on fake services. Data flows from a widget to the
 * model or callback and back to the widget, often through posted events, so many checks first wait
 * in processEventsUntil. Bar tests share a fixture that owns the bar, the photo chooser's answer
 * and the recording announcer, and a bar must be gone before the fixture's model is replaced.
 */
#include "ChatFakes.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "support/CaseNames.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/QtFileDialogDriver.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QMutex>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace sorvel;
using namespace sorvel::testing;
using Item = ChatComposerPlusMenu::Item;

namespace {

// Draws a 4 by 4 red picture and returns it encoded in the format named, such as "PNG" or "JPEG",
// so the readers under test get genuine image data without a file on disk.
QByteArray encoded(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Wraps the bytes in a function, because a picked photo is something to be read later rather than
// data already held. An empty array makes an item whose reading yields nothing.
ChatPhotoItem item(QByteArray bytes) { return {[bytes] { return bytes; }}; }

// Walks one text through its states: two spaces cannot be sent, Shift+Return adds a line break to
// give "  hi\n", and then Return and the button each send once, so the count goes 0, 1, 2.
TEST(ComposerRow, ReturnSendsShiftReturnBreaksBlankCannotSend)
{
    QString text;
    int sends = 0;
    // The row reads and writes its text through this pair of functions and keeps no link to the
    // variable otherwise. They capture locals by reference, so those locals are declared before
    // the row and outlive it.
    ChatComposerView row({.text = {[&] { return text; }, [&](const QString& t) { text = t; }},
                          .isSending = [] { return false; },
                          .onSend = [&] { ++sends; }});
    row.show();
    row.field()->setFocus();
    QTest::keyClicks(row.field(), "  ");
    EXPECT_FALSE(row.sendButton()->isEnabled());
    // The disabled button alone would not prove that the key is refused too, so Return is pressed
    // on the blank text as well.
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_EQ(sends, 0);
    QTest::keyClicks(row.field(), "hi");
    QTest::keyClick(row.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(text, "  hi\n");
    EXPECT_TRUE(row.sendButton()->isEnabled());
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_EQ(sends, 1);
    // The row never trims or clears what was typed.
    EXPECT_EQ(text, "  hi\n");
    row.sendButton()->click();
    EXPECT_EQ(sends, 2);
    // No plus menu was given: no plus button.
    EXPECT_FALSE(row.plusMenu()->isVisibleTo(&row));
}

// Text is present here, so the sending state is the only thing that holds the button back.
TEST(ComposerRow, WhileSendingNothingSends)
{
    QString text = QStringLiteral("hello");
    bool sending = true;
    int sends = 0;
    ChatComposerView row({.text = {[&] { return text; }, [&](const QString& t) { text = t; }},
                          .isSending = [&] { return sending; },
                          .onSend = [&] { ++sends; }});
    row.show();
    EXPECT_FALSE(row.sendButton()->isEnabled());
    // Called directly to get past the disabled button: submit itself must refuse while a send is
    // under way.
    row.submit();
    EXPECT_EQ(sends, 0);
    sending = false;
    // The flag is a plain local that signals nothing when it changes, so the row is told to ask
    // its isSending function again.
    row.refresh();
    EXPECT_TRUE(row.sendButton()->isEnabled());
}

// A draft the row is made with (one kept across a visit to another place) shows as the same text
// typed into a row on screen does: the field as tall, its text as far in from its edges.
TEST(ComposerRow, ADraftGivenAtTheStartShowsAsTheSameTextTyped)
{
    // What is compared between the two rows: the field's rectangle within the row, the text area's
    // rectangle within the field, and the caret's top within the text area.
    struct Look {
        QRect field;
        QRect text;
        int caretTop = 0;
    };
    // Builds a fresh row and measures it. With given set, the bound text already holds the draft
    // when the row is made; otherwise it starts empty and the draft arrives as key presses after
    // the row is exposed.
    const auto look = [&](const QString& draft, bool given) {
        QString text = given ? draft : QString();
        ChatComposerView row({.text = {[&] { return text; }, [&](const QString& t) { text = t; }},
                              .isSending = [] { return false; },
                              .onSend = [] {}});
        row.resize(320, 200);
        row.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&row));
        if (!given)
            QTest::keyClicks(row.field(), draft);
        // A change of the field's height reaches the layout as a posted event. Delivering the
        // pending layout requests now makes the geometry below the settled one rather than the one
        // from before the text.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(row.field()->toPlainText(), draft);
        QPlainTextEdit* field = row.field();
        // The viewport is the part of the field that draws text. Mapping its origin into the field
        // shows how far the padding has pushed it in.
        return Look{field->geometry(), QRect(field->viewport()->mapTo(field, QPoint()), field->viewport()->size()),
                    field->cursorRect().top()};
    };
    // A short draft and a much longer one, both in a row 320 wide, so the field's height is
    // compared for differing amounts of text.
    for (const QString& draft : {QStringLiteral("What is a cell membrane"),
                                 QStringLiteral("What is a cell membrane made of, and why does it let water through?")}) {
        SCOPED_TRACE(draft.toStdString());
        const Look given = look(draft, true);
        const Look typed = look(draft, false);
        EXPECT_EQ(given.field, typed.field);
        EXPECT_EQ(given.text, typed.text);
        // Typing leaves the caret after the last character, so equal tops also require a given
        // draft to open with its caret on the same line.
        EXPECT_EQ(given.caretTop, typed.caretTop);
        // Its text stands inside the field's padding, not on its edge, and every line shows.
        for (const Look& each : {given, typed}) {
            EXPECT_EQ(each.text, QRect(QPoint(), each.field.size()).marginsRemoved(ChatComposerField::padding));
            // A caret that starts at or below the viewport's height would mean that its line is
            // scrolled or cut out of sight.
            EXPECT_LT(each.caretTop, each.text.height());
        }
    }
}

// A draft quoting a PDF excerpt shows the quote over the field, as its sent bubble will, and the
// field holds only the instruction; what is sent is the draft's own text, markers and all.
TEST(ComposerRow, AnExcerptDraftShowsItsQuoteAndSendsItsText)
{
    // The shape of an excerpt: a heading line with the page, then the quoted passage with the
    // selected words between double square brackets. The quote's caption is read from the first
    // part and its selection from the second.
    const QString quote = QStringLiteral("Excerpt (p. 4):\n\u201C\u2026before [[Cells are the basic units]] after\u2026\u201D");
    // The draft is the bound text at the start, fieldShows what is left of it for the field, typed
    // what the keyboard adds at the end, and sent the whole bound text expected afterwards.
    struct Case {
        const char* name;
        QString draft;
        QString fieldShows;
        QString typed;
        QString sent;
    };
    // The middle case has no instruction, so the field opens empty. Typing "Why?" must give the
    // quote, a blank line and "Why?", which means the separator is added when the text is put
    // together again. The last case types nothing and must come through unchanged.
    const QList<Case> cases{
        {"with an instruction", quote + "\n\nTeach me this step by step.", "Teach me this step by step.", " Slowly.",
         quote + "\n\nTeach me this step by step. Slowly."},
        {"added to the chat", quote, "", "Why?", quote + "\n\nWhy?"},
        {"sent as it came", quote + "\n\nExplain.", "Explain.", "", quote + "\n\nExplain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.draft;
        QStringList sent;
        // The send callback records the bound text rather than the field's, since the field lacks
        // the quote.
        ChatComposerView row({.text = {[&] { return text; }, [&](const QString& t) { text = t; }},
                              .isSending = [] { return false; },
                              .onSend = [&] { sent << text; }});
        row.resize(480, 200);
        row.show();
        QWidget* quote = row.findChild<QWidget*>("chat.composer.quote");
        ASSERT_NE(quote, nullptr);
        EXPECT_TRUE(quote->isVisibleTo(&row));
        auto* selection = quote->findChild<ThemedText*>("chat.composer.quote.selection");
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->text(), "Cells are the basic units");
        auto* caption = quote->findChild<ThemedText*>("chat.composer.quote.caption");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), "Page 4");
        EXPECT_EQ(row.field()->toPlainText(), c.fieldShows);
        EXPECT_FALSE(row.field()->toPlainText().contains("[[")) << "the markers stay out of the field";
        // Splitting the draft for display must not write back through the setter, or merely
        // opening a chat would alter the kept draft.
        EXPECT_EQ(text, c.draft) << "showing the draft changes nothing of it";
        EXPECT_TRUE(row.sendButton()->isEnabled());
        row.field()->setFocus();
        // The typed words belong after the instruction, so the caret is moved to the end whatever
        // place the row gave it.
        row.field()->moveCursor(QTextCursor::End);
        QTest::keyClicks(row.field(), c.typed);
        EXPECT_EQ(text, c.sent);
        row.sendButton()->click();
        EXPECT_EQ(sent, QStringList{c.sent});
    }

    // The quote's remove button leaves the instruction alone; a plain draft has no quote.
    QString text = quote + "\n\nExplain.";
    ChatComposerView row({.text = {[&] { return text; }, [&](const QString& t) { text = t; }},
                          .isSending = [] { return false; },
                          .onSend = [] {}});
    row.show();
    auto* remove = row.findChild<QAbstractButton*>("chat.composer.quote.remove");
    ASSERT_NE(remove, nullptr);
    // Removing the quote takes the blank line after it as well: the bound text becomes "Explain."
    // with no leading line breaks, and now equals what the field shows.
    remove->click();
    EXPECT_EQ(text, "Explain.");
    EXPECT_EQ(row.field()->toPlainText(), "Explain.");
    // After the removal no widget answers to the quote's name, while its remove button can still
    // be found and is only hidden.
    EXPECT_EQ(row.findChild<QWidget*>("chat.composer.quote"), nullptr);
    EXPECT_FALSE(row.findChild<QWidget*>("chat.composer.quote.remove")->isVisibleTo(&row));
}

// An item exists only when its callback was given, so no callbacks means an empty menu. The
// canAddImage flag works differently: it leaves the photo item in its place and disables it.
TEST(ComposerPlusMenu, ListsExactlyItsActionsInOrder)
{
    const auto some = [] {};
    ChatComposerPlusMenu none({});
    EXPECT_TRUE(none.items().isEmpty());
    ChatComposerPlusMenu upload({.onUploadFile = some});
    EXPECT_EQ(upload.items(), QList<Item>{Item::uploadFile});
    QStringList texts;
    // The menu's heading is a separator that carries text. Brackets mark it here, so that one list
    // checks both the heading and the order of the actions.
    for (QAction* action : upload.menu()->actions())
        texts << (action->isSeparator() ? "[" + action->text() + "]" : action->text());
    EXPECT_EQ(texts, (QStringList{"[Add content]", "Upload a file"}));
    ChatComposerPlusMenu all({.canAddImage = false, .onAddContext = some, .onAddImage = some, .onUploadFile = some});
    EXPECT_EQ(all.items(), (QList<Item>{Item::addContext, Item::addPhoto, Item::uploadFile}));
    EXPECT_FALSE(all.menu()->findChild<QAction*>("chat.plus.addPhoto")->isEnabled());
    EXPECT_TRUE(all.menu()->findChild<QAction*>("chat.plus.uploadFile")->isEnabled());
    EXPECT_TRUE(all.menu()->findChild<QAction*>("chat.plus.addContext")->isEnabled());

    // An owner's new inputs of the same shape keep the menu and run the new action.
    int first = 0;
    int second = 0;
    ChatComposerPlusMenu menu({.onUploadFile = [&] { ++first; }});
    // The pointer is kept to show that setInputs reuses the action instead of building the menu
    // anew.
    QAction* uploadItem = menu.menu()->findChild<QAction*>("chat.plus.uploadFile");
    menu.setInputs({.onUploadFile = [&] { ++second; }});
    ASSERT_EQ(menu.menu()->findChild<QAction*>("chat.plus.uploadFile"), uploadItem);
    // The reused action must look up the current callback when triggered. Had it held on to the
    // one it was made with, first would be 1 and second 0.
    uploadItem->trigger();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// At the foot of its window the menu opens upwards, inside the window.
TEST(ComposerPlusMenu, OpensUpwardsRatherThanPastTheWindowsFoot)
{
    const auto some = [] {};
    QWidget window;
    window.setGeometry(0, 0, 480, 320);
    auto* column = new QVBoxLayout(&window);
    // The stretch takes up the spare height and pushes the plus button to the window's foot, where
    // a menu opening downwards would pass the lower edge.
    column->addStretch(1);
    auto* plus = new ChatComposerPlusMenu({.isEnabled = true, .canAddImage = true, .onAddContext = some, .onAddImage = some, .onUploadFile = some});
    column->addWidget(plus, 0, Qt::AlignLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(plus->button(), Qt::LeftButton, {}, plus->button()->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return plus->menu()->isVisible(); }));
    const QRect menu = plus->menu()->geometry();
    // An open menu is a window of its own with its geometry in screen coordinates, so the window's
    // foot and the button's top are mapped to the screen before they are compared with it.
    const int windowBottom = window.mapToGlobal(QPoint(0, window.height())).y();
    EXPECT_LE(menu.bottom(), windowBottom);
    EXPECT_LE(menu.bottom(), plus->button()->mapToGlobal(QPoint(0, 0)).y()) << "above the button";
    plus->menu()->close();
}

TEST(AttachmentChip, TextsByKind)
{
    // Each kind of attachment with the text its chip shows. A page range keeps both ends even when
    // they are equal, as in "Osmosis (12-12)", and a scope of kind "all" needs no label, while a
    // folder shows its own.
    const QList<std::pair<ChatAttachment, QString>> table{
        {ChatAttachment{ChatAttachment::Corpus{"", "All files"}}, "All files"},
        {ChatAttachment{ChatAttachment::Pdf{"h", "Cells.pdf"}}, "PDF: Cells.pdf"},
        {ChatAttachment{ChatAttachment::StudyDoc{"h", "Guide"}}, "Doc: Guide"},
        {ChatAttachment{ChatAttachment::SetDocument{"", "d", "Lecture Notes"}}, "Note: Lecture Notes"},
        {ChatAttachment{ChatAttachment::PdfChapter{.fileHash = "h", .chapterId = "c", .label = "Osmosis", .startPage = 12, .endPage = 12}},
         "Osmosis (12-12)"},
        {ChatAttachment{ChatAttachment::PdfPages{.fileHash = "h", .startPage = 3, .endPage = 9, .label = "Cells.pdf"}}, "Cells.pdf (3-9)"},
        {ChatAttachment{ChatAttachment::Subjects{ChatScopeRecord{.kind = "all"}}}, "All subjects"},
        {ChatAttachment{ChatAttachment::Subjects{ChatScopeRecord{.kind = "folder", .label = "Exams"}}}, "Exams"},
    };
    for (const auto& [attachment, text] : table)
        EXPECT_EQ(ChatAttachmentPreview::displayText(attachment), text);
}

// The tile asks for its image by hash through loadImage and stays in its loading phase until a URL
// is handed to it.
TEST(AttachmentChip, AnImageAsksItsOwnerOnceAndTakesTheUrlLater)
{
    QStringList asked;
    ChatAttachmentPreview tile({.attachment = ChatAttachment{ChatAttachment::Image{"hash-1", "Image 1.png"}},
                                .compact = true,
                                .loadImage = [&](const QString& hash) { asked << hash; }});
    // Hiding and showing again, as happens when a window is covered or a place is left, must not
    // ask a second time.
    tile.show();
    tile.hide();
    tile.show();
    EXPECT_EQ(asked, QStringList{"hash-1"});
    EXPECT_EQ(tile.size(), QSize(42, 42));
    EXPECT_EQ(tile.tilePhase(), ChatAttachmentPreview::TilePhase::loading);
    EXPECT_EQ(tile.accessibleName(), "Attached image: Image 1.png");
    // Without a way to fetch it the photo shows its symbol.
    tile.setImageURL(QUrl("https://example.test/a.png"));
    EXPECT_EQ(tile.tilePhase(), ChatAttachmentPreview::TilePhase::failed);
    // Failing to show the image does not make the tile ask its owner again.
    EXPECT_EQ(asked.size(), 1);
}

// Four items give two photos and two sentences. The number in a name is the item's place in the
// pick and not a count of successes, so the JPEG in third place is "Image 3.jpg" although the
// second was refused.
TEST(PhotoSources, ReadsEachPickedItemInOrder)
{
    // The second item is given with its length because its bytes contain zeros, where a plain C
    // string would end. It has data of an unaccepted format, while the last has no data, and the
    // two get different sentences.
    const auto reading = ChatPhotoSources::read({item(encoded("PNG")), item(QByteArray("II*\0\x08\0\0\0tiff-body", 16)), item(encoded("JPEG")), item({})});
    ASSERT_EQ(reading.selections.size(), 2);
    EXPECT_EQ(reading.selections[0].fileName, "Image 1.png");
    EXPECT_EQ(reading.selections[0].contentType, "image/png");
    EXPECT_EQ(reading.selections[1].fileName, "Image 3.jpg");
    EXPECT_EQ(reading.selections[1].contentType, "image/jpeg");
    EXPECT_EQ(reading.errors,
              (QStringList{"Use a PNG, JPEG, WebP, or GIF image.", "The selected image could not be read."}));
}

TEST(PhotoSources, PhotosTakenInQtsOwnFileDialogAreRead)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("Cell - membrane (1).png"));
    const QString second = folder.filePath(QStringLiteral("mitosis.jpg"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(first, "PNG") && image.save(second, "JPEG"));
    QWidget parent;
    parent.show();
    // The chooser answers later through its callback. An empty optional means no answer yet, which
    // an empty list could not be told apart from.
    std::optional<QList<ChatPhotoItem>> picked;
    ChatPhotoSources::fileDialogChooser()(&parent, 4, [&](QList<ChatPhotoItem> items) { picked = std::move(items); });
    ASSERT_TRUE(takeFilesInOpenDialog({first, second}));
    ASSERT_TRUE(processEventsUntil([&] { return picked.has_value(); }));
    const auto reading = ChatPhotoSources::read(*picked);
    EXPECT_TRUE(reading.errors.isEmpty()) << reading.errors.join(" | ").toStdString();
    ASSERT_EQ(reading.selections.size(), 2);
    QStringList types{reading.selections[0].contentType, reading.selections[1].contentType};
    // Sorted because this test does not depend on the order in which the dialog returns the two
    // files.
    types.sort();
    EXPECT_EQ(types, QStringList({"image/jpeg", "image/png"}));
}

// Photos named like files that are none (a named pipe nobody writes to, a link to nothing, a link
// to /dev/zero) each say they could not be read; the reading never waits on the pipe.
TEST(PhotoSources, PicksThatAreNoFilesCouldNotBeRead)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("cell.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(photo, "PNG"));
    // Puts the three odd entries into the folder under image names, so a name ending in .png tells
    // the reader nothing. Whether they could be made is checked before they are used.
    const PicksThatAreNoFiles none(folder.path(), QStringLiteral("fifo.png"), QStringLiteral("broken.png"), QStringLiteral("zero.png"));
    ASSERT_TRUE(none.made());
    QWidget parent;
    parent.show();
    std::optional<QList<ChatPhotoItem>> picked;
    ChatPhotoSources::fileDialogChooser()(&parent, 4, [&](QList<ChatPhotoItem> items) { picked = std::move(items); });
    // The real photo is second in the pick, which is why it is read as "Image 2.png" further down.
    // The entries around it must not stop it from being read.
    ASSERT_TRUE(takeFilesInOpenDialog({none.pipe.path(), photo, none.dangling, none.device}));
    ASSERT_TRUE(processEventsUntil([&] { return picked.has_value(); }));
    const auto reading = ChatPhotoSources::read(*picked);
    // Asked after the reading is over: had it blocked on the pipe, the pipe's helper would have
    // had to let it go.
    EXPECT_FALSE(none.pipe.hadToRelease()) << "the reading waited on the pipe";
    ASSERT_EQ(reading.selections.size(), 1);
    EXPECT_EQ(reading.selections[0].fileName, "Image 2.png");
    const QString unread = QStringLiteral("The selected image could not be read.");
    EXPECT_EQ(reading.errors, (QStringList{unread, unread, unread}));
}

// A composer bar over the fake chat, with a chooser the test answers.
class ComposerBarScreen : public ChatModelFixture {
protected:
    // The announcer is shared by the whole process, so the recorder is put in place before a test
    // builds its bar.
    ComposerBarScreen() { Announcer::setShared(announcer); }
    // The bar goes first, while the model it points to and the recorder still stand. Clearing the
    // shared announcer then keeps this test's recorder from hearing later tests.
    ~ComposerBarScreen() override
    {
        bar.reset();
        Announcer::setShared(nullptr);
    }

    // Builds a model for the scope and a visible bar over it. A test that calls this a second time
    // resets the bar first, because making the new model destroys the old one, to which the
    // earlier bar still holds a plain pointer.
    ChatComposerBar& show(ChatScope scope = ChatScope::subject(QStringLiteral("s1"), QStringLiteral("Biology")),
                          std::function<void()> upload = {})
    {
        // Stored before make runs, since make copies it into the model's dependencies.
        uploadFile = std::move(upload);
        ChatFeatureDependencies dependencies;
        make(std::move(scope));
        bar = std::make_unique<ChatComposerBar>(ChatComposerBar::Inputs{
            .viewModel = model.get(),
            .photoChooser = [this](QWidget*, int max, std::function<void(QList<ChatPhotoItem>)> done) {
                // Opens no dialog: it notes how many photos were allowed and keeps the callback,
                // so nothing is picked until the test calls choose.
                chooserMax = max;
                choose = std::move(done);
            }});
        bar->resize(600, 300);
        bar->show();
        return *bar;
    }
    // Replaces the model with one wired to the fake repository, activity, realtime client and
    // clock. It makes no bar, for tests that need other bar inputs than those of show.
    ChatViewModel& make(ChatScope scope)
    {
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = repository;
        dependencies.studyActivityRepository = activity;
        dependencies.realtimeClient = realtime;
        dependencies.uploadFile = uploadFile;
        model = std::make_unique<ChatViewModel>(dependencies, std::move(scope), ChatViewModelOptions{},
                                                ChatViewModelServices{clock, random, preferences, false, &pending});
        return *model;
    }
    QList<Item> menuItems() const { return bar->composer()->plusMenu()->items(); }

    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::function<void()> uploadFile;
    std::unique_ptr<ChatComposerBar> bar;
    // Stays at -1 until the chooser has been opened.
    int chooserMax = -1;
    // Empty until the chooser is opened, so its emptiness also serves as proof that no chooser
    // appeared.
    std::function<void(QList<ChatPhotoItem>)> choose;
};

// A subject offers context and photos, a folder with an upload callback offers only the upload,
// and the scope of everything offers nothing, in which case the plus button is hidden too.
TEST_F(ComposerBarScreen, PlusMenuFollowsTheScope)
{
    show();
    EXPECT_EQ(menuItems(), (QList<Item>{Item::addContext, Item::addPhoto}));
    bar.reset();
    show(ChatScope::folder("f", "Exams", {"s1", "s2"}), [] {});
    EXPECT_EQ(menuItems(), QList<Item>{Item::uploadFile});
    bar.reset();
    show(ChatScope::all());
    EXPECT_TRUE(menuItems().isEmpty());
    EXPECT_FALSE(bar->composer()->plusMenu()->isVisibleTo(bar.get()));
}

TEST_F(ComposerBarScreen, RemovingTheMiddleChipRemovesExactlyIt)
{
    show();
    const QList<ChatAttachment> three{ChatAttachment{ChatAttachment::Pdf{"a", "A.pdf"}},
                                      ChatAttachment{ChatAttachment::Pdf{"b", "B.pdf"}},
                                      ChatAttachment{ChatAttachment::Pdf{"c", "C.pdf"}}};
    model->setAttachments(three);
    // The buttons are named by their place counted from 0, so this one belongs to B.pdf.
    auto* remove = bar->findChild<QAbstractButton*>("chat.attachment.remove.1");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), "Remove attachment");
    // By the keyboard: it goes on to the chip now in its place, then to the question.
    bar->window()->activateWindow();
    // A widget only holds the keyboard focus in an active window, so the focus checks below would
    // mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar->window()));
    // Focus is given as if by the Tab key, so that the move to the next chip counts as keyboard
    // use and the ring is expected there.
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(model->screenState().attachments, (QList<ChatAttachment>{three[0], three[2]}));
    // The names follow the places: with B gone, C answers to number 1 and number 2 no longer
    // exists.
    auto* inItsPlace = bar->findChild<QAbstractButton*>("chat.attachment.remove.1");
    ASSERT_NE(inItsPlace, nullptr);
    EXPECT_EQ(bar->findChild<QAbstractButton*>("chat.attachment.remove.2"), nullptr);
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"); };
    EXPECT_TRUE(inItsPlace->hasFocus()) << "the keyboard is on " << focusName();
    EXPECT_TRUE(KeyboardConventions::hasRing(inItsPlace));
    QTest::keyClick(inItsPlace, Qt::Key_Space);
    // Removing C leaves only A, and the focus must have moved to its button for this key to remove
    // it. With no chip left, the focus ends in the text field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(model->screenState().attachments.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), bar->composer()->field()) << "the keyboard is on " << focusName();
}

TEST_F(ComposerBarScreen, TeachingIsAnnouncedOnceEachTimeItIsTurnedOn)
{
    show();
    model->startTeaching();
    EXPECT_EQ(announcer->announcements, QStringList{"Teaching on"});
    // The announcement clears its own pending flag, so a later refresh of the bar has nothing left
    // to say.
    EXPECT_FALSE(model->screenState().teachingAnnouncementPending);
    // Teaching is already on, so this call changes nothing and must stay silent. Only after it is
    // turned off does turning it on speak again.
    model->startTeaching();
    EXPECT_EQ(announcer->announcements.size(), 1);
    auto* chip = bar->findChild<QWidget*>("chat.teaching");
    ASSERT_TRUE(chip->isVisibleTo(bar.get()));
    bar->findChild<QAbstractButton*>("chat.teaching.turnOff")->click();
    EXPECT_FALSE(model->screenState().isTeaching);
    EXPECT_FALSE(chip->isVisibleTo(bar.get()));
    model->startTeaching();
    EXPECT_EQ(announcer->announcements, (QStringList{"Teaching on", "Teaching on"}));
}

// The chip is as tall as its turn-off target; its icon and label sit on one line in its middle.
TEST_F(ComposerBarScreen, TheTeachingChipsIconSitsOnItsLabelsLine)
{
    show();
    model->startTeaching();
    auto* chip = bar->findChild<QWidget*>("chat.teaching");
    // The chip gets its final height when the layout has run, so the positions are measured only
    // after that.
    ASSERT_TRUE(processEventsUntil([&] { return chip->isVisible() && chip->height() >= 44; }));
    auto* icon = chip->findChild<QWidget*>("chat.teaching.icon");
    auto* label = chip->findChild<QWidget*>("chat.teaching.label");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->height(), label->sizeHint().height()) << "the label is one line high, not the chip's height";
    // Centres are whole pixels, and an even and an odd height can round differently, hence the
    // tolerance of 1.
    EXPECT_NEAR(icon->geometry().center().y(), label->geometry().center().y(), 1);
    EXPECT_NEAR(label->geometry().center().y(), chip->rect().center().y(), 1);
}

// "Add to context" is a sheet inside the window, over a scrim, rather than a window of its own.
TEST_F(ComposerBarScreen, AddToContextIsASheetOfTheWindow)
{
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // Windows that exist already are noted, so that only those opened by the action count against
    // it.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    QAction* addContext = bar->composer()->plusMenu()->menu()->findChild<QAction*>("chat.plus.addContext");
    ASSERT_NE(addContext, nullptr);
    addContext->trigger();
    QWidget* picker = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // Cleared on each pass, so that a picker found earlier but hidden since does not count as
        // found.
        picker = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "chat.picker" && widget->isVisible())
                picker = widget;
        return picker != nullptr;
    }));
    EXPECT_EQ(picker->window(), bar->window());
    SorvelSheetHost* host = SorvelSheetHost::containing(picker);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->geometry(), bar->window()->rect()) << "its scrim covers the window";
    // A new top-level widget is accepted only if it is not visible.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_TRUE(windowsBefore.contains(window) || !window->isVisible()) << window->objectName().toStdString();
    // Its Close takes it away.
    QPointer<SorvelSheetHost> guard(host);
    auto* close = host->findChild<QAbstractButton*>("chat.picker.close");
    ASSERT_NE(close, nullptr);
    close->click();
    // The guard turns null if the sheet is deleted, so both ways of closing, deleting and hiding,
    // are accepted without touching a dead object.
    EXPECT_TRUE(processEventsUntil([&] { return !guard || !guard->isVisible(); }));
}

// With a limit of 6 and 4 images held, the chooser is told 2. The test answers with 3 all the
// same: two are added, the third brings up the limit's sentence, and the menu's photo item is then
// switched off.
TEST_F(ComposerBarScreen, PhotosGoToTheChatWhichKeepsWhatFits)
{
    // The hash is computed from the data, so different pictures become different attachments.
    repository->onUpload = [](const QByteArray& data, const QString&) {
        return ChatImageUpload{.hash = QString::number(qHash(data)), .storagePath = "p", .downloadURL = "https://x.test/i"};
    };
    repository->onImageURL = [](const QString&) { return QStringLiteral("https://x.test/i"); };
    show();
    QList<ChatAttachment> held;
    for (int i = 0; i < 4; ++i)
        held << ChatAttachment{ChatAttachment::Image{QString("held-%1").arg(i), "p.png"}};
    model->setAttachments(held);
    bar->openPhotoPicker();
    EXPECT_EQ(chooserMax, 2);
    QList<ChatPhotoItem> three;
    for (int i = 0; i < 3; ++i) {
        // Widths of 4, 5 and 6 give each picture its own bytes and therefore its own hash.
        QImage image(4 + i, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        three << item(bytes);
    }
    choose(three);
    // Reaching six attachments is not enough, since the error is read next: the uploading must
    // have ended as well.
    ASSERT_TRUE(processEventsUntil([&] { return model->screenState().attachments.size() == 6 && !model->photos().isUploadingImages(); }));
    EXPECT_EQ(model->photos().imageUploadError(), "You can attach up to 6 images per message.");
    EXPECT_FALSE(bar->composer()->plusMenu()->inputs().canAddImage);
}

// A photo that could not be added leaves its sentence until the learner sends: the sentence is
// about that attempt, not about the messages after it.
TEST_F(ComposerBarScreen, APhotosSentenceGoesWithTheNextSend)
{
    repository->onUpload = [](const QByteArray&, const QString&) -> ChatImageUpload {
        throw SorvelError::notConfigured(QStringLiteral("Chat image upload"));
    };
    show();
    bar->openPhotoPicker();
    choose({item(encoded("PNG"))});
    ASSERT_TRUE(processEventsUntil([&] { return model->photos().imageUploadError().has_value(); }));
    // Upload errors and selection errors are held separately. The second is set by hand here, so
    // that the send has to clear both.
    model->photos().setImageSelectionError(QStringLiteral("That file is not an image."));
    model->setComposerText(QStringLiteral("What is osmosis?"));
    bool done = false;
    model->submit([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_FALSE(model->screenState().errorMessage.has_value());
    EXPECT_EQ(model->photos().imageUploadError(), std::nullopt);
    EXPECT_EQ(model->photos().imageSelectionError(), std::nullopt);
}

// A chat that reads no photos (the demo's) says so where a photo is added, before a file dialog
// opens or a pasted picture is read: nothing is chosen, read or sent for the refusal to meet.
TEST_F(ComposerBarScreen, PhotosRefusedAreRefusedBeforeAnyIsChosen)
{
    const QString refusal = QStringLiteral("The demo's tutor doesn't read photos. Ask in words instead.");
    // The two ways in which a photo reaches the bar. Each must meet the refusal by itself, since a
    // paste never passes through the chooser.
    const struct {
        const char* road;
        std::function<void(ChatComposerBar&)> add;
    } roads[] = {
        {"Add a photo", [](ChatComposerBar& bar) { bar.openPhotoPicker(); }},
        {"a pasted picture",
         [](ChatComposerBar& bar) {
             QImage image(8, 8, QImage::Format_ARGB32);
             image.fill(Qt::green);
             emit bar.composer()->field()->imagePasted(PastedImage{.image = image});
         }},
    };
    repository->refusesPhotos = refusal;
    // Would leave an upload error behind if a photo were sent after all, which the last check in
    // the loop would catch.
    repository->onUpload = [](const QByteArray&, const QString&) -> ChatImageUpload {
        throw SorvelError::notConfigured(QStringLiteral("Chat image upload"), QStringLiteral("sent anyway"));
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // Each way starts with a new bar and model and an empty callback, so that nothing from the
        // previous round can pass for a result of this one.
        bar.reset();
        choose = {};
        show();
        road.add(*bar);
        EXPECT_FALSE(choose) << "the chooser opened for a photo the chat refuses";
        EXPECT_EQ(model->photos().imageSelectionError(), refusal) << "said at once, not after a pick";
        EXPECT_FALSE(model->photos().isUploadingImages());
        // Lets any work that was queued run first, so the empty upload list does not merely mean
        // that it was looked at too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(repository->uploads().empty());
        EXPECT_EQ(model->photos().imageUploadError(), std::nullopt);
    }
}

// The attachment takes its hash from the upload's answer and its name from the bar. The fake's
// record of the upload shows the subject's id followed by that name.
TEST_F(ComposerBarScreen, APastedImageIsAddedAsPng)
{
    repository->onUpload = [](const QByteArray&, const QString&) {
        return ChatImageUpload{.hash = "pasted", .storagePath = "p", .downloadURL = "https://x.test/p"};
    };
    repository->onImageURL = [](const QString&) { return QStringLiteral("https://x.test/p"); };
    show();
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    emit bar->composer()->field()->imagePasted(PastedImage{.image = image});
    ASSERT_TRUE(processEventsUntil([&] { return !model->screenState().attachments.isEmpty(); }));
    EXPECT_EQ(model->screenState().attachments.first(), (ChatAttachment{ChatAttachment::Image{"pasted", "Image 1.png"}}));
    EXPECT_EQ(repository->uploads(), std::vector<QString>{"s1 Image 1.png"});
}

// Another program's copy comes as encoded bytes: pasted into the field they are taken as they came,
// nothing decoded on the window's thread; a format the chat does not send is made a PNG there too.
TEST_F(ComposerBarScreen, AnImagePastedAsBytesIsTakenAsItCameOffTheWindowsThread)
{
    // Uploaded on the worker pool, read here: under a lock.
    QMutex lock;
    QList<QByteArray> sent;
    repository->onUpload = [&](const QByteArray& data, const QString&) {
        const QMutexLocker locked(&lock);
        sent << data;
        return ChatImageUpload{.hash = "pasted" + QString::number(sent.size()), .storagePath = "p", .downloadURL = "https://x.test/p"};
    };
    // Hands out a copy made under the lock, so the checks never read the list while a worker is
    // adding to it.
    const auto uploadedNow = [&] {
        const QMutexLocker locked(&lock);
        return sent;
    };
    repository->onImageURL = [](const QString&) { return QStringLiteral("https://x.test/p"); };
    show();
    QImage drawn(40, 30, QImage::Format_RGB32);
    drawn.fill(Qt::darkMagenta);
    const auto bytesOf = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        drawn.save(&buffer, format);
        return bytes;
    };
    // The PNG is expected to arrive with the very bytes it was copied with. For the BMP only the
    // opening bytes of a PNG are asked for, because the exact result of the conversion is not
    // fixed here.
    const struct {
        const char* name;
        QString mime;
        QByteArray bytes;
        QByteArray sentHead;
    } cases[] = {
        {"a PNG", QStringLiteral("image/png"), bytesOf("PNG"), bytesOf("PNG")},
        {"a BMP, sent as PNG", QStringLiteral("image/bmp"), bytesOf("BMP"), QByteArray("\x89PNG")},
    };
    ChatComposerField* field = bar->composer()->field();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows over both rounds, so each round waits for one more entry than it started
        // with.
        const qsizetype before = uploadedNow().size();
        auto* copied = new QMimeData;
        copied->setData(c.mime, c.bytes);
        // The clipboard takes ownership of the data, so it is allocated here and never deleted by
        // the test.
        QApplication::clipboard()->setMimeData(copied);
        field->setFocus();
        field->paste();
        EXPECT_TRUE(field->toPlainText().isEmpty()) << "no text pasted in its place";
        ASSERT_TRUE(processEventsUntil([&] { return uploadedNow().size() == before + 1; }, std::chrono::seconds(30)));
        EXPECT_TRUE(uploadedNow().last().startsWith(c.sentHead));
    }
    // Inside the loop only the start is compared, which would allow extra bytes at the end; this
    // requires the whole upload to be equal.
    EXPECT_EQ(uploadedNow().first(), cases[0].bytes) << "the PNG as it came";
}

// Builds the bar itself because show does not ask for focus on appearing. The delay runs on the
// fake clock, so no real time has to pass.
TEST_F(ComposerBarScreen, FocusesTheFieldAfterTheDelayOnTheClock)
{
    make(ChatScope::subject("s1", "Biology"));
    bar = std::make_unique<ChatComposerBar>(ChatComposerBar::Inputs{.viewModel = model.get(), .focusesOnAppear = true});
    bar->show();
    bar->activateWindow();
    // Advancing the clock helps only once the delay is waiting on it, so the test first makes sure
    // that one sleeper is there.
    ASSERT_TRUE(clock->waitForSleepers(1));
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::milliseconds(450));
    EXPECT_FALSE(bar->composer()->field()->hasFocus());
    clock->advance(std::chrono::milliseconds(450));
    // Waking the sleeper does not move the focus on the spot, so events are processed until the
    // field has it.
    ASSERT_TRUE(processEventsUntil([&] { return bar->composer()->field()->hasFocus(); }));
}

} // namespace
