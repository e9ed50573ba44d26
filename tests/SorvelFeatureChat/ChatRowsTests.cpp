/*
 * Runs the whole chat view on fake repositories and checks its rows as a learner meets them: what
 * is drawn, what is enabled, where the keyboard is and where the list stands. Most tests go
 * through show(), which hands a message list to the repository fake, builds the view for one
 * thread and waits until it is loaded and settled. Rows are then found by message id and controls
 * by object name. To test an update, a test sets new inputs on a row or acts through the view
 * model, then lets the events run before it reads the widgets. Tests about loading build the view
 * themselves and hold the work at a gate, because show() returns only after loading.
 */
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"
#include "ChatFakes.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureChat/ChatView/ChatMessageRow.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "support/RowsMade.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The text must be a JSON object, since the result of asObject() is dereferenced unchecked. The
// bytes are copied into a QByteArray first, so callers may pass the data of a temporary.
ChatMessagePayload payloadOf(const char* json)
{
    return {*AnyCodable::fromJsonBytes(QByteArray(json)).asObject()};
}

ChatMessage message(const QString& id, ChatRole role, const QString& text, std::optional<ChatMessagePayload> ui = std::nullopt)
{
    ChatMessage m;
    m.id = id;
    m.role = role;
    m.text = text;
    // One fixed time for all messages, so two values built from the same arguments differ only
    // where a test changes them.
    m.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
    m.ui = std::move(ui);
    return m;
}

// Three options for three states: "a" can be picked but names a docx file, so its action is
// refused later; "b" has no action; "c" has an action but is marked disabled. The last two must
// both be drawn disabled, each for its own reason.
const char* choicesJson = R"({"kind":"choices","options":[
  {"id":"a","label":"A doc","action":{"kind":"build_plan_choose_file","planId":"p","tool":"quiz","subject":"s1",
   "originalText":"make a quiz","fileHash":"h","fileKind":"docx","fileDisplayName":"Notes.docx"}},
  {"id":"b","label":"No action"},
  {"id":"c","label":"Off","disabled":true,"action":{"kind":"build_plan_quiz_verbatim","planId":"p","tool":"quiz",
   "subject":"s1","originalText":"x","value":true}}]})";

const char* summaryJson = R"({"kind":"plan_summary","tokens":[{"label":"Quiz"}],"ctaLabel":"Generate",
  "action":{"source":"build","tool":"quiz"}})";

// The %1 is filled in by each test, so that two cards in one chat can have different choice ids.
// The one file is preselected.
const char* fileChoiceJson = R"({"kind":"file_choice","choiceId":"%1","options":[
  {"subjectId":"s1","fileHash":"h1","label":"Cells.pdf","preselected":true}]})";

// Holds the real chat view with its recorded surroundings. The announcer is shared by the whole
// process, so it is put in place before a view exists and taken away after the view is gone.
class ChatRowsScreen : public ChatModelFixture {
protected:
    ChatRowsScreen() { Announcer::setShared(announcer); }
    ~ChatRowsScreen() override
    {
        // The view goes first, while the recording announcer is still the shared one. Left to the
        // members' own destruction, it would be torn down after the shared announcer had been
        // cleared.
        view.reset();
        Announcer::setShared(nullptr);
    }

    // Builds a view on the given messages and returns once they are loaded and the layout is
    // settled. viewSize and citationSource are read here, so a test sets them before the call.
    ChatView& show(QList<ChatMessage> messages, ChatScope scope = ChatScope::subject("s1", "Biology"))
    {
        // The list is captured by copy because the fake keeps the callback after this call
        // returns. A later load gets the same messages again.
        repository->onList = [messages] { return messages; };
        ChatFeatureDependencies dependencies{.chatRepository = repository, .studyActivityRepository = activity, .realtimeClient = realtime};
        dependencies.citationSource = citationSource;
        view = std::make_unique<ChatView>(ChatView::Inputs{
            .dependencies = dependencies,
            .scope = std::move(scope),
            .options = {.conversationId = QStringLiteral("t1")},
            .services = {clock, random, preferences, false, &pending},
            // A host that opens the subject's other places, so the chips to them are offered.
            .onOpenSurface = [this](SubjectTab tab) { opened << tab; },
        });
        // Sized before it is shown, so the first layout and the first rows made already belong to
        // the size under test.
        view->resize(viewSize);
        view->show();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // The wait asks for the message count as well as the end of loading, so a view that has
        // not begun to load is not taken for a finished one.
        EXPECT_TRUE(processEventsUntil([&] { return view->viewModel()->screenState().messages.size() == messages.size() &&
                                                    !view->viewModel()->screenState().isLoading; }));
        settleOrFail();
        return *view;
    }
    // Passes over hidden buttons of the same name and returns the first that would show with the
    // view, or null when there is none. Tests use the null to say that a control is not drawn.
    QAbstractButton* button(const QString& name) const
    {
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>(name))
            if (b->isVisibleTo(view.get()))
                return b;
        return nullptr;
    }

    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::function<QWidget*(const ChatCitation&, const QString&)> citationSource{};
    std::unique_ptr<ChatView> view;
    QSize viewSize{800, 900};
    QList<SubjectTab> opened;
};

TEST_F(ChatRowsScreen, APickedChoiceHoldsTheCardUntilItsActionIsRefused)
{
    show({message("m1", ChatRole::assistant, "Which file?", payloadOf(choicesJson))});
    ASSERT_NE(button("chat.choice.a"), nullptr);
    EXPECT_TRUE(button("chat.choice.a")->isEnabled());
    EXPECT_FALSE(button("chat.choice.b")->isEnabled()) << "no action";
    EXPECT_FALSE(button("chat.choice.c")->isEnabled()) << "disabled";
    // A QPointer turns null when its widget is deleted, so comparing it with the button found
    // later tells a card that was kept from one that was rebuilt.
    const QPointer<QAbstractButton> pick = button("chat.choice.a");
    pick->click();
    // The document is no PDF: the plan says so and the card takes its pick back.
    ASSERT_TRUE(processEventsUntil([&] {
        return view->viewModel()->screenState().messages.size() == 2 && button("chat.choice.a") &&
               button("chat.choice.a")->isEnabled();
    }));
    EXPECT_EQ(button("chat.choice.a"), pick.data()) << "the card was made again";
    EXPECT_EQ(view->viewModel()->screenState().messages.last().text,
              "That file is not a PDF. Pick a PDF with + > Add to context.");
}

// A new value of a message sets itself on its row: the control the keyboard is on keeps it and its
// ring, and only a part whose list changed is made again.
TEST_F(ChatRowsScreen, ANewValueOfAMessageLeavesTheKeyboardOnItsControl)
{
    using namespace std::chrono_literals;
    ChatMessage answer = message("m1", ChatRole::assistant, "Answer");
    answer.surfaceHints = QList<ChatSurfaceHint>{ChatSurfaceHint::of(ChatSurfaceHint::Case::review)};
    const ChatMessage summary = message("m1", ChatRole::assistant, "Ready", payloadOf(summaryJson));
    const ChatMessage choices = message("m1", ChatRole::assistant, "Which file?", payloadOf(choicesJson));
    ChatMessage cited = message("m1", ChatRole::assistant, "Answer");
    cited.citations = QList<ChatCitation>{{.fileHash = "h1", .pageStart = 2, .pageEnd = 3}};
    // Each case has a message, the name of the control that holds the keyboard, and one change to
    // the row's inputs. The changes touch other parts of the row, or the list the control is in,
    // but not the control's own entry.
    const struct {
        const char* name;
        ChatMessage before;
        const char* control;
        std::function<void(ChatMessageRow::Inputs&)> change;
    } cases[] = {
        {"a newer message settles", answer, "chat.surface.review", [](auto& inputs) { inputs.newestSettled = false; }},
        {"sources come with the answer", answer, "chat.surface.review",
         [](auto& inputs) { inputs.message.citations = QList<ChatCitation>{{.fileHash = "h1", .pageStart = 2, .pageEnd = 3}}; }},
        {"the text read again", summary, "chat.planSummary.run", [](auto& inputs) { inputs.message.text = "Ready now"; }},
        {"the learner's copy replaced by the server's", summary, "chat.planSummary.run",
         [](auto& inputs) { inputs.message.createdAt = inputs.message.createdAt->addSecs(1); }},
        {"the choices come again with one more", choices, "chat.choice.a",
         [](auto& inputs) {
             // Puts option "d" after "b", so the list goes from a, b, c to a, b, d, c. The list
             // has changed, yet "a" is the same choice and must keep its button.
             inputs.message.ui = payloadOf(QByteArray(choicesJson).replace(R"({"id":"b","label":"No action"},)",
                                                                           R"({"id":"b","label":"No action"},{"id":"d","label":"New"},)")
                                           .constData());
         }},
        {"another place hinted", answer, "chat.surface.review",
         [](auto& inputs) { inputs.message.surfaceHints->prepend(ChatSurfaceHint::of(ChatSurfaceHint::Case::documents)); }},
        {"another source comes", cited, "chat.citation.s1",
         [](auto& inputs) { inputs.message.citations->append(ChatCitation{.fileHash = "h2", .pageStart = 5, .pageEnd = 5}); }},
    };
    // Set once before the loop, since show() copies it into the dependencies of each view it
    // builds.
    citationSource = [](const ChatCitation&, const QString&) { return new QWidget; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's window is removed first, so it can't compete with the new one for
        // activation.
        view.reset();
        show({c.before});
        view->activateWindow();
        // QApplication::focusWidget() reports the focus of the active window only, so the focus
        // checks mean nothing before the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ChatMessageRow* row = view->row("m1");
        ASSERT_NE(row, nullptr);
        ChatMessageRow::Inputs inputs{.message = c.before, .newestSettled = true};
        // Sets the inputs once unchanged. The next call then differs by the case's change alone,
        // and not by whatever the view itself had passed to the row.
        row->setInputs(inputs);
        const QPointer<QWidget> control = button(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        ASSERT_EQ(QApplication::focusWidget(), control.data());

        c.change(inputs);
        row->setInputs(inputs);
        // Widgets dropped with deleteLater() live until their deferred delete is handled. Sending
        // those events now makes the QPointer null if the control was replaced, instead of letting
        // an old widget pass the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(control, nullptr) << "the control was made again";
        EXPECT_EQ(QApplication::focusWidget(), control.data());
        // The pointer is tested first because the expectations above don't stop the test when the
        // control is gone.
        EXPECT_TRUE(control && KeyboardConventions::hasRing(control));
    }
}

// The file offer under the newest answer carrying one: news that keeps it leaves the keyboard on
// its control, ringed; an offer that goes (a newer one drawn under another answer, or one that
// turned into a change) hands it to the question being written.
TEST_F(ChatRowsScreen, TheFileOfferKeepsTheKeyboardWhileItStaysAndHandsItToTheQuestionAsItGoes)
{
    // Builds an offer that varies only in kind and file name; the choice id and file hash stay the
    // same. A case can therefore change the file shown without making it another choice.
    const auto offer = [](const char* kind, const char* label) {
        return payloadOf(QStringLiteral(R"({"choiceId":"c1","kind":"%1","options":[{"subjectId":"s1","fileHash":"h2","label":"%2"}]})")
                             .arg(QString::fromLatin1(kind), QString::fromLatin1(label))
                             .toUtf8()
                             .constData());
    };
    ChatMessage offered = message("m1", ChatRole::assistant, "Answer");
    offered.fileOffer = offer("switch", "Genetics.pdf");
    const struct {
        const char* name;
        std::function<void(ChatMessageRow::Inputs&)> change;
        // Where the keyboard is then: the offer's control, else the composer's field.
        bool kept;
    } cases[] = {
        {"the same news", [](auto&) {}, true},
        {"a newer message settles", [](auto& inputs) { inputs.newestSettled = false; }, true},
        {"the offer told again with another file", [&](auto& inputs) { inputs.message.fileOffer = offer("switch", "Cells.pdf"); }, true},
        {"a newer offer drawn under another answer", [](auto& inputs) { inputs.showsOfferCard = false; }, false},
        {"the offer turned into a change", [&](auto& inputs) { inputs.message.fileOffer = offer("change", "Genetics.pdf"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        show({offered});
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ChatMessageRow* row = view->row("m1");
        ASSERT_NE(row, nullptr);
        ChatMessageRow::Inputs inputs{.message = offered, .newestSettled = true, .showsOfferCard = true};
        row->setInputs(inputs);
        // This button doesn't depend on which file is offered, so it can stay when the offer is
        // told again with Cells.pdf in place of Genetics.pdf.
        const QPointer<QWidget> control = button(QStringLiteral("chat.fileChoice.withoutFiles"));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        ASSERT_EQ(QApplication::focusWidget(), control.data());

        c.change(inputs);
        row->setInputs(inputs);
        // The hand-over of the keyboard is read only after everything pending has run, so a focus
        // change that comes late is seen too.
        settleOrFail();
        // For a kept offer this is the QPointer's present value, which is null if the control was
        // rebuilt. For an offer that went, it is the field of the composer.
        QWidget* expected = c.kept ? control.data() : view->composerBar()->composer()->field();
        ASSERT_NE(expected, nullptr) << "the offer's control was made again";
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "not " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
        EXPECT_TRUE(KeyboardConventions::hasRing(expected));
    }
}

// The learner's message told again with one attachment more keeps the chips it had: only the new
// attachment's chip is made, and one told in another way is made again in its place.
TEST_F(ChatRowsScreen, AnAttachmentThatStaysKeepsItsChip)
{
    ChatMessage asked = message("m1", ChatRole::user, "What does this say?");
    const ChatAttachment cells{ChatAttachment::Pdf{"h1", "Cells.pdf"}};
    asked.attachments = QList<ChatAttachment>{cells};
    show({asked});
    ChatMessageRow* row = view->row("m1");
    ASSERT_NE(row, nullptr);
    // Returns the visible chips in the order of the row's children. That order follows when chips
    // were made, which need not be where they stand on screen.
    const auto chips = [&] {
        QList<ChatAttachmentPreview*> shown;
        for (ChatAttachmentPreview* chip : row->findChildren<ChatAttachmentPreview*>())
            if (chip->isVisibleTo(row))
                shown.append(chip);
        return shown;
    };
    ChatMessageRow::Inputs inputs{.message = asked, .newestSettled = true};
    // Sets the starting value through the same call as the changes, so the next one differs by the
    // added attachment alone.
    row->setInputs(inputs);
    ASSERT_EQ(chips().size(), 1);
    const QPointer<ChatAttachmentPreview> first = chips().first();

    inputs.message.attachments->append(ChatAttachment{ChatAttachment::Pdf{"h2", "Membranes.pdf"}});
    row->setInputs(inputs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(chips().size(), 2);
    // One chip became two. The first must be the very same widget, and the second the one made for
    // Membranes.pdf.
    EXPECT_EQ(chips().first(), first.data()) << "the chip that stayed was made again";
    EXPECT_EQ(chips().last()->attachment(), inputs.message.attachments->last());

    (*inputs.message.attachments)[0] = ChatAttachment{ChatAttachment::Pdf{"h3", "Tissues.pdf"}};
    row->setInputs(inputs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cells.pdf has now become Tissues.pdf at the front of the list. Its new chip may come last
    // among the row's children, so the attachments are compared by content and not by position.
    QList<ChatAttachment> told;
    for (const ChatAttachmentPreview* chip : chips())
        told.append(chip->attachment());
    EXPECT_EQ(told.size(), 2);
    EXPECT_TRUE(told.contains(inputs.message.attachments->first()) && told.contains(inputs.message.attachments->last()));
}

// Draws the same five messages twice, first over all subjects and then in one subject. The second
// pass shows that the missing controls of the first come from the scope and not from the messages.
TEST_F(ChatRowsScreen, AChatOverSeveralSubjectsDrawsOnlyFileAndChangeCards)
{
    ChatMessage answer = message("m3", ChatRole::assistant, "Answer");
    answer.surfaceHints = QList<ChatSurfaceHint>{ChatSurfaceHint::of(ChatSurfaceHint::Case::review)};
    const QList<ChatMessage> messages{
        message("m1", ChatRole::assistant, "Which file?", payloadOf(choicesJson)),
        message("m2", ChatRole::assistant, "Ready", payloadOf(summaryJson)),
        answer,
        message("m4", ChatRole::system, "outcome", payloadOf(R"({"kind":"action_outcome"})")),
        message("m5", ChatRole::assistant, "Files?", payloadOf(QByteArray(fileChoiceJson).replace("%1", "c5").constData())),
    };
    show(messages, ChatScope::all());
    EXPECT_EQ(button("chat.choice.a"), nullptr);
    EXPECT_EQ(button("chat.planSummary.run"), nullptr);
    EXPECT_EQ(button("chat.surface.review"), nullptr);
    // The other messages lose only their controls, but the outcome message gets no row at all.
    EXPECT_EQ(view->row("m4"), nullptr);
    EXPECT_NE(button("chat.fileChoice.confirm"), nullptr);
    view.reset();
    show(messages);
    EXPECT_NE(button("chat.choice.a"), nullptr);
    EXPECT_NE(button("chat.planSummary.run"), nullptr);
    EXPECT_NE(button("chat.surface.review"), nullptr);
}

TEST_F(ChatRowsScreen, OnlyTheNewestSettledFileCardAnnouncesItself)
{
    // A reply still on its way does not count.
    ChatMessage pending = message("m3", ChatRole::assistant, "");
    pending.pending = true;
    show({message("m1", ChatRole::assistant, "Files?", payloadOf(QByteArray(fileChoiceJson).replace("%1", "c1").constData())),
          message("m2", ChatRole::assistant, "Files?", payloadOf(QByteArray(fileChoiceJson).replace("%1", "c2").constData())),
          pending});
    // Both cards have the same options and would say the same sentence, so a count of one means
    // that only one of them spoke.
    EXPECT_EQ(announcer->announcements.count("Search these files?"), 1);
}

// "m0", "m1", ...: the learner's and the tutor's turns by turn, each text `text` with its number.
QList<ChatMessage> conversation(int count, const char* text)
{
    // Even numbers are the learner's and odd ones the tutor's: a count of 40 gives m0 to m39 and
    // ends with a reply. The text needs a %1 for the number to go into.
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages << message(QStringLiteral("m%1").arg(i), i % 2 ? ChatRole::assistant : ChatRole::user,
                            QString::fromUtf8(text).arg(i));
    return messages;
}

TEST_F(ChatRowsScreen, TheNewestMessageStaysInView)
{
    // The list's glide runs on the theme's clock, which the test moves.
    auto motionClock = std::make_shared<ManualClock>();
    // The theme is shared by the whole process, so its clock is kept here and put back at the end.
    const auto previous = ThemeEnvironment::shared().clock();
    ThemeEnvironment::shared().setClock(motionClock);
    show(conversation(40, "Message %1 with enough words to take a line or two of the bubble."));
    QScrollBar* bar = view->findChild<QScrollArea*>("chat.messages")->verticalScrollBar();
    // Asks for a range above zero as well, because a list that fits its viewport has both values
    // at 0 and would pass without being scrolled at all.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
        << "shown at the bottom at once";

    view->viewModel()->setComposerText(QStringLiteral("one more"));
    view->viewModel()->submit();
    // The 40 messages shown, the learner's new one and the reply to it make 42.
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->screenState().messages.size() == 42; }));
    settleOrFail();
    // Time stands still on this clock, so the glide moves only when the test advances it and ticks
    // the timelines. The bar is then compared with its present maximum, which has grown with the
    // two new messages.
    motionClock->advance(std::chrono::milliseconds(250));
    MotionTimeline::tickAll();
    EXPECT_TRUE(processEventsUntil([&] { return bar->value() == bar->maximum(); }));
    ThemeEnvironment::shared().setClock(previous);
}

TEST_F(ChatRowsScreen, AScrollOfTheLearnersGoesWhereItWasSentAfterTheListFollowedTheBottom)
{
    show(conversation(40, "Message %1 with enough words to take a line or two of the bubble."));
    QScrollBar* bar = view->findChild<QScrollArea*>("chat.messages")->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    // Taken before the scroll. With a bottom of 3000 and a page step of 800, one page up must land
    // on 2200; any other value would mean that the list had pulled the bar back or shifted it.
    const int bottom = bar->value();
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar->value(), bottom - bar->pageStep());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // Gives the list its chance to jump back to the bottom before the position is read again.
    settleOrFail();
    EXPECT_EQ(bar->value(), 0) << "and it stays there: the list no longer follows the bottom";
}

TEST_F(ChatRowsScreen, ALongConversationMakesItsNewestRowsFirstAndTheOthersAsTheyComeIntoView)
{
    show(conversation(400, "Message %1, **in markdown** for the tutor."));
    auto* area = view->findChild<QScrollArea*>("chat.messages");
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return view->row("m399") && bar->value() == bar->maximum(); }));
    // Maps the row's rectangle into the viewport and tests whether the two overlap. A row that has
    // not been made counts as out of view, so the wait below can poll this from the start.
    const auto inView = [&](const QString& id) {
        ChatMessageRow* row = view->row(id);
        return row && QRect(row->mapTo(area->viewport(), QPoint()), row->size()).intersects(area->viewport()->rect());
    };
    EXPECT_TRUE(inView("m399")) << "the newest message at the bottom";
    EXPECT_EQ(view->row("m0"), nullptr);
    // Counts the row widgets that exist, not those that are visible, because the cost of a long
    // chat lies in making them.
    EXPECT_LT(view->findChildren<ChatMessageRow*>().size(), 40) << "about two views of rows, not four hundred";

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_TRUE(processEventsUntil([&] { return inView("m0"); }));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NE(view->row("m399"), nullptr) << "a row once made is kept";
    // The jump from the end to the start goes straight past the middle, so no row is made for the
    // messages between.
    EXPECT_EQ(view->row("m200"), nullptr);
}

// A conversation of 2,000 messages in the smallest window: the rows made are those about the view
// (the newest first) and half a viewport past it, and so once scrolled to its first message; read
// again, the same messages make no row again.
TEST_F(ChatRowsScreen, AConversationOf2000MessagesMakesOnlyTheRowsNearTheView)
{
    // Changed before show(), which reads it when it sizes the view.
    viewSize = smallestWindow;
    show(conversation(2000, "Message %1, **in markdown** for the tutor."));
    auto* area = view->findChild<QScrollArea*>("chat.messages");
    auto* rows = area->widget()->findChild<SorvelLazyColumn*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(rows, nullptr);
    // The column knows all 2,000 messages by key, whereas madeCount() below counts only those with
    // a widget.
    ASSERT_EQ(rows->keys().size(), 2000);
    const int viewHeight = area->viewport()->height();
    // The limit is worked out from the viewport's height and the shortest row really made, not
    // from a fixed number, so it follows the font and the window size of the machine.
    const int near = rowsReaching(viewHeight + columnMargin(viewHeight), shortestOf(rows->madeRows()));
    const qsizetype first = rows->madeCount();
    RecordProperty("rowsMadeAtTheEnd", int(first));
    RecordProperty("rowsNearTheView", near);
    EXPECT_NE(view->row("m1999"), nullptr) << "the newest message is made";
    EXPECT_LE(first, near) << "the view and half a viewport above it, of 2,000";

    QScrollBar* bar = area->verticalScrollBar();
    // Rows made on the way can change the heights and move the bar off 0. The scroll is therefore
    // repeated on each try, until the first message is shown and the bar stays at the start.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return view->row("m0") && view->row("m0")->isVisibleTo(view.get()) && bar->value() == 0;
    }));
    settleOrFail();
    const qsizetype scrolled = rows->madeCount();
    RecordProperty("rowsMadeAfterTheStart", int(scrolled));
    // Rows made at the end are kept, so the count may grow by one more view's worth: with 20 made
    // at first and a limit of 25, at most 45 after the scroll.
    EXPECT_LE(scrolled, first + near) << "the first messages' view and half a viewport below it";

    // The count alone would not notice rows deleted and made again in equal number. These pointers
    // would, since each turns null with its row.
    QList<QPointer<QWidget>> made;
    for (QWidget* row : rows->madeRows())
        made << row;
    bool read = false;
    view->viewModel()->load([&] { read = true; });
    ASSERT_TRUE(processEventsUntil([&] { return read; }));
    settleOrFail();
    EXPECT_EQ(rows->madeCount(), scrolled) << "read again, no row is made again";
    for (const QPointer<QWidget>& row : std::as_const(made))
        EXPECT_FALSE(row.isNull());
}

// Calls `painted` at each paint of the widget it filters.
class PaintWatcher final : public QObject {
public:
    explicit PaintWatcher(std::function<void()> painted) : painted_(std::move(painted)) {}
    // A filter sees the event before the widget does, so the callback reads the geometry that the
    // paint is about to use. Returning false lets the paint go on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

// The loading line stays while the open is recorded; when it goes, the list moves up into its place.
// A paint already due then (rows being drawn, say) shows the list where it will stand, not a gap
// above it for one frame before a second paint.
TEST_F(ChatRowsScreen, WhenTheLoadingLineGoesTheNextPaintShowsTheListInItsPlace)
{
    // The gate holds the recording of the open, and with it the loading state, while the messages
    // themselves arrive.
    Gate& recorded = newGate();
    activity->onRecord = [&](const StudyActivityEvent&) { recorded.wait(); };
    repository->onList = [] { return conversation(40, "Message %1 with enough words to take a line or two of the bubble."); };
    // Built here and not through show(), which would wait for a loading that can't end before the
    // gate opens.
    view = std::make_unique<ChatView>(ChatView::Inputs{
        .dependencies = {.chatRepository = repository, .studyActivityRepository = activity, .realtimeClient = realtime},
        .scope = ChatScope::subject("s1", "Biology"),
        .options = {.conversationId = QStringLiteral("t1")},
        .services = {clock, random, preferences, false, &pending},
    });
    view->resize(800, 900);
    view->show();
    auto* loading = view->findChild<QWidget*>("chat.loading");
    auto* list = view->findChild<QScrollArea*>("chat.messages");
    ASSERT_TRUE(processEventsUntil([&] { return view->row("m39") && recorded.hasCaller(); }));
    // The recording is held on purpose, so settling is told to accept work that is still waiting.
    settleOrFail(Settling::Held::work);
    ASSERT_TRUE(loading->isVisible());
    // The place of the loading line is where the list's top has to be once the line is gone.
    const int lineTop = loading->y();

    struct Painted {
        bool loadingShown;
        int listTop;
    };
    QList<Painted> painted;
    // The list of paints is declared before the watcher and so outlives it. Each entry is taken at
    // the moment of a paint, which catches a gap that lasts for one frame only.
    PaintWatcher watcher([&] { painted.append({loading->isVisible(), list->y()}); });
    view->installEventFilter(&watcher);
    recorded.open();
    // The recorded open is on its way back to the screen when a paint is asked for.
    for (int i = 0; i < 500 && activity->events().isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above sleeps for up to 5 seconds (500 times 10 ms) without running the event loop.
    // Whatever the recording posts to this thread stays queued meanwhile, and the view can't
    // change yet.
    ASSERT_FALSE(activity->events().isEmpty());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asks for a paint while the end of loading is still to be handled, so that the two meet in
    // the same run of the event loop.
    view->update();
    ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel()->screenState().isLoading; }));
    settleOrFail();
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(list->y(), lineTop);
    // With no paint recorded the loop below would check nothing and still pass.
    ASSERT_FALSE(painted.isEmpty());
    // Paints that still have the loading line are skipped, since the list rightly stands below the
    // line in them.
    for (const Painted& paint : std::as_const(painted))
        if (!paint.loadingShown)
            EXPECT_EQ(paint.listTop, lineTop) << "a paint without the loading line has the list in its place";
}

// Both cases hold the message list at a gate, so a thread that loads stays in that state while it
// is looked at. The new chat has no thread to ask for and must show no line even then.
TEST_F(ChatRowsScreen, TheLoadingLineShowsOnlyWhileAThreadLoads)
{
    const struct {
        const char* name;
        std::optional<QString> thread;
    } cases[] = {{"a thread to load", QStringLiteral("t1")}, {"a new chat, nothing to load", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate for each case, because the one before has already been opened.
        Gate& listed = newGate();
        repository->onList = [&] {
            listed.wait();
            return conversation(3, "Message %1");
        };
        view = std::make_unique<ChatView>(ChatView::Inputs{
            .dependencies = {.chatRepository = repository, .studyActivityRepository = activity, .realtimeClient = realtime},
            .scope = ChatScope::subject("s1", "Biology"),
            .options = {.conversationId = c.thread},
            .services = {clock, random, preferences, false, &pending},
        });
        view->resize(800, 900);
        view->show();
        auto* loading = view->findChild<QWidget*>("chat.loading");
        // Settles the layout with the list request still held, so the line is judged during
        // loading and not before it.
        settleOrFail(Settling::Held::work);
        EXPECT_EQ(loading->isVisible(), c.thread.has_value());
        listed.open();
        processEventsUntil([&] { return !view->viewModel()->screenState().isLoading; });
        settleOrFail();
        EXPECT_FALSE(loading->isVisible());
    }
}

// The first two texts come from the same function that seeds the composer, so the row is tested
// against the markers really written there and not against a copy of them. The third has markers
// of the learner's own and must not be taken for an excerpt.
TEST_F(ChatRowsScreen, AQuestionFromAPdfSelectionReadsAsItsQuoteWithoutItsMarkers)
{
    const PdfSelectionExcerpt excerpt{.selectedText = QStringLiteral("Cells are the basic units of life; this"),
                                      .pageNumber = 12,
                                      .contextBefore = QStringLiteral("All living things are made of cells. "),
                                      .contextAfter = QStringLiteral(" is the cell theory.")};
    // Differs from the first excerpt only in having no page, so the caption must change from "Page
    // 12" to "Selection".
    PdfSelectionExcerpt unpaged = excerpt;
    unpaged.pageNumber = std::nullopt;
    const struct {
        const char* name;
        QString text;
        // Empty when the text is no excerpt and shows whole.
        QString caption;
        std::optional<QString> question;
    } cases[] = {
        {"asked about, with its page", PdfExcerptHandoff::composeSeedText(PdfExcerptIntent::askSorvel, excerpt),
         QStringLiteral("Page 12"), QStringLiteral("Explain what this excerpt is saying.")},
        {"added to the chat, no page", PdfExcerptHandoff::composeSeedText(PdfExcerptIntent::addToChat, unpaged),
         QStringLiteral("Selection"), std::nullopt},
        {"markers in a text of the learner's own", QStringLiteral("What do [[these]] mean?"), QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show({message("m1", ChatRole::assistant, "Ask me."), message("m2", ChatRole::user, c.text)});
        ChatMessageRow* row = view->row("m2");
        ASSERT_NE(row, nullptr);
        // Gathers the texts the row really shows; hidden ones are left out, so they can't pass or
        // fail the checks below.
        QStringList texts;
        for (const ThemedText* text : row->findChildren<ThemedText*>())
            if (text->isVisibleTo(row))
                texts << text->text();
        const auto* quote = row->findChild<QWidget*>("chat.message.quote");
        // A plain message must have no quote at all and show its text whole, markers included. The
        // case ends here because the quote's parts are dereferenced further down.
        if (c.caption.isEmpty()) {
            EXPECT_EQ(quote, nullptr);
            EXPECT_TRUE(texts.contains(c.text)) << texts.join(u'|').toStdString();
            continue;
        }
        ASSERT_NE(quote, nullptr);
        EXPECT_TRUE(quote->isVisibleTo(row));
        EXPECT_EQ(row->findChild<ThemedText*>("chat.message.quote.caption")->text(), c.caption);
        EXPECT_EQ(row->findChild<ThemedText*>("chat.message.quote.selection")->text(), excerpt.selectedText);
        const auto* question = row->findChild<ThemedText*>("chat.message.quote.question");
        // A missing question widget is turned into an empty optional, so one comparison covers
        // both the excerpt with a question and the one without.
        EXPECT_EQ(question ? std::optional(question->text()) : std::nullopt, c.question);
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("[[")) || text.contains(QStringLiteral("]]"))) << text.toStdString();
        // What was sent keeps its markers: editing it starts from the text as it went.
        EXPECT_EQ(row->message().text, c.text);
    }
}

} // namespace
