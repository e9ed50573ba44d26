/*
 * Checks a card that asks questions about a PDF excerpt over a reader, from reading back the
 * excerpt's prompt to sending questions through a fake chat repository. The early tests call
 * static functions, or drive one row or frame, with hand-built messages and sessions. The later
 * ones use a fixture that builds the whole card on fakes: a test changes the shared session or
 * clicks a control, then reads the widgets, the session and the calls the repository recorded.
 * Citation and link callbacks must be set before show(), which copies them into the card. Loading
 * and sending finish later, so tests pump events until a condition holds, or hold a call at a Gate
 * to look at the state in between.
 */
#include "ChatFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardFrame.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardView.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerThread.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "support/LogCapture.h"
#include "support/Settle.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
namespace reader_answer_tests {

using Presentation = ReaderAnswerSession::Presentation;

namespace {

// A flag left out stays unset rather than false, so a caller that passes neither gets a message
// with no word on pending or streaming. Citations and the failed flag are for the caller to add
// afterwards.
ChatMessage message(const QString& id, ChatRole role, const QString& text, std::optional<bool> pending = std::nullopt,
                    std::optional<bool> streaming = std::nullopt)
{
    ChatMessage m;
    m.id = id;
    m.role = role;
    m.text = text;
    m.pending = pending;
    m.streaming = streaming;
    return m;
}

// ---- reading an excerpt back ----

TEST(ReaderExcerptPrompt, EveryIntentReadsBackWithAndWithoutItsPage)
{
    // The questions are the exact sentences expected back, so rewording an instruction in
    // composeSeedText means rewording it here too. addToChat carries no instruction, and its
    // question has to read back as absent, not as an empty string.
    const struct {
        PdfExcerptIntent intent;
        std::optional<QString> question;
    } intents[] = {
        {PdfExcerptIntent::askSorvel, QStringLiteral("Explain what this excerpt is saying.")},
        {PdfExcerptIntent::teach, QStringLiteral("Teach me this step by step.")},
        {PdfExcerptIntent::addToChat, std::nullopt},
        {PdfExcerptIntent::flashcards, QStringLiteral("Turn this excerpt into flashcards.")},
        {PdfExcerptIntent::quiz, QStringLiteral("Make a quiz from this excerpt.")},
    };
    // Five intents, each without a page and with page 12, make ten round trips.
    for (const auto& c : intents)
        for (const std::optional<qint64> page : {std::optional<qint64>(), std::optional<qint64>(12)}) {
            // The context on both sides ends or starts with a space, so the selection sits inside
            // a running sentence. Only "the cell membrane" may come back; neither context may leak
            // into it.
            const PdfSelectionExcerpt excerpt{.selectedText = QStringLiteral("the cell membrane"),
                                              .pageNumber = page,
                                              .contextBefore = QStringLiteral("Around "),
                                              .contextAfter = QStringLiteral(" there is water.")};
            // The prompt is composed and parsed in one step, which ties the two ends of the text
            // format together: a change to the markers on one side alone fails here.
            const auto read = ReaderAnswerMessageRow::parseExcerptPrompt(PdfExcerptHandoff::composeSeedText(c.intent, excerpt));
            // This has to stop the test, because the next lines dereference the optional.
            ASSERT_TRUE(read) << int(c.intent);
            EXPECT_EQ(*read, (ReaderAskedExcerpt{page, QStringLiteral("the cell membrane"), c.question})) << int(c.intent);
            EXPECT_EQ(ReaderAnswerMessageRow::excerptCaption(*read), page ? QStringLiteral("Page 12") : QStringLiteral("Selection"));
        }
}

TEST(ReaderExcerptPrompt, MarkersMissingOrOddlyPlaced)
{
    // What the parser needs to see before the brackets: a colon, a line break, a left curly quote
    // and an ellipsis. The first case below has the brackets but not this opening, and gives
    // nothing.
    const QString open = QStringLiteral(":\n\u201C\u2026");
    // Missing markers give no excerpt, but an empty pair of brackets gives an excerpt with empty
    // text. The question starts after the first blank line that follows the closing brackets,
    // wherever that falls: with "one", a blank line, then "two…”" and "Explain.", the question
    // begins at "two". A question of nothing but white space counts as none, and a page counts
    // only as a number ahead of the quote.
    const struct {
        const char* name;
        QString text;
        std::optional<ReaderAskedExcerpt> expected;
    } cases[] = {
        {"no quote opening", QStringLiteral("Excerpt: [[a]] b"), std::nullopt},
        {"no opening brackets", QStringLiteral("Excerpt") + open + QStringLiteral("a]]…”"), std::nullopt},
        {"no closing brackets", QStringLiteral("Excerpt") + open + QStringLiteral("[[a…”"), std::nullopt},
        {"brackets only before the quote", QStringLiteral("[[x]] Excerpt") + open + QStringLiteral("plain…”"), std::nullopt},
        {"an empty selection", QStringLiteral("Excerpt (p. 7)") + open + QStringLiteral("[[]]…”"),
         ReaderAskedExcerpt{7, QString(), std::nullopt}},
        {"a blank instruction", QStringLiteral("Excerpt") + open + QStringLiteral("[[a]]…”\n\n  \n "),
         ReaderAskedExcerpt{std::nullopt, QStringLiteral("a"), std::nullopt}},
        {"a blank line inside the context after",
         QStringLiteral("Excerpt") + open + QStringLiteral("[[a]] one\n\ntwo…”\n\nExplain."),
         ReaderAskedExcerpt{std::nullopt, QStringLiteral("a"), QStringLiteral("two…”\n\nExplain.")}},
        {"a page that is no number", QStringLiteral("Excerpt (p. x)") + open + QStringLiteral("[[a]]…”"),
         ReaderAskedExcerpt{std::nullopt, QStringLiteral("a"), std::nullopt}},
        {"a page named after the quote does not count", QStringLiteral("Excerpt") + open + QStringLiteral("[[a]] (p. 3)…”"),
         ReaderAskedExcerpt{std::nullopt, QStringLiteral("a"), std::nullopt}},
    };
    // Whole optionals are compared, so a wrong page, text or question fails like a wrong refusal
    // does, and the remaining cases still run.
    for (const auto& c : cases)
        EXPECT_EQ(ReaderAnswerMessageRow::parseExcerptPrompt(c.text), c.expected) << c.name;
}

TEST(ReaderAnswerRows, TypingIndicatorAndCapsuleTitles)
{
    // Blank text, or a lone ellipsis that is not streaming, means nothing has arrived yet, but
    // only while the message is pending. The same ellipsis while streaming is taken as the
    // answer's own text, and a finished blank message shows no indicator.
    const struct {
        const char* name;
        ChatMessage message;
        bool typing;
    } rows[] = {
        {"pending and empty", message("a", ChatRole::assistant, QString(), true), true},
        {"pending and blank", message("a", ChatRole::assistant, QStringLiteral(" \n"), true), true},
        {"pending ellipsis, not streaming", message("a", ChatRole::assistant, QStringLiteral("…"), true, false), true},
        {"pending ellipsis while streaming", message("a", ChatRole::assistant, QStringLiteral("…"), true, true), false},
        {"finished and blank", message("a", ChatRole::assistant, QStringLiteral("  ")), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReaderAnswerMessageRow::showsTypingIndicator(row.message), row.typing) << row.name;

    // Builds the only two parts of the screen state that these title cases vary: the messages and
    // whether a send is running.
    const auto state = [](QList<ChatMessage> messages, bool sending = false) {
        ChatScreenState s;
        s.messages = std::move(messages);
        s.isSending = sending;
        return s;
    };
    // Sending wins over an answer that is already there. Otherwise the title is the first line
    // with text in the newest answer that has any: the empty pending a2 is passed over for a1. In
    // the heading case the hashes and asterisks are dropped but the space after the hashes stays,
    // hence the leading space in the expected title.
    const struct {
        const char* name;
        ChatScreenState state;
        QString title;
    } titles[] = {
        {"while sending", state({message("a", ChatRole::assistant, "Done")}, true), QStringLiteral("Answering…")},
        {"nothing answered yet", state({message("u", ChatRole::user, "Q?")}), QStringLiteral("Answers")},
        {"the newest answer still pending",
         state({message("a1", ChatRole::assistant, "First answer\nmore"), message("a2", ChatRole::assistant, "", true)}),
         QStringLiteral("First answer")},
        {"a heading after a blank line", state({message("a", ChatRole::assistant, "\r\n## **Osmosis** moves\nwater")}),
         QStringLiteral(" Osmosis moves")},
        {"a paragraph separator breaks lines", state({message("a", ChatRole::assistant, QStringLiteral("One\u2029Two"))}),
         QStringLiteral("One")},
    };
    for (const auto& t : titles)
        EXPECT_EQ(ReaderAnswerThread::capsuleTitle(t.state), t.title) << t.name;
}

// A new value of the message sets the row's parts in place: the chip or Retry the keyboard is on
// stays the same control with its ring, a citation that goes hands it to the chip in its place,
// else the one before, and the streamed text keeps its view.
TEST(ReaderAnswerRows, ANewValueKeepsTheKeyboardOnItsControl)
{
    const auto cite = [](const char* hash, qint64 page) {
        ChatCitation citation;
        citation.fileHash = QString::fromLatin1(hash);
        citation.pageStart = page;
        return citation;
    };
    // Each value has the same id, a1, and is pending and streaming, so the row sees one message
    // changing in mid-stream and not a new message.
    const auto answer = [&](const char* text, QList<ChatCitation> citations) {
        ChatMessage m = message("a1", ChatRole::assistant, QString::fromUtf8(text), true, true);
        m.citations = citations;
        return m;
    };
    // Declared ahead of the row because the row's callback refers to it; locals are destroyed in
    // reverse order, so the row goes first.
    QList<ChatCitation> opened;
    ReaderAnswerMessageRow row({.message = answer("Cells", {cite("h1", 1), cite("h2", 2), cite("h3", 3)}),
                                .onCitation = [&](const ChatCitation& citation) { opened << citation; }});
    row.resize(420, 300);
    row.show();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus checks below would see null without this wait.
    row.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    // Lists the chips as a user sees them, from left to right. findChildren follows the object
    // tree, which need not match the places on screen, so hidden chips are left out and the rest
    // are sorted by x. That order holds while the chips share one line.
    const auto chips = [&row] {
        QList<SorvelButton*> shown;
        for (SorvelButton* chip : row.findChildren<SorvelButton*>(QStringLiteral("reader.answer.citation")))
            if (chip->isVisibleTo(&row))
                shown << chip;
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        return shown;
    };
    // Names the focused control for failure messages, and copes with there being none.
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing");
    };
    // Kept to compare after each step: the text view must be the same object, not an equal one
    // made anew.
    QWidget* text = row.findChild<QWidget*>(QStringLiteral("reader.answer.text"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(chips().size(), 3);
    SorvelButton* second = chips().at(1);
    KeyboardConventions::giveKeyboardWithRing(second);

    // The steps build on one another, each starting where the last left the keyboard. It begins on
    // h2 at place 1. With h0 put in front, h2 moves to place 2 and keeps it. When h2 goes, h3
    // slides into place 2 and takes it. When h3 goes there is no place 2, so it falls back to h1
    // at place 1.
    const struct {
        const char* what;
        ChatMessage message;
        qsizetype chip; // the chip the keyboard is on after it, by place
        bool same;      // the chip it was on
    } steps[] = {
        {"more text streams in", answer("Cells divide", {cite("h1", 1), cite("h2", 2), cite("h3", 3)}), 1, true},
        {"a citation comes before it", answer("Cells divide", {cite("h0", 9), cite("h1", 1), cite("h2", 2), cite("h3", 3)}), 2, true},
        {"its citation goes", answer("Cells divide", {cite("h0", 9), cite("h1", 1), cite("h3", 3)}), 2, false},
        {"the last citation goes", answer("Cells divide", {cite("h0", 9), cite("h1", 1)}), 1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Read before the new value is set, and later only compared: the chip behind it may be
        // gone by then, so it must not be dereferenced.
        QWidget* before = QApplication::focusWidget();
        row.setMessage(step.message);
        // Lets pending layout work run, since the chips are sorted by x and their positions are
        // stale until they are laid out.
        QApplication::processEvents();
        // A wrong number of chips has to end the test here, as step.chip would otherwise index
        // past the list.
        ASSERT_EQ(chips().size(), step.message.citations->size());
        QWidget* on = chips().at(step.chip);
        EXPECT_EQ(QApplication::focusWidget(), on) << "the keyboard is on " << focusName();
        EXPECT_EQ(on == before, step.same);
        EXPECT_TRUE(KeyboardConventions::hasRing(on));
        EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("reader.answer.text")), text);
    }
    // After the last step the keyboard is on h1's chip, so one press of Space must open exactly
    // that citation, once. This shows that a chip kept across updates still opens the citation it
    // now shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, (QList<ChatCitation>{cite("h1", 1)}));

    // A failed question is the row that offers Retry. Only its text changes below, so there is no
    // reason to replace the button.
    ChatMessage failed = message("u1", ChatRole::user, "Why?");
    failed.failed = true;
    // A second top-level window, which needs activating itself before it can hold the keyboard.
    ReaderAnswerMessageRow question({.message = failed});
    question.show();
    question.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    auto* retry = question.findChild<SorvelButton*>(QStringLiteral("reader.answer.retry"));
    ASSERT_NE(retry, nullptr);
    KeyboardConventions::giveKeyboardWithRing(retry);
    failed.text = QStringLiteral("Why so?");
    question.setMessage(failed);
    EXPECT_EQ(question.findChild<SorvelButton*>(QStringLiteral("reader.answer.retry")), retry);
    EXPECT_EQ(QApplication::focusWidget(), retry) << "the keyboard is on " << focusName();
    EXPECT_TRUE(KeyboardConventions::hasRing(retry));
}

TEST(ReaderAnswerRows, CompactShowsFromTheLastQuestion)
{
    // Three question and answer pairs. Compact cuts at the last user message, which leaves u3 and
    // a3; expanded keeps the six.
    const QList<ChatMessage> three{message("u1", ChatRole::user, "1"), message("a1", ChatRole::assistant, "A"),
                                   message("u2", ChatRole::user, "2"), message("a2", ChatRole::assistant, "B"),
                                   message("u3", ChatRole::user, "3"), message("a3", ChatRole::assistant, "C")};
    const auto ids = [](const QList<ChatMessage>& list) {
        QStringList out;
        for (const ChatMessage& m : list)
            out << m.id;
        return out;
    };
    EXPECT_EQ(ReaderAnswerThread::askedCount(three), 3);
    EXPECT_EQ(ids(ReaderAnswerThread::visibleMessages(three, Presentation::compact)), (QStringList{"u3", "a3"}));
    EXPECT_EQ(ReaderAnswerThread::visibleMessages(three, Presentation::expanded).size(), 6);
    // With no question there is nothing to cut at, so compact shows the whole list instead of an
    // empty card.
    const QList<ChatMessage> answersOnly{message("a1", ChatRole::assistant, "A"), message("a2", ChatRole::assistant, "B")};
    EXPECT_EQ(ReaderAnswerThread::visibleMessages(answersOnly, Presentation::compact).size(), 2);
}

// ---- the card frame ----

TEST(ReaderAnswerFrame, HeightsInReaderAreas)
{
    // In the two larger areas the compact maximum is half the area, 300 of 600 and 40 of 80. An
    // area of 5 gives 0 for both heights and not 2 for the compact one, so a tiny reader never
    // yields a sliver of a card or a negative height.
    const struct {
        int area;
        int expanded;
        int compactMaximum;
    } areas[] = {{600, 540, 300}, {80, 70, 40}, {5, 0, 0}, {0, 0, 0}};
    for (const auto& a : areas) {
        EXPECT_EQ(ReaderAnswerCardFrame::expandedHeight(a.area), a.expanded) << a.area;
        EXPECT_EQ(ReaderAnswerCardFrame::compactMaximumHeight(a.area), a.compactMaximum) << a.area;
    }
}

TEST(ReaderAnswerFrame, DragsPastFortyPointsChangeThePresentation)
{
    ensureCoreApplication();
    // Up is negative. A drag of exactly 40 changes nothing and 41 does. Downwards the card goes
    // one step at a time: expanded to compact, then compact to the capsule if there are answers to
    // come back to, or to hidden if there are none. Before a conversation exists the drag is
    // ignored. The expanded column has to agree with the presentation the drag starts from.
    const struct {
        const char* name;
        Presentation from;
        bool expanded;
        bool conversation;
        bool answers;
        qreal translation;
        Presentation to;
    } drags[] = {
        {"40 up", Presentation::compact, false, true, false, -40, Presentation::compact},
        {"41 up", Presentation::compact, false, true, false, -41, Presentation::expanded},
        {"40 down", Presentation::compact, false, true, true, 40, Presentation::compact},
        {"41 down with answers", Presentation::compact, false, true, true, 41, Presentation::capsule},
        {"41 down without answers", Presentation::compact, false, true, false, 41, Presentation::hidden},
        {"41 down while expanded", Presentation::expanded, true, true, true, 41, Presentation::compact},
        {"41 down before a conversation", Presentation::compact, false, false, true, 41, Presentation::compact},
    };
    for (const auto& d : drags) {
        // A new session for each drag, so neither answers nor a conversation id carry over from
        // the row before.
        ReaderAnswerSession session;
        session.setPresentation(d.from);
        session.setHasAnswers(d.answers);
        // The id is what makes a conversation exist for endDrag; the last row leaves it unset and
        // must stay compact.
        if (d.conversation)
            session.setConversationId(QStringLiteral("c1"));
        ReaderAnswerCardFrame::endDrag(session, d.expanded, d.translation);
        EXPECT_EQ(session.presentation(), d.to) << d.name;
    }
}

TEST(ReaderAnswerFrame, TheStripTakesTapsAndDrags)
{
    ensureCoreApplication();
    ReaderAnswerSession session;
    session.setConversationId(QStringLiteral("c1"));
    session.setPresentation(Presentation::capsule);
    // The session is at the capsule while the frame is built as not expanded. The tap below
    // therefore shows that the frame's own flag leads to expanded, and not a toggle of what the
    // session holds.
    ReaderAnswerCardFrame frame(session, false, new QWidget);
    frame.resize(400, 300);
    frame.show();
    QWidget* strip = frame.header();
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("Show all answers"));
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(session.presentation(), Presentation::expanded) << "a tap on a compact frame always expands";
    // The frame is told of its new state explicitly. The strip's accessible name then changes, as
    // it says what a tap will do and not what is shown now.
    frame.setExpanded(true);
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("Show only the latest answer"));
    // Pressed at y 5 and released at y 47, the drag is 42 down, just past the 40 needed to leave
    // expanded. The move to 30 on the way is still under it.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseMove(strip, QPoint(100, 30));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(100, 47));
    EXPECT_EQ(session.presentation(), Presentation::compact);
}

// ---- the card and its conversation ----

class ReaderAnswerFixture : public ::testing::Test {
protected:
    ReaderAnswerFixture() { ensureCoreApplication(); }
    ~ReaderAnswerFixture() override
    {
        // A test that stops early at a failed assertion can leave a repository call waiting at its
        // gate. Opening the gates lets those calls return before the card and the fakes are torn
        // down.
        for (Gate& gate : gates)
            gate.open();
        // Destroyed here, while the host, session and fakes it was given are still alive.
        card.reset();
    }

    // Makes the card from the fixture's current members. The callbacks are copied, so changing one
    // later does not reach a card already shown, while hooks on the shared repository can be
    // replaced at any time. The assignment builds the new card before the old one is destroyed,
    // which is why tests that show a second card reset the first.
    ReaderAnswerCardView& show()
    {
        ChatFeatureDependencies dependencies;
        dependencies.chatRepository = repository;
        dependencies.studyActivityRepository = activity;
        dependencies.realtimeClient = realtime;
        dependencies.citationSource = citationSource;
        dependencies.pdfPageLink = pdfPageLink;
        dependencies.openAppLink = openAppLink;
        // The set id "s1" is what the tests look for in the recorded call "create s1 -" and what
        // the citation callback receives.
        card = std::make_unique<ReaderAnswerCardView>(ReaderAnswerCardView::Inputs{
            .dependencies = dependencies,
            .setId = QStringLiteral("s1"),
            .session = session,
            .services = {.clock = clock, .random = random, .preferences = preferences},
        }, &host);
        // Inside a reader area, as the reading screen places it.
        host.resize(600, 600);
        // No layout manages the card, so it is given the host's 600 by 600 area by hand. At that
        // height the compact card may grow to 300.
        card->setGeometry(host.rect());
        host.show();
        card->show();
        return *card;
    }
    // Uses EXPECT because ASSERT needs a function that returns void. On a time-out it records the
    // failure and then returns what there is, which may be null.
    ReaderAnswerThread* waitForThread()
    {
        EXPECT_TRUE(processEventsUntil([&] { return card->thread() && card->thread()->isLoaded(); }));
        return card->thread();
    }
    // A compact card over a known conversation of one question and an answer of `sentences`
    // sentences, once the answer's row is made.
    ReaderAnswerThread* showACompactAnswerOf(int sentences)
    {
        // The same sentence repeated, so the argument alone sets how tall the answer is: 4 is
        // meant to fit in the compact card and 12 to overflow it.
        const QString answer =
            QStringList(sentences, QStringLiteral("Cells divide by mitosis, and each daughter cell gets a copy."))
                .join(QLatin1Char(' '));
        // The answer is captured by value because the hook stays on the repository after this
        // function returns.
        repository->onList = [answer] {
            return QList<ChatMessage>{message("u1", ChatRole::user, "Teach me this step by step."),
                                      message("a1", ChatRole::assistant, answer)};
        };
        // Set before the card is built, so it starts out compact over an existing conversation and
        // has none to create.
        session->setConversationId(QStringLiteral("c1"));
        session->setPresentation(Presentation::compact);
        show();
        ReaderAnswerThread* thread = waitForThread();
        EXPECT_TRUE(processEventsUntil([&] { return thread && thread->row(QStringLiteral("a1")) != nullptr; }));
        return thread;
    }
    // Texts in the order the repository recorded them, whether they came from the composer or from
    // the session's questions.
    QStringList sentTexts() const
    {
        QStringList out;
        for (const auto& send : repository->sends())
            out << send.text;
        return out;
    }

    // Time moves only when a test advances this clock, so a timed wait in the code under test ends
    // exactly when the test says so. It is declared above the repository, which is built from it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(11);
    // Must stay above the preferences, whose file path is taken from it, and so it also outlives
    // them.
    QTemporaryDir directory;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    std::shared_ptr<FakeChatRepository> repository = std::make_shared<FakeChatRepository>(clock);
    std::shared_ptr<FakeStudyActivity> activity = std::make_shared<FakeStudyActivity>();
    std::shared_ptr<FakeRealtimeClient> realtime = std::make_shared<FakeRealtimeClient>();
    // Shared by the card and the test. A test that wants a fresh start replaces it and shows a new
    // card, since the old card keeps the old session.
    std::shared_ptr<ReaderAnswerSession> session = std::make_shared<ReaderAnswerSession>();
    // Empty unless a test assigns them.
    std::function<QWidget*(const ChatCitation&, const QString&)> citationSource{};
    std::function<QWidget*(const QUrl&, const QString&)> pdfPageLink{};
    std::function<void(const QUrl&)> openAppLink{};
    // A deque because hooks keep references to its gates, and adding to the end of a deque leaves
    // references to its elements valid.
    std::deque<Gate> gates;
    QWidget host;
    // Declared after the host that is its parent, so it is destroyed first. In the other order the
    // host would delete its child and this pointer would delete it again.
    std::unique_ptr<ReaderAnswerCardView> card;
};

TEST_F(ReaderAnswerFixture, HiddenWithNothingAskedCreatesNothing)
{
    ReaderAnswerCardView& view = show();
    // Pending work has to run out first; a count of zero taken straight away would prove nothing.
    settleOrFail();
    EXPECT_EQ(repository->count(QStringLiteral("create s1 -")), 0);
    EXPECT_TRUE(view.occupiedRect().isEmpty());
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents)) << "nothing shown takes no clicks from the reader";
}

TEST_F(ReaderAnswerFixture, TheFirstQuestionCreatesOneConversationAndIsSentThere)
{
    Gate& gate = gates.emplace_back();
    // Holds the creation half way, so that the opening card can be checked while there is no
    // conversation yet.
    repository->onCreate = [&gate] {
        gate.wait();
        return QStringLiteral("c1");
    };
    ReaderAnswerCardView& view = show();
    session->ask(QStringLiteral("Explain osmosis"), ChatAttachment{ChatAttachment::Pdf{"h1", "Cells.pdf"}}, false);
    // Waits until the creation call has reached the gate; before that the opening state may not be
    // showing.
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    EXPECT_FALSE(view.openingCard()->isHidden());
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("reader.answer.opening"))->isHidden());
    // The presentation changes while the creation is still running. The count of 1 below shows
    // that this does not start a second one.
    session->setPresentation(Presentation::expanded);
    gate.open();
    ReaderAnswerThread* thread = waitForThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return repository->sends().size() == 1; }));
    EXPECT_EQ(repository->count(QStringLiteral("create s1 -")), 1);
    const auto send = repository->sends()[0];
    EXPECT_EQ(send.threadId, QStringLiteral("c1"));
    EXPECT_EQ(send.attachments, (QList<ChatAttachment>{{ChatAttachment::Pdf{"h1", "Cells.pdf"}}}));
    EXPECT_TRUE(view.openingCard()->isHidden());
    // The answer arrives some time after the send is recorded, so this needs a wait of its own.
    EXPECT_TRUE(processEventsUntil([&] { return session->hasAnswers(); }));
}

TEST_F(ReaderAnswerFixture, AFailedCreationOffersTryAgainAndClose)
{
    // Hooks can block at a gate while the test goes on pumping events, so they run off the test's
    // thread, and a count read here has to be atomic.
    std::atomic<int> attempts = 0;
    repository->onCreate = [&attempts]() -> QString {
        if (++attempts == 1)
            throw FakeTransportError(TransportErrorCode::timedOut);
        return QStringLiteral("c2");
    };
    ReaderAnswerCardView& view = show();
    session->ask(QStringLiteral("Why?"), std::nullopt, false);
    ASSERT_TRUE(processEventsUntil([&] { return view.errorMessage().has_value(); }));
    // The failed creation leaves the question in the session, which is what lets the retry send
    // "Why?" without its being asked again.
    EXPECT_EQ(session->asks().size(), 1) << "the question waits";
    auto* retry = view.findChild<SorvelButton*>(QStringLiteral("reader.answer.retryOpening"));
    ASSERT_FALSE(retry->isHidden());
    retry->click();
    waitForThread();
    // One failure and one retry: the click leads to a single new attempt.
    EXPECT_EQ(attempts, 2);
    ASSERT_TRUE(processEventsUntil([&] { return sentTexts() == QStringList{"Why?"}; }));

    // Close in a failed state drops the questions and hides the card.
    repository->onCreate = []() -> QString { throw FakeTransportError(TransportErrorCode::timedOut); };
    // The first card goes before its session is replaced, so two cards never share the host.
    // Creation now fails on each attempt, so only Close can end the error.
    card.reset();
    session = std::make_shared<ReaderAnswerSession>();
    ReaderAnswerCardView& other = show();
    session->ask(QStringLiteral("Again?"), std::nullopt, true);
    ASSERT_TRUE(processEventsUntil([&] { return other.errorMessage().has_value(); }));
    other.findChild<SorvelButton*>(QStringLiteral("reader.answer.close"))->click();
    EXPECT_TRUE(session->asks().isEmpty());
    EXPECT_EQ(session->presentation(), Presentation::hidden);
    EXPECT_TRUE(other.openingCard()->isHidden());
}

TEST_F(ReaderAnswerFixture, AKnownConversationIsUsedAtOnceAndACapsuleStillCreates)
{
    // With an id already in the session, the card goes straight to the conversation and records no
    // creation.
    session->setConversationId(QStringLiteral("c-known"));
    show();
    waitForThread();
    EXPECT_EQ(repository->count(QStringLiteral("create s1 -")), 0);

    card.reset();
    session = std::make_shared<ReaderAnswerSession>();
    // Asked before any card exists and then put away in the capsule. The waiting question alone
    // must be enough to create the conversation, though the card is not open.
    session->ask(QStringLiteral("Later"), std::nullopt, false);
    session->setPresentation(Presentation::capsule);
    show();
    waitForThread();
    // The repository is the same as in the first half, which created nothing, so the total of 1
    // belongs to this session.
    EXPECT_EQ(repository->count(QStringLiteral("create s1 -")), 1);
    EXPECT_TRUE(processEventsUntil([&] { return sentTexts() == QStringList{"Later"}; }));
}

TEST_F(ReaderAnswerFixture, QuestionsGoOneAfterAnotherAfterTheComposersSend)
{
    std::deque<Gate>& held = gates;
    Gate& composerGate = held.emplace_back();
    // Only the first send is held, and that is the one from the composer; later ones are answered
    // at once.
    repository->onSend = [&composerGate](const FakeChatRepository::Send& send, int index) {
        if (index == 0)
            composerGate.wait();
        return FakeChatRepository::reply(send);
    };
    session->setConversationId(QStringLiteral("c1"));
    show();
    ReaderAnswerThread* thread = waitForThread();
    ChatViewModel* model = thread->viewModel();
    model->setComposerText(QStringLiteral("typed first"));
    model->submit();
    ASSERT_TRUE(processEventsUntil([&] { return composerGate.hasCaller(); }));
    // Added after the submit, so it belongs to the next draft. It must neither go out with a
    // queued question nor vanish from the composer.
    model->setAttachments({ChatAttachment{ChatAttachment::Image{"i1", "Image 1.png"}}});
    // A teaching question, a blank one with a file, and a plain one. The blank one makes no
    // message of its own, but its PDF stays attached and goes out with "three". With the
    // composer's text that makes three sends from four entries.
    session->ask(QStringLiteral("one"), std::nullopt, true);
    session->ask(QStringLiteral("  \n "), ChatAttachment{ChatAttachment::Pdf{"h1", "Cells.pdf"}}, false);
    session->ask(QStringLiteral("three"), std::nullopt, false);
    // The loop waits for the composer's send, looking again every 0.2 s.
    ASSERT_TRUE(clock->waitForSleepers(1));
    // The loop is now asleep on the manual clock, so the single send shows that the questions
    // really wait for the composer.
    EXPECT_EQ(repository->sends().size(), 1u);
    composerGate.open();
    // The send must be over before the clock moves. If the loop woke while it was still running,
    // it would go back to sleep and nothing here would advance the clock again.
    ASSERT_TRUE(processEventsUntil([&] { return !model->screenState().isSending; }));
    clock->advance(std::chrono::milliseconds(200));
    // The number of sends alone is not enough: the last one is recorded before the queue has
    // finished, and the checks below need it empty.
    ASSERT_TRUE(processEventsUntil([&] { return repository->sends().size() == 3u && !thread->isDraining(); }));
    EXPECT_EQ(sentTexts(), (QStringList{"typed first", "one", "three"}));
    const auto sends = repository->sends();
    EXPECT_EQ(sends[1].style, ChatTeachingStyle::socratic) << "a teaching question turns teaching on first";
    EXPECT_EQ(sends[1].attachments, QList<ChatAttachment>{}) << "a photo in the composer is not sent with a question";
    EXPECT_EQ(sends[2].attachments, (QList<ChatAttachment>{{ChatAttachment::Pdf{"h1", "Cells.pdf"}}}))
        << "the empty question still added its file";
    EXPECT_TRUE(model->screenState().attachments.contains(ChatAttachment{ChatAttachment::Image{"i1", "Image 1.png"}}));
    EXPECT_TRUE(session->asks().isEmpty());
}

TEST_F(ReaderAnswerFixture, CompactShowsTheLatestQuestionAndTheCapsuleCountsQuestions)
{
    repository->onList = [] {
        return QList<ChatMessage>{message("u1", ChatRole::user, "1"), message("a1", ChatRole::assistant, "A"),
                                  message("u2", ChatRole::user, "2"), message("a2", ChatRole::assistant, "B"),
                                  message("u3", ChatRole::user, "3"), message("a3", ChatRole::assistant, "**Cells** divide")};
    };
    session->setConversationId(QStringLiteral("c1"));
    session->setPresentation(Presentation::compact);
    show();
    ReaderAnswerThread* thread = waitForThread();
    ASSERT_TRUE(processEventsUntil([&] { return thread->row(QStringLiteral("u3")) != nullptr; }));
    // Three questions with one shown leaves "2 earlier answers". Messages folded away have no row
    // at all, so row() gives null for u1 until the click makes one, with no events pumped in
    // between.
    auto* earlier = thread->findChild<SorvelButton*>(QStringLiteral("reader.answer.earlier"));
    EXPECT_FALSE(earlier->isHidden());
    EXPECT_EQ(earlier->text(), QStringLiteral("2 earlier answers"));
    EXPECT_EQ(thread->row(QStringLiteral("u1")), nullptr);
    earlier->click();
    EXPECT_EQ(session->presentation(), Presentation::expanded);
    EXPECT_NE(thread->row(QStringLiteral("u1")), nullptr);
    EXPECT_TRUE(earlier->isHidden());

    // The capsule takes its title from the newest answer with the bold marks removed, and its
    // count from the questions.
    session->setPresentation(Presentation::capsule);
    EXPECT_FALSE(thread->capsule()->isHidden());
    EXPECT_TRUE(thread->card()->isHidden());
    EXPECT_EQ(thread->shownCapsuleTitle(), QStringLiteral("Cells divide"));
    EXPECT_EQ(thread->findChild<ThemedText*>(QStringLiteral("reader.answer.capsule.count"))->text(), QStringLiteral("3"));
    EXPECT_EQ(thread->capsule()->accessibleName(), QStringLiteral("Show answers, 3 so far"));
    // The card was expanded before it was put away, yet the capsule opens it as compact: the
    // earlier size is not restored.
    thread->capsule()->click();
    EXPECT_EQ(session->presentation(), Presentation::compact);
}

// The earlier answers folded away, the keyboard on one of them goes to the answer now in its place,
// and the rows that stay are the same rows.
TEST_F(ReaderAnswerFixture, FoldingTheEarlierAnswersHandsTheKeyboardToTheOneInTheirPlace)
{
    // Gives both answers a citation, so the row that stays has a chip that can take the keyboard.
    const auto cited = [](const QString& id, const QString& text) {
        ChatMessage answer = message(id, ChatRole::assistant, text);
        ChatCitation citation;
        citation.fileHash = QStringLiteral("h1");
        citation.pageStart = 4;
        answer.citations = QList<ChatCitation>{citation};
        return answer;
    };
    repository->onList = [cited] {
        return QList<ChatMessage>{message("u1", ChatRole::user, "1"), cited("a1", "A"), message("u2", ChatRole::user, "2"),
                                  cited("a2", "B")};
    };
    session->setConversationId(QStringLiteral("c1"));
    session->setPresentation(Presentation::expanded);
    show();
    ReaderAnswerThread* thread = waitForThread();
    ASSERT_TRUE(processEventsUntil([&] { return thread->row(QStringLiteral("a1")) != nullptr; }, 30s));
    // The focus checks below depend on the host being the active window.
    host.activateWindow();
    QWidget* latest = thread->row(QStringLiteral("a2"));
    ASSERT_NE(latest, nullptr);
    auto* chip = thread->row(QStringLiteral("a1"))->findChild<SorvelButton*>(QStringLiteral("reader.answer.citation"));
    ASSERT_NE(chip, nullptr);
    KeyboardConventions::giveKeyboardWithRing(chip);
    ASSERT_EQ(QApplication::focusWidget(), chip);

    // No events are pumped after this, so the rows and the keyboard must have moved by the time
    // the call returns. The chip's row is gone now, and the pointer to the chip must not be used
    // again.
    session->setPresentation(Presentation::compact);
    EXPECT_EQ(thread->row(QStringLiteral("a1")), nullptr);
    EXPECT_EQ(thread->row(QStringLiteral("a2")), latest) << "the latest answer keeps its row";
    QWidget* focus = QApplication::focusWidget();
    // Asks only that the keyboard is somewhere inside the latest answer's row, without fixing
    // which control has it.
    EXPECT_TRUE(focus && latest->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "nothing");
    EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus));
}

// The compact card is as tall as the latest question and its answer (up to half the reader): the
// answer shows without dragging the card up.
TEST_F(ReaderAnswerFixture, TheCompactCardGrowsToShowTheLatestAnswer)
{
    ReaderAnswerThread* thread = showACompactAnswerOf(4);
    ASSERT_TRUE(thread && thread->row(QStringLiteral("a1")));
    // The card's height follows from its content, so the sizes mean something only once the layout
    // has come to rest.
    settleOrFail();
    auto* scroll = thread->findChild<QScrollArea*>(QStringLiteral("reader.answer.scroll"));
    ASSERT_NE(scroll, nullptr);
    QWidget* row = thread->row(QStringLiteral("a1"));
    EXPECT_LE(thread->card()->height(), ReaderAnswerCardFrame::compactMaximumHeight(host.height()));
    EXPECT_GT(scroll->viewport()->height(), 120) << "more than a line or two of the question";
    // The row's bottom edge in the viewport's coordinates. A value beyond the viewport's height
    // would mean that the end of the answer lies below the visible part.
    const int rowBottom = row->mapTo(scroll->viewport(), QPoint(0, row->height())).y();
    EXPECT_LE(rowBottom, scroll->viewport()->height()) << "the answer's end is in view without scrolling";
}

// A long answer in a compact card under its cap scrolls: the composer under it keeps its height,
// its field and the teaching chip's button whole.
TEST_F(ReaderAnswerFixture, UnderTheCapTheAnswersScrollAndTheComposerStaysWhole)
{
    ReaderAnswerThread* thread = showACompactAnswerOf(12);
    ASSERT_TRUE(thread && thread->row(QStringLiteral("a1")));
    // Turning teaching on adds its chip to the composer, so the answers and a taller composer
    // compete for the same 300.
    thread->viewModel()->startTeaching();
    settleOrFail();
    EXPECT_EQ(thread->card()->height(), ReaderAnswerCardFrame::compactMaximumHeight(host.height())) << "at its cap";
    auto* bar = thread->findChild<ChatComposerBar*>();
    ASSERT_NE(bar, nullptr);
    // A layout short of room could squeeze the bar below its minimum hint and cut its contents;
    // the scrolling answers must give way instead.
    EXPECT_GE(bar->height(), bar->minimumSizeHint().height());
    QWidget* turnOff = bar->findChild<QWidget*>(QStringLiteral("chat.teaching.turnOff"));
    ASSERT_NE(turnOff, nullptr);
    EXPECT_GE(turnOff->height(), 44);
    QWidget* field = bar->composer();
    // Measured in the card's coordinates, as a bar of full height could still be pushed out past
    // the card's bottom edge.
    const QPoint fieldBottom = field->mapTo(thread->card(), QPoint(0, field->height()));
    EXPECT_LE(fieldBottom.y(), thread->card()->height()) << "the field row is inside the card";
}

TEST_F(ReaderAnswerFixture, ACitationWithoutAViewerClosesTheOpenPage)
{
    // Null is how this callback says it cannot show a citation. The viewer it returns has no
    // parent; the check below finds it inside the page sheet, which has taken it in.
    citationSource = [](const ChatCitation& citation, const QString& setId) -> QWidget* {
        if (citation.fileHash != QStringLiteral("h1") || setId != QStringLiteral("s1"))
            return nullptr;
        auto* viewer = new QWidget;
        viewer->setObjectName(QStringLiteral("cited"));
        return viewer;
    };
    session->setConversationId(QStringLiteral("c1"));
    show();
    ReaderAnswerThread* thread = waitForThread();
    ChatCitation citation;
    citation.fileHash = QStringLiteral("h1");
    citation.pageStart = 4;
    thread->openCitation(citation);
    ASSERT_NE(thread->pageSheet(), nullptr);
    EXPECT_NE(thread->pageSheet()->findChild<QWidget*>(QStringLiteral("cited")), nullptr);
    EXPECT_TRUE(thread->pageSheet()->isVisible());

    // The same citation with a hash the callback does not know, opened while the first page is
    // still up.
    citation.fileHash = QStringLiteral("gone");
    thread->openCitation(citation);
    EXPECT_TRUE(processEventsUntil([&] { return !thread->pageSheet() || !thread->pageSheet()->isVisible(); }))
        << "a citation nothing can show closes the page that was open";
}

// A link the page viewer cannot show follows the chat's link rule: app links go to the app and
// anything but https is refused.
TEST_F(ReaderAnswerFixture, LinksOpenAsPagesOrFollowTheChatsLinkRule)
{
    pdfPageLink = [](const QUrl& link, const QString&) -> QWidget* {
        return link.scheme() == QStringLiteral("sorvel") && link.path().endsWith(QStringLiteral("/page")) ? new QWidget
                                                                                                           : nullptr;
    };
    QList<QUrl> toApp;
    openAppLink = [&toApp](const QUrl& link) { toApp << link; };
    session->setConversationId(QStringLiteral("c1"));
    show();
    ReaderAnswerThread* thread = waitForThread();

    thread->openLink(QUrl(QStringLiteral("sorvel://pdf/page")));
    EXPECT_NE(thread->pageSheet(), nullptr) << "a page link opens in the page sheet";
    EXPECT_TRUE(toApp.isEmpty());

    // Started after the page link, so it holds only what the three links below log.
    LogCapture log;
    thread->openLink(QUrl(QStringLiteral("sorvel://subjects/s1?tab=chat")));
    thread->openLink(QUrl(QStringLiteral("file:///etc/passwd")));
    thread->openLink(QUrl(QStringLiteral("javascript:alert(1)")));
    // The app gets its link with the query intact, and neither of the other two. Those are the two
    // refusals counted in the log: one for the file link and one for the script link.
    EXPECT_EQ(toApp, QList<QUrl>{QUrl(QStringLiteral("sorvel://subjects/s1?tab=chat"))});
    EXPECT_EQ(log.everything().join(u'\n').count(QStringLiteral("chat.link.refused")), 2);
}

} // namespace

}  // namespace reader_answer_tests
