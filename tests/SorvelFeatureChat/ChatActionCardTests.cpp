/*
 * Checks the chat's action card in two layers. The first feeds proposals, picks and times to
 * ChatActionCardPresentation and compares the state, status, buttons and notes it computes, with
 * no widget involved. The second shows a real ChatActionCard with a manual clock, a recording
 * announcer and a handler that keeps the callbacks, so a decision stays in flight until the test
 * calls answer or fail. Time moves only when a test advances the clock, which makes the expiry and
 * undo limits exact.
 */
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCard.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using Action = ChatActionCardPresentation::Action;
using Tone = ChatActionCardPresentation::Tone;
using Row = ChatActionCardPresentation::Row;
using Note = ChatActionCardPresentation::Note;

namespace {

// The common starting instant, in UTC. The manual clock starts here too, so an offset such as
// t0.addSecs(-1) is already past when a card is first shown.
const QDateTime t0(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());

// The barest proposal: no choices, limits, error or receipt. Tests add just the parts they are
// about, so whatever else shows up comes from the state alone.
ChatActionProposal proposal(const QString& state)
{
    ChatActionProposal p;
    p.proposalId = QStringLiteral("p1");
    p.state = state;
    p.revision = 3;
    p.title = {QStringLiteral("t"), QStringLiteral("Move 2 cards")};
    return p;
}

// Adds two options, of which "a" is always available. Option "b" carries its reason even when it
// is available, so a test can show that the reason is then held back. The proposal is taken by
// value, and the caller's own stays as it was.
ChatActionProposal withChoices(ChatActionProposal p, bool required, bool secondAvailable = true)
{
    ChatActionProposal::Choices choices;
    choices.required = required;
    choices.prompt = {QStringLiteral("pr"), QStringLiteral("Where to?")};
    choices.options = {
        {.id = QStringLiteral("a"), .label = {QStringLiteral("la"), QStringLiteral("Biology")}, .available = true},
        {.id = QStringLiteral("b"), .label = {QStringLiteral("lb"), QStringLiteral("Chemistry")}, .available = secondAvailable,
         .reason = ChatActionProposal::Copy{QStringLiteral("r"), QStringLiteral("Locked")}},
    };
    p.choices = choices;
    return p;
}

ChatActionProposal::Copy copy(const QString& text) { return {QStringLiteral("k"), text}; }

// A row names only the fields it cares about, in the order of their declaration, as designated
// initialisers require. What it leaves out is still checked: no actions means that no button may
// appear, and no notes means an empty footer.
struct PresentationCase {
    std::string name;
    ChatActionProposal card;
    std::optional<QString> picked;
    QDateTime now;
    bool canDecide = true;
    QString state;
    std::optional<QString> status;
    QList<Action> actions;
    bool needsPick = false;
    // Notes in footer order, as "tone:text".
    QStringList notes;
    bool progressRow = false;
};

// Writes the note rows as text in their order. progressRow is only ever set to true, so the caller
// has to start it at false. A tone other than caution and critical is written as muted.
QStringList notesOf(const ChatActionCardPresentation& p, bool* progressRow)
{
    QStringList notes;
    for (const Row& row : p.rows()) {
        if (const auto* note = std::get_if<Note>(&row.value))
            notes << QString(note->tone == Tone::caution ? "caution" : note->tone == Tone::critical ? "critical" : "muted") +
                         u':' + note->text;
        if (std::holds_alternative<Row::Progress>(row.value))
            *progressRow = true;
    }
    return notes;
}

std::vector<PresentationCase> presentationCases()
{
    std::vector<PresentationCase> cases;
    auto open = proposal("open");
    // The limit belongs to the expired side: with expiresAt equal to now the card is already
    // expired. The proposal is also changed, irreversible and lacking a required pick, yet the row
    // expects no notes, buttons or pick, so expiry overrides them all.
    open.expiresAt = t0;
    open.irreversible = true;
    open.changed = true;
    cases.push_back({.name = "OpenAtItsExpiryIsExpired", .card = withChoices(open, true), .now = t0,
                     .state = "expired", .status = "This change expired. Ask again to make it."});
    cases.push_back({.name = "OpenWithoutExpiryNeverExpires", .card = proposal("open"), .now = t0.addYears(5),
                     .state = "open", .actions = {Action::confirm, Action::cancel}});
    // With nobody to take a decision, the buttons and the note asking for a pick go, but needsPick
    // still reports the proposal's own condition.
    cases.push_back({.name = "WithoutHandlerNoButtonsButNeedsPick", .card = withChoices(proposal("open"), true), .now = t0,
                     .canDecide = false, .state = "open", .needsPick = true});
    // Option "b" is locked here, so picking it doesn't satisfy the requirement. The confirm button
    // is offered all the same, since pressing it is how the learner hears what is lacking.
    cases.push_back({.name = "PickOfUnavailableOptionStillNeedsPick", .card = withChoices(proposal("open"), true, false),
                     .picked = "b", .now = t0, .state = "open", .actions = {Action::confirm, Action::cancel},
                     .needsPick = true, .notes = {"muted:Pick one to continue."}});
    // Four notes at once fix their order: the change, the error, the warning that it can't be
    // undone, and last the request for a pick.
    cases.push_back({.name = "OpenNotesInOrder", .card = [&] {
                         auto p = withChoices(proposal("open"), true);
                         p.changed = true;
                         p.irreversible = true;
                         p.error = ChatActionProposal::Failure{"x", "Server said no."};
                         return p;
                     }(),
                     .now = t0, .state = "open", .actions = {Action::confirm, Action::cancel}, .needsPick = true,
                     .notes = {"caution:Something changed since this was suggested. Check the new details, then confirm again.",
                               "critical:Server said no.", "muted:This can't be undone.", "muted:Pick one to continue."}});
    auto applying = proposal("applying");
    // Progress without a step gives the progress row but leaves the general status; once a step is
    // named, its text takes the place of the status.
    applying.progress = ChatActionProposal::Progress{.done = 1, .total = 4};
    cases.push_back({.name = "ApplyingWithoutStep", .card = applying, .now = t0, .state = "applying",
                     .status = "Making the change…", .progressRow = true});
    applying.progress->step = copy("Moving cards");
    // This instant is a minute past, and in a stalled proposal that would bring the retry button.
    // With a running step no button is expected.
    applying.retryAt = t0.addSecs(-60);
    cases.push_back({.name = "ApplyingWithStepNeverRetries", .card = applying, .now = t0, .state = "applying",
                     .status = "Moving cards", .progressRow = true});
    // Unlike expiry, retry starts strictly after its instant: at t0 there is no button, one
    // millisecond later there is.
    auto stalled = proposal("applying");
    stalled.retryAt = t0;
    cases.push_back({.name = "RetryNotAtItsInstant", .card = stalled, .now = t0, .state = "applying",
                     .status = "Making the change…"});
    cases.push_back({.name = "RetryJustAfter", .card = stalled, .now = t0.addMSecs(1), .state = "applying",
                     .status = "Making the change…", .actions = {Action::retry}});
    auto applied = proposal("applied");
    // With no end given, undo is still offered after three years. The warning is a caution while
    // the receipt and the note are muted.
    applied.undo = ChatActionProposal::Undo{.available = true, .warning = copy("Cards move back."), .note = copy("Within 30 days.")};
    applied.receipt = copy("Moved 2 cards.");
    cases.push_back({.name = "UndoWithoutUntilStays", .card = applied, .now = t0.addYears(3), .state = "applied",
                     .status = "Done", .actions = {Action::undo},
                     .notes = {"muted:Moved 2 cards.", "caution:Cards move back.", "muted:Within 30 days."}});
    // Now undo has an end, and it equals the current time, so the button goes although available
    // is still true. The warning and the note go with it; the refusal and the receipt stay.
    applied.undo->until = t0;
    applied.undo->refusal = copy("Cards were edited.");
    cases.push_back({.name = "UndoEndsAtUntilRefusalStays", .card = applied, .now = t0, .state = "applied", .status = "Done",
                     .notes = {"muted:Moved 2 cards.", "muted:Cards were edited."}});
    // A superseded proposal has no status line, drops its receipt, and shows its error muted
    // instead of critical.
    auto superseded = proposal("superseded");
    superseded.error = ChatActionProposal::Failure{"x", "Old."};
    superseded.receipt = copy("not shown");
    cases.push_back({.name = "SupersededErrorIsMuted", .card = superseded, .now = t0, .state = "superseded",
                     .notes = {"muted:Old."}});
    // All three have a receipt, but it is shown for undone and failed only. The state becomes part
    // of the case name, which keeps the names apart, as GoogleTest requires.
    for (const char* state : {"undone", "failed", "cancelled"}) {
        auto p = proposal(state);
        p.receipt = copy("Receipt.");
        const bool shows = QString(state) != u"cancelled";
        cases.push_back({.name = std::string("ReceiptWhen_") + state, .card = p, .now = t0, .state = state,
                         .status = QString(state) == u"undone" ? "Undone" : QString(state) == u"failed" ? "This change couldn't be made." : "Cancelled",
                         .notes = shows ? QStringList{"muted:Receipt."} : QStringList{}});
    }
    return cases;
}

class Presentation : public ::testing::TestWithParam<PresentationCase> {};

TEST_P(Presentation, FollowsTheProposalAndTime)
{
    const PresentationCase& c = GetParam();
    const auto p = ChatActionCardPresentation::make(c.card, c.picked, c.now, c.canDecide);
    EXPECT_EQ(p.state, c.state);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.actions, c.actions);
    EXPECT_EQ(p.needsPick, c.needsPick);
    // Starts at false because notesOf() can only raise it.
    bool progressRow = false;
    EXPECT_EQ(notesOf(p, &progressRow), c.notes);
    EXPECT_EQ(progressRow, c.progressRow);
    // Buttons come last, in their order.
    QList<Action> trailing;
    // The buttons are collected from the rows as well, so the rows that get drawn and the actions
    // list can't drift apart.
    for (const Row& row : p.rows())
        if (const auto* action = std::get_if<Action>(&row.value))
            trailing << *action;
    EXPECT_EQ(trailing, c.actions);
}

INSTANTIATE_TEST_SUITE_P(Cases, Presentation, ::testing::ValuesIn(presentationCases()), sorvel::testing::CaseName());

TEST(ActionCardPresentation, SelectionFollowsThePickWhateverTheAvailability)
{
    // "b" is locked and picked: it is still marked as selected, and its reason is shown beside it.
    // Selection tells what was picked, not whether the pick is allowed.
    const auto details = ChatActionCardPresentation::Details::make(withChoices(proposal("open"), false, false), "b");
    ASSERT_EQ(details.options.size(), 2);
    EXPECT_FALSE(details.options[0].selected);
    EXPECT_TRUE(details.options[1].selected);
    EXPECT_EQ(details.options[1].reason, "Locked");
    EXPECT_EQ(details.prompt, "Where to?");
    // An available option never shows its reason.
    const auto available = ChatActionCardPresentation::Details::make(withChoices(proposal("open"), false, true), {});
    EXPECT_EQ(available.options[1].reason, std::nullopt);
}

TEST(ActionCardPresentation, ErrorTexts)
{
    // The network error gets a sentence that invites another try. The unknown error gets the
    // general one.
    EXPECT_EQ(ChatActionCardPresentation::errorText(std::make_exception_ptr(SorvelError::network())),
              "Couldn't reach sorvel. Try again.");
    EXPECT_EQ(ChatActionCardPresentation::errorText(std::make_exception_ptr(SorvelError::unknown())),
              "This change can't be made right now.");
}

// A card offscreen with a recording handler and announcer.
class ActionCardScreen : public ::testing::Test {
protected:
    // Members are initialised before the constructor's body runs, so the announcer exists by now
    // even though it is declared further down.
    ActionCardScreen() { Announcer::setShared(announcer); }
    // This runs before the members are destroyed, so the shared announcer is already reset when
    // the card goes, and the next test doesn't inherit this recorder.
    ~ActionCardScreen() override { Announcer::setShared(nullptr); }

    // The handler only stores the tap and its two callbacks, which leaves the card busy until the
    // test calls one of them. A further tap replaces the callbacks, so answer and fail belong to
    // the latest one. Without a handler the card is given an empty function.
    ChatActionCard& show(const ChatActionProposal& card, bool withHandler = true)
    {
        ChatActionDecisionHandler handler;
        if (withHandler)
            handler = [this](const ChatActionTap& tap, std::function<void(ChatActionTapAnswer)> onAnswer,
                             std::function<void(std::exception_ptr)> onError) {
                taps << tap;
                answer = std::move(onAnswer);
                fail = std::move(onError);
            };
        view = std::make_unique<ChatActionCard>(card, handler, ChatActionCardClock{clock});
        view->resize(420, 500);
        view->show();
        return *view;
    }
    // Gives null for a hidden button as well as for one that doesn't exist, so a null result reads
    // as "not offered". Visibility is asked relative to the card, so it doesn't depend on the card
    // itself being shown.
    SorvelButton* button(const char* name) const
    {
        auto* found = view->findChild<SorvelButton*>(QString::fromLatin1(name));
        return found && found->isVisibleTo(view.get()) ? found : nullptr;
    }
    void settle() { settleOrFail(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(t0);
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    // Declared after the clock and the announcer, and so destroyed before them: the card never
    // outlives either.
    std::unique_ptr<ChatActionCard> view;
    QList<ChatActionTap> taps;
    std::function<void(ChatActionTapAnswer)> answer;
    std::function<void(std::exception_ptr)> fail;
};

TEST_F(ActionCardScreen, DoubleConfirmHandsOneTapAndBusyDisablesEverything)
{
    // The choice is optional here; a required one would make confirm announce the missing pick and
    // hand over no tap.
    show(withChoices(proposal("open"), false));
    SorvelButton* confirm = button("chat.action.confirm");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // No events run between the two clicks, so the card has to turn the second one away through
    // what the first changed at once, not through a later redraw.
    confirm->click();
    EXPECT_EQ(taps.size(), 1);
    EXPECT_TRUE(view->isBusy());
    settle();
    EXPECT_FALSE(button("chat.action.confirm")->isEnabled());
    EXPECT_TRUE(button("chat.action.confirm")->findChild<QWidget*>("chat.button.spinner")->isVisibleTo(view.get()));
    EXPECT_FALSE(button("chat.action.cancel")->isEnabled());
    EXPECT_FALSE(button("chat.action.choice.a")->isEnabled());
    // The proposal hasn't changed, so an answer of done simply ends the wait: the same buttons
    // come back, with no error line.
    answer(ChatActionTapAnswer::done);
    settle();
    EXPECT_TRUE(button("chat.action.confirm")->isEnabled());
    EXPECT_EQ(view->localError(), std::nullopt);
}

TEST_F(ActionCardScreen, APickCountsForItsRevisionOnly)
{
    auto card = withChoices(proposal("open"), false);
    // The proposal brings its own choice, "a". The learner's pick of "b" goes before it, but only
    // for revision 3.
    card.choice = QStringLiteral("a");
    show(card);
    button("chat.action.choice.b")->click();
    settle();
    EXPECT_TRUE(button("chat.action.choice.b")->isChecked());
    button("chat.action.confirm")->click();
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0].choice, "b");
    answer(ChatActionTapAnswer::done);

    // Revision 4 makes the pick of "b" lapse, so the card falls back to the proposal's "a", and
    // the next confirm sends "a".
    card.revision = 4;
    view->setCard(card);
    settle();
    EXPECT_TRUE(button("chat.action.choice.a")->isChecked());
    button("chat.action.confirm")->click();
    ASSERT_EQ(taps.size(), 2);
    // The whole tap is compared, so an ordinary confirm must also leave retryAt empty.
    EXPECT_EQ(taps[1], (ChatActionTap{.decision = "confirm", .choice = QStringLiteral("a")}));
}

TEST_F(ActionCardScreen, ConfirmLackingARequiredPickOnlyAnnounces)
{
    // The confirm button can be pressed although a required pick is lacking. The press must not
    // reach the handler or make the card busy; it speaks the reason, which is also the button's
    // accessible description.
    show(withChoices(proposal("open"), true));
    button("chat.action.confirm")->click();
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_FALSE(view->isBusy());
    EXPECT_EQ(announcer->announcements, QStringList{"Pick one to continue."});
    EXPECT_EQ(button("chat.action.confirm")->accessibleDescription(), "Pick one to continue.");
}

TEST_F(ActionCardScreen, ButtonsSendTheirDecisionsByKeys)
{
    auto stalled = proposal("applying");
    // One second before the clock's start, so the retry button is there from the first drawing.
    stalled.retryAt = t0.addSecs(-1);
    show(stalled);
    SorvelButton* retry = button("chat.action.retry");
    ASSERT_NE(retry, nullptr);
    retry->setFocus();
    QTest::keyClick(retry, Qt::Key_Space);
    ASSERT_EQ(taps.size(), 1);
    // Retry is no decision of its own: it is sent as "confirm" with the proposal's retryAt, and
    // that is what sets it apart from a first confirm.
    EXPECT_EQ(taps[0], (ChatActionTap{.decision = "confirm", .retryAt = stalled.retryAt}));
}

// The card sets its parts in place: a pick, a new revision and a decision keep the keyboard on the
// control the learner is on, with its ring; a button that goes hands it to the one in its place.
TEST_F(ActionCardScreen, TheKeyboardStaysOnItsControlAcrossNewValues)
{
    auto card = withChoices(proposal("open"), false);
    show(card);
    view->activateWindow();
    // Focus can be checked reliably only in the active window, so the test waits for that before
    // it gives any control the keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing");
    };
    // The assertion on null leaves only this lambda, and the test goes on after it.
    const auto expectKeyboardOn = [&](QWidget* control) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), control) << "the keyboard is on " << focusName();
        EXPECT_TRUE(KeyboardConventions::hasRing(control));
    };

    SorvelButton* chemistry = button("chat.action.choice.b");
    ASSERT_NE(chemistry, nullptr);
    KeyboardConventions::giveKeyboardWithRing(chemistry);
    QTest::keyClick(chemistry, Qt::Key_Space);
    // The pointer itself is compared: the card must keep the same button object, since a new one
    // with the same name would come without the focus and the ring.
    EXPECT_EQ(button("chat.action.choice.b"), chemistry);
    EXPECT_TRUE(chemistry->isChecked());
    expectKeyboardOn(chemistry);

    SorvelButton* confirm = button("chat.action.confirm");
    ASSERT_NE(confirm, nullptr);
    KeyboardConventions::giveKeyboardWithRing(confirm);
    // The new revision drops the pick and changes the title, yet the confirm button must survive
    // as the same object.
    card.revision = 4;
    card.title = {QStringLiteral("t"), QStringLiteral("Move 3 cards")};
    view->setCard(card);
    EXPECT_EQ(button("chat.action.confirm"), confirm);
    expectKeyboardOn(confirm);

    QTest::keyClick(confirm, Qt::Key_Space);
    ASSERT_EQ(taps.size(), 1);
    answer(ChatActionTapAnswer::done);
    EXPECT_EQ(button("chat.action.confirm"), confirm);
    expectKeyboardOn(confirm);

    card.state = QStringLiteral("applied");
    // The end of undo lies an hour ahead of the clock, so the undo button is offered. It takes the
    // place of confirm, and the keyboard has to follow.
    card.undo = ChatActionProposal::Undo{.available = true, .until = t0.addSecs(3600)};
    view->setCard(card);
    EXPECT_EQ(button("chat.action.confirm"), nullptr);
    expectKeyboardOn(button("chat.action.undo"));
}

// A footer's only button pressed by a key turns off while its decision is in flight, and the
// keyboard waits on the footer around it; the answer draws the card again around that wait and
// gives the keyboard back to the button.
TEST_F(ActionCardScreen, TheAnswerToAFootersOnlyButtonGivesItTheKeyboardBack)
{
    auto stalled = proposal("applying");
    stalled.retryAt = t0.addSecs(-1);
    show(stalled);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    SorvelButton* retry = button("chat.action.retry");
    ASSERT_NE(retry, nullptr);
    KeyboardConventions::giveKeyboardWithRing(retry);
    QTest::keyClick(retry, Qt::Key_Space);
    ASSERT_EQ(taps.size(), 1);
    // Lets the button turn off and the keyboard move away before the answer comes. Answering at
    // once could skip that state and leave the way back unchecked.
    settle();
    answer(ChatActionTapAnswer::done);
    settle();
    ASSERT_NE(button("chat.action.retry"), nullptr);
    // The button is looked up by name again, so the check holds whether the card kept the old one
    // or made a new one.
    EXPECT_EQ(QApplication::focusWidget(), button("chat.action.retry"));
}

// A set answer goes to the first callback; with nothing there, the error goes to the second. A
// line of nothing means that no message may be shown.
struct AnswerCase {
    std::string name;
    std::optional<ChatActionTapAnswer> answer;
    std::exception_ptr error;
    std::optional<QString> line;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ActionCardAnswers : public ActionCardScreen, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ActionCardAnswers, ShowTheirLineAndEnableTheButtonsAgain)
{
    show(proposal("open"));
    // Cancel is pressed here, and afterwards both buttons must work again, so a refused cancel
    // doesn't shut off confirm.
    button("chat.action.cancel")->click();
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0].decision, "cancel");
    if (GetParam().answer)
        answer(*GetParam().answer);
    else
        fail(GetParam().error);
    settle();
    EXPECT_EQ(view->localError(), GetParam().line);
    // The error line's widget is expected to exist even when there is nothing to say; what changes
    // is whether it is visible.
    auto* line = view->findChild<ThemedText*>("chat.card.error");
    EXPECT_EQ(line->isVisibleTo(view.get()), GetParam().line.has_value());
    EXPECT_TRUE(button("chat.action.cancel")->isEnabled());
    EXPECT_TRUE(button("chat.action.confirm")->isEnabled());
    if (GetParam().line)
        EXPECT_EQ(announcer->announcements, QStringList{*GetParam().line});
}

// An answer of unavailable and an unknown error end in the same sentence, though they come in
// through different callbacks. Only done leaves the card without a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionCardAnswers,
    ::testing::Values(AnswerCase{"Done", ChatActionTapAnswer::done, {}, std::nullopt},
                      AnswerCase{"PickOne", ChatActionTapAnswer::pickOne, {}, "Pick one to continue."},
                      AnswerCase{"Unavailable", ChatActionTapAnswer::unavailable, {}, "This change can't be made right now."},
                      AnswerCase{"Offline", std::nullopt, std::make_exception_ptr(SorvelError::network()),
                                 "Couldn't reach sorvel. Try again."},
                      AnswerCase{"Other", std::nullopt, std::make_exception_ptr(SorvelError::unknown()),
                                 "This change can't be made right now."}),
    sorvel::testing::CaseName());

TEST_F(ActionCardScreen, TheShellAnnouncesChangesOnly)
{
    auto card = proposal("applying");
    show(card);
    // The status on the first showing is not announced; speech is for what changes afterwards.
    EXPECT_TRUE(announcer->announcements.isEmpty());
    card.state = QStringLiteral("applied");
    view->setCard(card);
    // Setting the same card again must stay silent, so "Done" is heard once. The superseded state
    // below has no status, and nothing is added for it.
    view->setCard(card);
    EXPECT_EQ(announcer->announcements, QStringList{"Done"});
    card.state = QStringLiteral("superseded");
    view->setCard(card);
    EXPECT_EQ(announcer->announcements, QStringList{"Done"});
}

TEST_F(ActionCardScreen, ExpiresJustAfterItsInstantWithoutTicking)
{
    auto card = proposal("open");
    card.expiresAt = t0.addSecs(10);
    show(card);
    ASSERT_TRUE(clock->waitForSleepers(1));
    // The wait is the 10 seconds to the limit plus 50 milliseconds, 10050 in all, so the card
    // wakes just past the instant. One exact sleep shows that it doesn't tick along every second.
    EXPECT_EQ(clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{std::chrono::milliseconds(10050)}));
    clock->advance(std::chrono::milliseconds(10050));
    ASSERT_TRUE(processEventsUntil([&] { return view->presentation().state == u"expired"; }));
    EXPECT_GT(view->now(), *card.expiresAt);
    EXPECT_EQ(button("chat.action.confirm"), nullptr);
    settle();
    // An expired card has no further instant to wait for. No sleeper may remain, and the count of
    // sleeps stays at one.
    EXPECT_EQ(clock->sleeperCount(), 0);
    EXPECT_EQ(clock->requestedSleeps().size(), 1);
}

// A single wait is capped at 24 hours. Three days plus 50 milliseconds therefore become sleeps of
// 24, 24 and 24 hours and then the 50 milliseconds left over.
TEST_F(ActionCardScreen, ThreeDaysAheadSleepsADayAtATime)
{
    auto card = proposal("applied");
    card.undo = ChatActionProposal::Undo{.available = true, .until = t0.addDays(3)};
    show(card);
    for (int day = 1; day <= 3; ++day) {
        // Waits for the new sleep to be asked for and to be sleeping before the clock moves;
        // advancing earlier would shift the start of that sleep and change the lengths that
        // follow.
        ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() == day && clock->sleeperCount() == 1; }));
        EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::hours(24));
        // The wakes in between only start the next sleep. The card's own time stays at t0 while
        // the clock moves on, so nothing is redrawn for them.
        EXPECT_EQ(view->now(), t0);
        clock->advance(std::chrono::hours(24));
    }
    // The last day ends exactly at the instant: one more short sleep, then the button goes.
    ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() == 4 && clock->sleeperCount() == 1; }));
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::milliseconds(50));
    // The clock now stands exactly at the end of undo, but the card hasn't taken over that time
    // yet, so the button is still there until the short sleep ends.
    EXPECT_NE(button("chat.action.undo"), nullptr);
    clock->advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(processEventsUntil([&] { return button("chat.action.undo") == nullptr; }));
}

TEST_F(ActionCardScreen, LeavingCancelsTheWaitAndBecomingActiveRefreshes)
{
    auto card = proposal("open");
    card.expiresAt = t0.addSecs(30);
    show(card);
    ASSERT_TRUE(clock->waitForSleepers(1));
    // Hiding the card gives up its sleep. The clock then passes the expiry, 40 seconds against 30,
    // and the card must not notice: its time stays at t0.
    view->hide();
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
    clock->advance(std::chrono::seconds(40));
    settle();
    EXPECT_EQ(view->now(), t0);
    // Reads the clock again within the call, with no events in between, and so catches up on the
    // expiry missed while the card was hidden.
    view->sceneBecameActive();
    EXPECT_EQ(view->now(), clock->now());
    EXPECT_EQ(view->presentation().state, "expired");
}

} // namespace
