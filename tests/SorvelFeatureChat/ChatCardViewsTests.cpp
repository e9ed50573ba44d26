/*
 * Checks what the chat's file choice card, assessment proposal card, surface chips and context
 * requests show and send, from hand-built payloads. Small builders at the top turn short literals
 * into the raw objects the cards read, so a test states just the fields it cares about. Tables
 * cover wording and visible parts, while tests on a shown window cover clicks, answers and
 * keyboard focus. A card hands its answer to a callback along with a completion function, which
 * the test keeps and calls later with an error or null to play the reply. The focus tests need an
 * active window before they send keys.
 */
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatView/AssessmentProposalCard.h"
#include "SorvelFeatureChat/ChatView/ChatFileChoiceStrip.h"
#include "SorvelFeatureChat/ChatView/ChatSurfaceHintChips.h"
#include "SorvelFeatureChat/ChatView/ChatViewValues.h"
#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

AnyCodable text(const char* value) { return AnyCodable::string(QString::fromUtf8(value)); }

// Builds one offered file. The subject is fixed at s1, so a file made with hash "a" is expected
// back from the card as the reference {"s1", "a"}.
AnyCodable option(const char* hash, const char* label, bool preselected = false, const char* state = "ready",
                  std::optional<qint64> pct = std::nullopt)
{
    AnyCodable::Object o{{"subjectId", text("s1")}, {"fileHash", text(hash)}, {"label", text(label)},
                         {"preselected", AnyCodable::boolean(preselected)}, {"state", text(state)}};
    // A missing percentage leaves the key out of the payload altogether instead of sending a null
    // or zero, so the card sees a file with no known progress.
    if (pct)
        o.insert("pct", AnyCodable::integer(*pct));
    return AnyCodable::object(o);
}

// Wraps options in a file choice payload with the fixed id c1. The extra fields carry what varies
// between tests, such as state, offerKind, confidence, searched or max.
ChatUiFileChoice choice(AnyCodable::Array options, AnyCodable::Object extra = {})
{
    AnyCodable::Object raw{{"kind", text("file_choice")}, {"choiceId", text("c1")}, {"options", AnyCodable::array(options)}};
    // Extras go in after the base fields, so an extra with the same key takes the place of the
    // base value.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        raw.insert(it.key(), it.value());
    return {raw};
}

// A list of one already searched file. Its hash h9 matches none of the options offered in these
// tests, so the label alone ties it to the text expected in a receipt, such as "Searched: x.pdf".
AnyCodable searched(const char* label) { return AnyCodable::array({option("h9", label)}); }

struct HeadingCase {
    std::string name;
    ChatUiFileChoice choice;
    QString title;
    // Empty when the card must give no second line at all, which is a different expectation from
    // an empty string.
    std::optional<QString> subtitle;
};

class FileCardHeadings : public ::testing::TestWithParam<HeadingCase> {};

// Reads the heading straight from the card without showing it, so these cases need no active
// window.
TEST_P(FileCardHeadings, FollowTheTable)
{
    FileSearchConfirmCard card({.choice = GetParam().choice});
    EXPECT_EQ(card.heading().first, GetParam().title);
    EXPECT_EQ(card.heading().second, GetParam().subtitle);
}

// These texts are each expected by two rows below, so the rows that must agree share one constant.
const QString searchThese = "Search these files?";
const QString onlyThese = "Only these files are read for this answer.";
const QString noMatch = "None of your files seems to match.";

// The pick offer depends on whether a search came before: with x.pdf searched it asks for other
// files, without one it uses the same title as confidence "none". An offer kind with no wording of
// its own, here "change", falls back to the plain question, just as a payload with neither offer
// nor confidence does. That plain question is the one heading here with a subtitle. In
// AllProcessing a preselected file changes nothing, because no file can be searched yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileCardHeadings,
    ::testing::Values(
        HeadingCase{"NoOptions", choice({}), "None of your files are ready to search yet.", std::nullopt},
        HeadingCase{"AllProcessing", choice({option("a", "A", true, "processing"), option("b", "B", false, "processing")}),
                    "Your files are still being read. Try again in a few minutes.", std::nullopt},
        HeadingCase{"Switch", choice({option("a", "A")}, {{"offerKind", text("switch")}}),
                    "This sounds like a different file. Search these instead?", std::nullopt},
        HeadingCase{"PickAfterASearch", choice({option("a", "A")}, {{"offerKind", text("pick")}, {"searched", searched("x.pdf")}}),
                    "Not in these files? Pick other files", std::nullopt},
        HeadingCase{"PickWithoutASearch", choice({option("a", "A")}, {{"offerKind", text("pick")}}), noMatch, std::nullopt},
        HeadingCase{"OtherOffer", choice({option("a", "A")}, {{"offerKind", text("change")}}), searchThese, onlyThese},
        HeadingCase{"NoConfidence", choice({option("a", "A")}, {{"confidence", text("none")}}), noMatch, std::nullopt},
        HeadingCase{"WeakConfidence", choice({option("a", "A")}, {{"confidence", text("weak")}}),
                    "No clear match. Pick the files to search.", std::nullopt},
        HeadingCase{"Close", choice({option("a", "A")}), searchThese, onlyThese}),
    sorvel::testing::CaseName());

TEST(FileCard, StatusLines)
{
    // One option is changed step by step, so each expectation depends on the edits before it.
    // Processing with 40 gives the percentage, and with the percentage reset gives an ellipsis in
    // its place.
    ChatUiFileChoice::Option o{.ref = {"s", "h"}, .label = "A", .state = "processing", .pct = 40};
    EXPECT_EQ(FileSearchConfirmCard::statusLine(o), "Still reading · 40%");
    o.pct.reset();
    EXPECT_EQ(FileSearchConfirmCard::statusLine(o), "Still reading · …");
    o.state = "stale";
    EXPECT_EQ(FileSearchConfirmCard::statusLine(o), "Needs refresh · first search is slower");
    o.state = "ready";
    // A ready file has no status line until it carries a reason, and then the reason itself is the
    // line.
    EXPECT_EQ(FileSearchConfirmCard::statusLine(o), std::nullopt);
    o.reason = "Osmosis";
    EXPECT_EQ(FileSearchConfirmCard::statusLine(o), "Osmosis");
    // The receipt and the strip join names alike: three names get commas and a final "and", and a
    // single name stands alone.
    EXPECT_EQ(FileSearchConfirmCard::receiptText({"a.pdf", "b.pdf", "c.pdf"}), "Searched: a.pdf, b.pdf, and c.pdf");
    EXPECT_EQ(ChatFileChoiceStrip::text({"a.pdf"}), "Searching: a.pdf");
    EXPECT_EQ(ChatFileChoiceStrip::text({"a.pdf", "b.pdf", "c.pdf"}), "Searching: a.pdf, b.pdf, and c.pdf");
}

// Holds one card at a time along with what it sent. The recording announcer is put in place before
// a card is made, because a card may speak as it arrives. The picks and the pending reply belong
// to the fixture and not to the card, so they carry over when a test shows a second card.
class FileCardScreen : public ::testing::Test {
protected:
    FileCardScreen() { Announcer::setShared(announcer); }
    // Runs before the members are destroyed, so the shared announcer is already cleared when the
    // card goes.
    ~FileCardScreen() override { Announcer::setShared(nullptr); }

    // Replaces the current card with a new one and shows it. References and pointers into the
    // earlier card are dead after this call, so look controls up again through named().
    FileSearchConfirmCard& show(ChatUiFileChoice c, bool changing = false)
    {
        card = std::make_unique<FileSearchConfirmCard>(FileSearchConfirmCard::Inputs{
            .choice = std::move(c), .changing = changing, .announcesArrival = true,
            .onConfirm = [this](const ChatFileChoicePick& pick, bool dontAsk, std::function<void(std::exception_ptr)> d) {
                picks << pick;
                dontAsks << dontAsk;
                done = std::move(d);
            },
            .afterAnswer = [this] { return composer.data(); }});
        // Where the chat's learner writes the next question.
        composer = new QLineEdit(card.get());
        composer->setObjectName(QStringLiteral("chat.composer"));
        // Placed by hand near the bottom of the 600 high card, outside whatever layout the card
        // has.
        composer->setGeometry(0, 560, 420, 30);
        card->resize(420, 600);
        card->show();
        return *card;
    }
    // Finds a control by object name, passing over hidden ones, so a control that exists but is
    // not shown counts as absent. Tests compare the result with nullptr to say that a part must
    // not be there. Visibility is judged relative to the card, so it does not depend on the card's
    // own window being visible.
    template <class T = QAbstractButton>
    T* named(const QString& name) const
    {
        for (T* w : card->findChildren<T*>(name))
            if (w->isVisibleTo(card.get()))
                return w;
        return nullptr;
    }

    // Made by a member initialiser, so it exists by the time the constructor body hands it over.
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::unique_ptr<FileSearchConfirmCard> card;
    // A guarded pointer, because the card owns the composer and deletes it.
    QPointer<QLineEdit> composer;
    QList<ChatFileChoicePick> picks;
    QList<bool> dontAsks;
    // The completion of the latest answer. An exception pointer means the answer was refused, null
    // that it was taken. It is not cleared by show().
    std::function<void(std::exception_ptr)> done;
};

TEST_F(FileCardScreen, WithoutOptionsOnlyAnswerWithoutFiles)
{
    show(choice({}));
    EXPECT_FALSE(named("chat.fileChoice.confirm")->isEnabled());
    EXPECT_EQ(named("chat.fileChoice.confirm")->text(), "Search these");
    EXPECT_TRUE(named("chat.fileChoice.withoutFiles")->isEnabled());
    EXPECT_EQ(named("chat.fileChoice.allFiles"), nullptr);
    // The heading is spoken once on arrival, and nothing else is.
    EXPECT_EQ(announcer->announcements, QStringList{"None of your files are ready to search yet."});
}

TEST_F(FileCardScreen, ProcessingFilesCannotBeTickedAndTheCapHolds)
{
    // Two of the five files come preselected, but b is still processing, so its tick does not
    // count and only a is picked. The limit comes in as the floating point number 2.0 and must
    // still read as the whole number 2.
    show(choice({option("a", "A", true), option("b", "B", true, "processing"), option("c", "C"), option("d", "D", false, "stale"),
                 option("e", "E")},
                {{"max", AnyCodable::number(2.0)}}));
    EXPECT_EQ(card->cap(), 2);
    EXPECT_FALSE(named("chat.fileChoice.row.b")->isEnabled());
    EXPECT_EQ(card->pickedFiles(), (QList<ChatFileRef>{{"s1", "a"}}));
    // A stale file can be ticked, unlike a processing one. This makes a and d, which fills the cap
    // of two.
    named("chat.fileChoice.row.d")->click();
    EXPECT_EQ(card->confirmTitle(), "Search 2 files");
    // A tick beyond the cap is refused: the note appears and the two picks stay as they were.
    named("chat.fileChoice.row.e")->click();
    EXPECT_EQ(card->note(), "Up to 3 files. Remove one to add another.");
    EXPECT_EQ(card->pickedFiles().size(), 2);
    named("chat.fileChoice.row.e")->click();
    // The same note again is not spoken again.
    EXPECT_EQ(announcer->announcements.count("Up to 3 files. Remove one to add another."), 1);
    // Taking d off goes back below the cap, so the note goes. The ticks are again the preselected
    // a alone, and the button returns to its uncounted title.
    named("chat.fileChoice.row.d")->click();
    EXPECT_EQ(card->note(), std::nullopt);
    EXPECT_EQ(card->confirmTitle(), "Search these");
    // With a gone as well there is nothing to search, so the note asks for a file and the confirm
    // button is disabled.
    named("chat.fileChoice.row.a")->click();
    EXPECT_EQ(card->note(), "Pick at least one file.");
    EXPECT_FALSE(named("chat.fileChoice.confirm")->isEnabled());
    EXPECT_EQ(card->confirmTitle(), "Search 0 files");
}

TEST_F(FileCardScreen, AnAnswerIsSentOnceAndAFailureKeepsTheTicks)
{
    show(choice({option("a", "A", true), option("b", "B")}));
    named("chat.fileChoice.row.b")->click();
    named("chat.fileChoice.dontAsk")->click();
    // The first of these two clicks starts the answer. The second arrives while it is pending and
    // must be dropped, so one pick and one "don't ask" value are recorded.
    named("chat.fileChoice.withoutFiles")->click();
    named("chat.fileChoice.allFiles")->click();
    // A hard stop, as the next line reads the first element.
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0], ChatFileChoicePick::withoutFiles());
    EXPECT_EQ(dontAsks, QList<bool>{true});
    EXPECT_EQ(card->confirmTitle(), "Searching 2 files…");
    EXPECT_FALSE(named("chat.fileChoice.row.a")->isEnabled());
    // The refusal ends the pending state: the message is shown, both ticks survive, and the card
    // can be answered again.
    done(std::make_exception_ptr(SorvelError::validation("That didn't go through. Try again.")));
    EXPECT_EQ(card->localError(), "That didn't go through. Try again.");
    EXPECT_EQ(card->pickedFiles().size(), 2);
    named("chat.fileChoice.confirm")->click();
    ASSERT_EQ(picks.size(), 2);
    // The second answer carries the files ticked before the failure, in the order they were
    // offered.
    EXPECT_EQ(picks[1], ChatFileChoicePick::files({{"s1", "a"}, {"s1", "b"}}));
}

TEST_F(FileCardScreen, FormsByState)
{
    auto confirmed = choice({option("a", "A")}, {{"state", text("confirmed")}, {"searched", searched("x.pdf")}});
    // A confirmed choice is drawn as a receipt only when it says what was searched. The same state
    // without a searched list draws nothing.
    EXPECT_EQ(show(confirmed).form(), FileSearchConfirmCard::Form::receipt);
    EXPECT_EQ(named<ThemedText>("chat.fileChoice.receipt")->text(), "Searched: x.pdf");
    EXPECT_EQ(show(choice({option("a", "A")}, {{"state", text("confirmed")}})).form(), FileSearchConfirmCard::Form::nothing);
    EXPECT_EQ(show(choice({option("a", "A")}, {{"state", text("superseded")}})).form(), FileSearchConfirmCard::Form::superseded);
    // In the change sheet the whole card, without the box.
    EXPECT_EQ(show(confirmed, true).form(), FileSearchConfirmCard::Form::open);
    EXPECT_EQ(named("chat.fileChoice.dontAsk"), nullptr);
    // The switch offer is an open card too, and it also comes without the "don't ask" box.
    EXPECT_EQ(show(choice({option("a", "A")}, {{"offerKind", text("switch")}})).form(), FileSearchConfirmCard::Form::open);
    EXPECT_EQ(named("chat.fileChoice.dontAsk"), nullptr);
}

// The files are kept by id: a new payload leaves the file the keyboard is on as it is, with its tick
// and ring, and a file taken off hands the keyboard to the one now in its place, else the one before.
TEST_F(FileCardScreen, ANewPayloadKeepsTheKeyboardOnItsFileOrHandsItOn)
{
    // Only a starts ticked. The space key below ticks b, so both are picked when the payloads
    // start to change.
    show(choice({option("a", "A", true), option("b", "B"), option("c", "C")}));
    card->activateWindow();
    // Qt reports no focus widget while the application has no active window, so without this wait
    // the focus checks would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    // Names the focused control for failure messages, and copes with there being none.
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing");
    };
    KeyboardConventions::giveKeyboardWithRing(named("chat.fileChoice.row.b"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    const struct {
        const char* what;
        ChatUiFileChoice choice;
        const char* expected;
        // Whether the focused widget must be the very same object as before, not just one with the
        // same name.
        bool same;
    } steps[] = {
        {"a file offered before it", choice({option("z", "Z"), option("a", "A", true), option("b", "B"), option("c", "C")}),
         "chat.fileChoice.row.b", true},
        {"its file taken off", choice({option("z", "Z"), option("a", "A", true), option("c", "C")}), "chat.fileChoice.row.c", false},
        {"the last file taken off", choice({option("z", "Z"), option("a", "A", true)}), "chat.fileChoice.row.a", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        QWidget* before = QApplication::focusWidget();
        card->setChoice(step.choice);
        QAbstractButton* after = named(QString::fromLatin1(step.expected));
        ASSERT_NE(after, nullptr);
        // Checked right after setChoice() with no events processed in between, so the handover has
        // to happen within the call.
        EXPECT_EQ(QApplication::focusWidget(), after) << "the keyboard is on " << focusName();
        EXPECT_EQ(after == before, step.same);
        EXPECT_TRUE(KeyboardConventions::hasRing(after));
    }
    EXPECT_TRUE(named("chat.fileChoice.row.a")->isChecked());
    // b was ticked by key and then removed, which leaves a as the single pick.
    EXPECT_EQ(card->pickedFiles().size(), 1) << "the tick of the file that went goes with it";
}

// While an answer is sent its buttons are off and the card itself holds the keyboard.
bool cardHoldsTheKeyboard()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->objectName() == QLatin1String("chat.fileChoice");
}

// What the learner does on the card, or a new payload, sets its values where they stand: the control
// the keyboard is on keeps it and its ring, and an answer taken hands it on to where the next
// question is written, not to the receipt in the card's place, a line of text.
TEST_F(FileCardScreen, TheKeyboardStaysOnTheControlItIsOnAndGoesOnToTheComposerOnceAnswered)
{
    using namespace std::chrono_literals;
    // Each case starts from a fresh card with this offer: one ticked file, one still at 10 percent
    // and one unticked.
    const ChatUiFileChoice offered = choice({option("a", "A", true), option("b", "B", false, "processing", 10), option("c", "C")});
    const struct {
        const char* name;
        const char* control;
        // Given the card and the answer's pending reply.
        std::function<void(FileSearchConfirmCard&, std::function<void(std::exception_ptr)>&)> act;
        // Where the keyboard is after, when not on the control.
        const char* after;
    } cases[] = {
        {"a file ticked", "chat.fileChoice.row.c", [](FileSearchConfirmCard&, auto&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
        {"Don't ask again ticked", "chat.fileChoice.dontAsk",
         [](FileSearchConfirmCard&, auto&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
        {"the reading goes on", "chat.fileChoice.row.a",
         [](FileSearchConfirmCard& card, auto&) {
             card.setChoice(choice({option("a", "A", true), option("b", "B", false, "processing", 60), option("c", "C")}));
         }},
        {"an answer refused at once", "chat.fileChoice.confirm",
         [](FileSearchConfirmCard&, auto& done) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             ASSERT_TRUE(done);
             done(std::make_exception_ptr(SorvelError::validation("That didn't go through. Try again.")));
         }},
        {"an answer refused later", "chat.fileChoice.confirm",
         [](FileSearchConfirmCard&, auto& done) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             ASSERT_TRUE(done);
             ASSERT_TRUE(processEventsUntil([] { return cardHoldsTheKeyboard(); }, 30s));
             done(std::make_exception_ptr(SorvelError::validation("That didn't go through. Try again.")));
         }},
        {"an answer taken, then its card", "chat.fileChoice.confirm",
         [](FileSearchConfirmCard& card, auto& done) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             ASSERT_TRUE(done);
             ASSERT_TRUE(processEventsUntil([] { return cardHoldsTheKeyboard(); }, 30s));
             done(nullptr);
             card.setChoice(choice({option("a", "A", true)}, {{"state", text("confirmed")}, {"searched", searched("A")}}));
         },
         "chat.composer"},
        {"the answered card, then the answer", "chat.fileChoice.confirm",
         [](FileSearchConfirmCard& card, auto& done) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             ASSERT_TRUE(done);
             ASSERT_TRUE(processEventsUntil([] { return cardHoldsTheKeyboard(); }, 30s));
             card.setChoice(choice({option("a", "A", true)}, {{"state", text("confirmed")}, {"searched", searched("A")}}));
             done(nullptr);
         },
         "chat.composer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the reply left by the case before, so that a set function proves this card's
        // confirm button was pressed.
        done = nullptr;
        show(offered);
        card->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
        // A guarded pointer turns null if the card deletes the control, which is how a control
        // that was rebuilt is told from one that was kept.
        const QPointer<QWidget> control = named<QWidget>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        ASSERT_EQ(QApplication::focusWidget(), control.data());
        // Counts the widgets under the card, hidden ones included. The focus ring is left out, as
        // it may come and go with the focus. An equal count before and after shows that the card
        // changed its parts in place without adding or dropping any.
        const auto widgets = [this] {
            const QList<QWidget*> all = card->findChildren<QWidget*>();
            return std::count_if(all.cbegin(), all.cend(),
                                 [](const QWidget* widget) { return widget->objectName() != QLatin1String("sorvel.focusRing"); });
        };
        const auto before = widgets();

        c.act(*card, done);
        // The keyboard is handed back on the next turn once a control is on again.
        QWidget* expected = c.after ? named<QWidget>(QString::fromLatin1(c.after)) : control.data();
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == expected; }, 30s))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // Widgets given to deleteLater() still exist until this event is handled. Without the
        // flush a replaced control would pass for a kept one, and the count would include it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(control, nullptr) << "the control was made again";
        EXPECT_TRUE(KeyboardConventions::hasRing(expected));
        EXPECT_EQ(widgets(), before);
    }
}

// Builds the raw payload with the proposal's own fields nested inside. The top fields are for what
// sits beside the proposal, such as superseded or a receipt.
AnyCodable::Object assessment(AnyCodable::Object proposal, AnyCodable::Object top = {})
{
    top.insert("kind", text("assessment_proposal"));
    top.insert("proposal", AnyCodable::object(std::move(proposal)));
    return top;
}

struct AssessmentCase {
    std::string name;
    AnyCodable::Object raw;
    QString title;
    // Names of the visible parts, besides the title.
    QStringList parts;
    // Stays false for cases without a confirm button too, since a hidden one is checked as well.
    bool confirmEnabled = false;
};

class AssessmentStates : public ::testing::TestWithParam<AssessmentCase> {};

TEST_P(AssessmentStates, DrawTheirParts)
{
    AssessmentProposalCard card({.proposal = {GetParam().raw}, .onConfirm = [](auto) {}, .onPickPathway = [](auto, auto) {},
                                 .onOpenQuizzes = [] {}});
    card.show();
    EXPECT_EQ(card.findChild<ThemedText*>("chat.assessment.title")->text(), GetParam().title);
    QStringList parts;
    // Collects the visible named parts once each and sorts them, so neither order nor repetition
    // matters. A part that appears without being listed fails the case just as a missing one does.
    for (QWidget* w : card.findChildren<QWidget*>())
        if (w->isVisibleTo(&card) && w->objectName().startsWith("chat.assessment.") && w->objectName() != "chat.assessment.title" &&
            !parts.contains(w->objectName()))
            parts << w->objectName();
    parts.sort();
    QStringList expected = GetParam().parts;
    expected.sort();
    EXPECT_EQ(parts, expected);
    // This lookup also finds a hidden button, so a confirm button that exists but is not shown
    // must be disabled.
    if (auto* confirm = card.findChild<QAbstractButton*>("chat.assessment.confirm"))
        EXPECT_EQ(confirm->isEnabled(), GetParam().confirmEnabled);
}

// A receipt marked as a repeat of an earlier request. The Committed case expects it to show as
// queued all the same.
const auto committed = AnyCodable::object({{"status", text("committed")}, {"idempotentDuplicate", AnyCodable::boolean(true)}});

// The title follows the status and is not changed by a receipt or by being superseded. Confirm is
// enabled only for the plain preview: a null generation, a refused receipt or a committed one
// keeps the button visible but off. Superseded counts only as a real boolean, so the text "true"
// leaves the card with no part besides its title.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssessmentStates,
    ::testing::Values(
        AssessmentCase{"NoProposal", {{"kind", text("assessment_proposal")}}, "Ready to generate", {"chat.assessment.refused"}},
        AssessmentCase{"NeedsInput",
                       assessment({{"status", text("needs_input")},
                                   {"pathwayOptions", AnyCodable::array({AnyCodable::object({{"pathwayId", text("p1")}, {"name", text("Clinical")}})})}}),
                       "Pick a pathway", {"chat.assessment.pathway.p1"}},
        AssessmentCase{"NeedsInputSuperseded", assessment({{"status", text("needs_input")}}, {{"superseded", AnyCodable::boolean(true)}}),
                       "Pick a pathway", {"chat.assessment.superseded"}},
        AssessmentCase{"SupersededAsTextDoesNotCount", assessment({{"status", text("needs_input")}}, {{"superseded", text("true")}}),
                       "Pick a pathway", {}},
        AssessmentCase{"Preview", assessment({{"status", text("preview")}}), "Ready to generate", {"chat.assessment.confirm"}, true},
        AssessmentCase{"ResolvesToNothing", assessment({{"status", text("preview")}, {"generation", AnyCodable()}}),
                       "Ready to generate", {"chat.assessment.confirm"}, false},
        AssessmentCase{"Refused", assessment({{"status", text("preview")}}, {{"receipt", AnyCodable::object({{"status", text("refused")}})}}),
                       "Ready to generate", {"chat.assessment.confirm", "chat.assessment.receiptRefused"}, false},
        AssessmentCase{"Committed", assessment({{"status", text("preview")}}, {{"receipt", committed}}), "Ready to generate",
                       {"chat.assessment.confirm", "chat.assessment.queued", "chat.assessment.openQuizzes"}, false}),
    sorvel::testing::CaseName());

TEST(AssessmentCard, SevenItemsShowSixAndACount)
{
    AnyCodable::Array items;
    // Seven is one more than the card lists, so six items show and the rest is summed up as "+1
    // more".
    for (int i = 0; i < 7; ++i)
        items.append(AnyCodable::object({{"statement", AnyCodable::string(QString("Item %1").arg(i))}}));
    AssessmentProposalCard card({.proposal = {assessment({{"status", text("preview")}, {"items", AnyCodable::array(items)}})},
                                 .onConfirm = [](auto) {}, .onPickPathway = [](auto, auto) {}});
    EXPECT_EQ(card.findChildren<ThemedText*>("chat.assessment.item").size(), 6);
    EXPECT_EQ(card.findChild<ThemedText*>("chat.assessment.more")->text(), "+1 more");
}

TEST(AssessmentCard, OneDecisionAtATime)
{
    AssessmentProposalCard::Done pending;
    int confirms = 0;
    // Keeps the completion without calling it, so the card stays busy until the test replies.
    AssessmentProposalCard card({.proposal = {assessment({{"status", text("preview")}})},
                                 .onConfirm = [&](AssessmentProposalCard::Done done) { ++confirms; pending = std::move(done); },
                                 .onPickPathway = [](auto, auto) {}});
    card.show();
    card.findChild<QAbstractButton*>("chat.assessment.confirm")->click();
    EXPECT_TRUE(card.isBusy());
    EXPECT_EQ(card.findChild<SorvelButton*>("chat.assessment.confirm")->accessibleName(), "Confirming…");
    // A second press while busy must not reach the callback, so the count stays at one.
    card.findChild<QAbstractButton*>("chat.assessment.confirm")->click();
    EXPECT_EQ(confirms, 1);
    // A refusal ends the busy state and leaves its message on the card.
    pending(std::make_exception_ptr(SorvelError::validation("This proposal is missing its preview. Ask the chat again.")));
    EXPECT_FALSE(card.isBusy());
    EXPECT_EQ(card.localError(), "This proposal is missing its preview. Ask the chat again.");
}

// A new payload sets the card's parts in place: the control the keyboard is on stays, with its ring;
// a pathway that goes hands the keyboard to the one in its place, else the one before; a pathway
// sent and refused takes the keyboard back.
TEST(AssessmentCard, TheKeyboardStaysOnItsControlAcrossNewPayloads)
{
    using namespace std::chrono_literals;
    // Builds a proposal that offers the given pathways. The id also ends the button's object name,
    // so p2 is found as chat.assessment.pathway.p2.
    const auto pathways = [](QStringList ids) {
        AnyCodable::Array options;
        for (const QString& id : ids)
            options.append(AnyCodable::object({{"pathwayId", AnyCodable::string(id)}, {"name", AnyCodable::string(id.toUpper())}}));
        return ChatUiAssessmentProposal{assessment({{"status", text("needs_input")}, {"pathwayOptions", AnyCodable::array(options)}})};
    };
    const auto preview = [](const char* summary) {
        return ChatUiAssessmentProposal{assessment({{"status", text("preview")}, {"summary", text(summary)}})};
    };
    // Declared before the card because the card's callback refers to it, so it outlives the card.
    AssessmentProposalCard::Done pending;
    AssessmentProposalCard card({.proposal = preview("Ten questions"), .onConfirm = [](auto) {},
                                 .onPickPathway = [&](const QString&, AssessmentProposalCard::Done done) { pending = std::move(done); }});
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    // Finds a visible widget by name, or null, so a pathway button that is merely hidden does not
    // count.
    const auto shown = [&card](const QString& name) -> QWidget* {
        for (QWidget* widget : card.findChildren<QWidget*>(name))
            if (widget->isVisibleTo(&card))
                return widget;
        return nullptr;
    };
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing");
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        QString on;       // the control the keyboard is put on first ("" leaves it where it is)
        QString expected; // where it is after the step
        bool same;        // the control it was on, kept
    };
    // One card goes through the steps in order, each starting from what the last one left. The
    // keyboard is put on p2, the second pathway. When p2 goes, p3 is second and takes over. When
    // p3 goes nothing is second any more, so p1 gets it.
    const QList<Step> steps{
        {"a new summary", [&] { card.setProposal(preview("Twelve questions")); }, "chat.assessment.confirm", "chat.assessment.confirm",
         true},
        {"the pathways come", [&] { card.setProposal(pathways({"p1", "p2", "p3"})); }, "", "", false},
        {"a pathway is picked and refused", [&] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             ASSERT_TRUE(pending);
             // The stored reply is emptied before it is called, so it cannot be used twice.
             std::exchange(pending, nullptr)(std::make_exception_ptr(SorvelError::validation("No pathway now.")));
         }, "chat.assessment.pathway.p2", "chat.assessment.pathway.p2", true},
        {"the middle pathway goes", [&] { card.setProposal(pathways({"p1", "p3"})); }, "", "chat.assessment.pathway.p3", false},
        {"the last pathway goes", [&] { card.setProposal(pathways({"p1"})); }, "", "chat.assessment.pathway.p1", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.on.isEmpty()) {
            ASSERT_NE(shown(step.on), nullptr);
            KeyboardConventions::giveKeyboardWithRing(shown(step.on));
        }
        QWidget* before = QApplication::focusWidget();
        step.act();
        // The step that swaps the preview for pathways only sets the scene, so it has no focus
        // check.
        if (step.expected.isEmpty())
            continue;
        QWidget* after = shown(step.expected);
        ASSERT_NE(after, nullptr);
        // The handover may take a turn of the event loop, so this waits for it instead of checking
        // at once.
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == after; }, 30s)) << "the keyboard is on " << focusName();
        EXPECT_EQ(after == before, step.same);
        EXPECT_TRUE(KeyboardConventions::hasRing(after));
    }
}

TEST(SurfaceChips, OnePerKnownHintInOrder)
{
    using C = ChatSurfaceHint::Case;
    // Review is given twice and keeps a single chip at its first place, and the unknown hint
    // "games" gets none, so six hints make four chips.
    const auto chips = ChatSurfaceHintChips::chips(QList<ChatSurfaceHint>{
        ChatSurfaceHint::of(C::review), ChatSurfaceHint::of(C::documents), ChatSurfaceHint::of(C::review),
        ChatSurfaceHint::unknown("games"), ChatSurfaceHint::of(C::plan), ChatSurfaceHint::of(C::mastery)});
    QStringList labels;
    QList<SubjectTab> tabs;
    for (const auto& chip : chips) {
        labels << chip.label + u'/' + chip.identifier;
        tabs << chip.tab;
    }
    EXPECT_EQ(labels, (QStringList{"Open Review/chat.surface.review", "Open Documents/chat.surface.documents",
                                   "Open Plan/chat.surface.plan", "Open Mastery/chat.surface.mastery"}));
    // Plan and mastery are separate chips that lead to the same home tab.
    EXPECT_EQ(tabs, (QList<SubjectTab>{SubjectTab::flashcards, SubjectTab::documents, SubjectTab::home, SubjectTab::home}));
    EXPECT_TRUE(ChatSurfaceHintChips::chips(std::nullopt).isEmpty());
}

TEST(ContextRequests, EachRequestIsItsOwn)
{
    SeededRandom random(1);
    const QList<ChatAttachment> pdf{ChatAttachment{ChatAttachment::Pdf{"h", "A.pdf"}}};
    // Both requests get the same file, the same draft and the same generator, yet must differ, so
    // identical input asked twice counts as two requests. The fixed seed keeps the run repeatable.
    const auto first = ChatContextRequest::make(pdf, QStringLiteral("Explain"), random);
    const auto second = ChatContextRequest::make(pdf, QStringLiteral("Explain"), random);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, first);
    // A copy hashes like its source, as a hashed container needs for equal values.
    EXPECT_EQ(qHash(first), qHash(ChatContextRequest(first)));
    auto noDraft = first;
    // Removing the draft must change the hash, which shows that the draft takes part in it.
    noDraft.draft.reset();
    EXPECT_NE(qHash(first), qHash(noDraft));
}

} // namespace
