// The card editor: its model over mocked repositories (load, editing, validation, save and its
// failures, the hidden KC tags) and its screen driven by keys and mouse.
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailViewModel.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "CardWebEngineTesting.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"
#include "support/QtPrinters.h"
#include "support/Mocks/FlashcardMediaRepositoryMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QUuid>
#include <future>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::InvokeWithoutArgs;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::ReturnArg;

namespace {

// The inputs hold a callback that captures this object, so an Editor must stay in place and
// outlive the models and views made from it. The tests declare it first for that reason: locals
// are destroyed in reverse order.
struct Editor {
    std::shared_ptr<NiceMock<FlashcardsRepositoryMock>> cards = std::make_shared<NiceMock<FlashcardsRepositoryMock>>();
    std::shared_ptr<NiceMock<FlashcardMediaRepositoryMock>> media =
        std::make_shared<NiceMock<FlashcardMediaRepositoryMock>>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Filled by the callback in inputs(), one entry for each card reported as saved, so an empty
    // list shows that no save was announced.
    QList<Flashcard> saved;

    // Hands back the HTML it was given, so a loaded card shows its own text. Without this the mock
    // would return an empty string, and loading a card with content would end in the error for
    // blank content.
    Editor() { ON_CALL(*media, hydrateHTML(_, _)).WillByDefault(ReturnArg<1>()); }

    // No card means a new one. The set is always "set-1", so a test that works on another set has
    // to replace it in the result.
    FlashcardDetailInputs inputs(std::optional<Flashcard> card)
    {
        return {{.flashcardsRepository = cards, .studyActivityRepository = nullptr, .mediaRepository = media},
                "set-1",
                std::move(card),
                [this](const Flashcard& card) { saved.append(card); }};
    }
    // The clock is shared with the test, which can then compare times exactly. The random source
    // is made anew from the same seed on each call, so every model starts on the same sequence.
    FlashcardDetailEnvironment environment() { return {clock, std::make_shared<SeededRandom>(7)}; }
    std::unique_ptr<FlashcardDetailViewModel> model(std::optional<Flashcard> card = std::nullopt)
    {
        return std::make_unique<FlashcardDetailViewModel>(inputs(std::move(card)), environment());
    }
};

// The bold question shows whether a text came from the HTML or from the plain draft, which has no
// markup. No tags argument leaves the card without meta at all, which differs from an empty list:
// that gives it meta with no tags. There is no stored document either.
Flashcard plainCard(std::optional<QList<QString>> tags = std::nullopt)
{
    Flashcard card;
    card.id = "card-1";
    card.setId = "set-1";
    card.questionHTML = "<p>What is <b>ATP</b>?</p>";
    card.answerHTML = "<p>Energy &amp; more</p>";
    if (tags) {
        CardMeta meta;
        meta.id = "card-1";
        meta.tags = *tags;
        card.meta = meta;
    }
    return card;
}

// An upper limit only: a wait ends as soon as its condition holds, so a fast machine never spends
// this time.
constexpr std::chrono::seconds settleCap{30};

// Loading reports back through the event loop, so events are pumped until the callback comes.
// False means it did not come in time.
bool loadDone(FlashcardDetailViewModel& model)
{
    bool done = false;
    model.load([&] { done = true; });
    return processEventsUntil([&] { return done; });
}

// True means the save ended, not that it succeeded: the callback also comes after a failed or
// refused save, so callers must check the model for the outcome.
bool saveDone(FlashcardDetailViewModel& model)
{
    bool done = false;
    model.save([&] { done = true; });
    return processEventsUntil([&] { return done; });
}

// The shown child of `root` named `name`, once it shows; the cap is only against a hang.
template <class T>
T* waitForWidget(QWidget* root, const char* name)
{
    T* found = nullptr;
    processEventsUntil(
        [&] {
            // One that went may wait for its deletion under the same name.
            const QList<T*> named = root->findChildren<T*>(QString::fromLatin1(name));
            const auto shown = std::find_if(named.cbegin(), named.cend(), [](const T* widget) { return widget->isVisible(); });
            // Set afresh at each poll, and left null when nothing was showing by the end of the
            // wait, so callers assert on the result before using it.
            found = shown != named.cend() ? *shown : nullptr;
            return found != nullptr;
        },
        settleCap);
    return found;
}

} // namespace

TEST(FlashcardDetailViewModel, ANewCardStartsEditingAndABlankQuestionIsNeverSent)
{
    Editor editor;
    // Set before the model exists, so a save sent at any point in the test fails it.
    EXPECT_CALL(*editor.cards, saveCard).Times(0);
    auto model = editor.model();
    EXPECT_TRUE(model->isNew());
    EXPECT_TRUE(model->isEditing());
    // A new card has its id before anything is saved. Text that is no UUID parses to a null one,
    // so this checks the form, and the next line checks that it is in lower case.
    EXPECT_FALSE(QUuid::fromString(model->card().id).isNull());
    EXPECT_EQ(model->card().id, model->card().id.toLower());
    EXPECT_EQ(model->card().setId, "set-1");
    // Joined, the four drafts are empty only if each of them is.
    EXPECT_EQ(model->draftQuestion() + model->draftAnswer() + model->draftExtras() + model->draftTagsText(), "");

    model->setDraftQuestion(" \n\t\n ");
    // No callback and no event loop here: a blank question is refused before save returns, so the
    // message can be read on the next line.
    model->save();
    EXPECT_EQ(model->errorMessage(), QString("Add a question before you save this card."));
    EXPECT_TRUE(model->isEditing());
    EXPECT_FALSE(model->isSaving());
    // Typed now, the question is no longer said to be missing.
    model->setDraftQuestion(QStringLiteral("What is ATP?"));
    EXPECT_FALSE(model->errorMessage());
}

TEST(FlashcardDetailViewModel, ASaveStoresTheDraftsAsTypedAndKeepsHiddenTags)
{
    Editor editor;
    // One hidden tag and one plain tag, so the test can follow each through the draft and back
    // into the saved list.
    auto model = editor.model(plainCard(QList<QString>{"KC::1.2", "bio"}));
    model->beginEditing();
    EXPECT_EQ(model->draftQuestion(), "What is ATP?");
    EXPECT_EQ(model->draftAnswer(), "Energy & more");
    EXPECT_EQ(model->draftTagsText(), "bio") << "KC tags are never shown";

    // The line breaks at both ends are deliberate. The text is stored as typed, so it has three
    // lines, "", "Why?" and "", and each becomes a paragraph in the HTML expected below.
    model->setDraftQuestion("\nWhy?\n");
    model->setDraftExtras("");
    // Three rules meet here: "bio" was taken out of the field and goes, a typed "KC::9" is not
    // accepted, and the stored "KC::1.2" is put back after the typed tags. The result is chem,
    // KC::1.2.
    model->setDraftTagsText("chem, KC::9");
    // The card has no stored document, so all three sides are built from the drafts, including the
    // answer nobody touched. The mock compares this string exactly.
    const QString document =
        *FlashcardPlainText::documentJSON("\nWhy?\n", "Energy & more", "");
    EXPECT_CALL(*editor.cards, saveCard(QString("set-1"), QString("card-1"), document, QList<QString>{"chem", "KC::1.2"}))
        .WillOnce(Return(FlashcardSaveResult{true, false, {"Trimmed a tag"}}));
    ASSERT_TRUE(saveDone(*model));

    EXPECT_FALSE(model->isEditing());
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(model->questionHTML(), "<p><br></p><p>Why?</p><p><br></p>");
    // Empty text still counts as one empty line, hence one empty paragraph rather than an empty
    // string.
    EXPECT_EQ(model->extrasHTML(), "<p><br></p>");
    EXPECT_EQ(model->lastSaveWarnings(), QList<QString>{"Trimmed a tag"});
    // Exact equality works because the manual clock stands still unless a test moves it.
    EXPECT_EQ(model->lastSavedAt(), editor.clock->now());
    EXPECT_EQ(model->card().docJSON, document);
    ASSERT_EQ(editor.saved.size(), 1);
    // The callback must get the card as it stands after the save, with the new document and tags,
    // not the one the editor was opened with.
    EXPECT_EQ(editor.saved[0], model->card());
    EXPECT_EQ(model->card().meta->tags, (QList<QString>{"chem", "KC::1.2"}));

    // A card without meta gains one holding only its id and tags.
    Editor bare;
    auto fresh = bare.model(plainCard());
    fresh->beginEditing();
    // Split at the commas this gives "a", " b", "\n a ", "" and "c". Trimmed, with the empty piece
    // and the second "a" dropped, it leaves a, b, c.
    fresh->setDraftTagsText("a, b,\n a ,,c");
    EXPECT_CALL(*bare.cards, saveCard(_, _, _, QList<QString>{"a", "b", "c"})).WillOnce(Return(FlashcardSaveResult{true, true, {}}));
    ASSERT_TRUE(saveDone(*fresh));
    // The whole meta is compared, so a field filled in by the save beyond these two would fail the
    // test.
    CardMeta expected;
    expected.id = "card-1";
    expected.tags = QList<QString>{"a", "b", "c"};
    EXPECT_EQ(fresh->card().meta, expected);
}

TEST(FlashcardDetailViewModel, ASaveChangesOnlyTheSidesTheLearnerEdited)
{
    // A card stored with a heading on its question, which its plain-text draft cannot hold.
    const QString stored = QStringLiteral(
        R"({"content":[{"attrs":{"sectionType":"front"},"content":[{"attrs":{"level":2},"content":[{"text":"Cells","type":"text"}],"type":"heading"}],"type":"section"},)"
        R"({"attrs":{"sectionType":"back"},"content":[{"content":[{"text":"Units of life","type":"text"}],"type":"paragraph"}],"type":"section"},)"
        R"({"attrs":{"sectionType":"extras"},"content":[],"type":"section"}],"type":"doc"})");
    // The HTML sides match the stored document, so a change in either after the save comes from
    // the save and not from the setup.
    Flashcard headed = plainCard();
    headed.docJSON = stored;
    headed.questionHTML = "<h2>Cells</h2>";
    headed.answerHTML = "<p>Units of life</p>";
    // Comparing section by section shows which side was rewritten, where a comparison of whole
    // documents would only say that something differs.
    const auto section = [](const QString& document, const QString& type) {
        return FlashcardPlainText::storedSection(document, type);
    };
    struct Case {
        const char* name;
        Flashcard card;
        QString answer; // the answer typed, or empty to leave it
        QString questionHTML;
        QString answerHTML;
    };
    const Case cases[] = {
        {"tags alone, a stored document", headed, {}, "<h2>Cells</h2>", "<p>Units of life</p>"},
        {"the answer edited, a stored document", headed, "Units of all life", "<h2>Cells</h2>", "<p>Units of all life</p>"},
        {"tags alone, no document", plainCard(), {}, "<p>What is <b>ATP</b>?</p>", "<p>Energy &amp; more</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        auto model = editor.model(c.card);
        model->beginEditing();
        // Every case changes the tags, so each save has something to store even when no side was
        // edited.
        model->setDraftTagsText("cells");
        if (!c.answer.isEmpty())
            model->setDraftAnswer(c.answer);
        QString sent;
        // The document is only recorded here, and the checks wait until saveDone has returned and
        // the call is over.
        EXPECT_CALL(*editor.cards, saveCard).WillOnce([&](auto&&, auto&&, const QString& document, auto&&) {
            sent = document;
            return FlashcardSaveResult{true, false, {}};
        });
        ASSERT_TRUE(saveDone(*model));
        // With a stored document, an untouched side must go back exactly as stored and only an
        // edited one is built from its draft. Without one there is nothing to keep, so all sides
        // come from the drafts.
        if (c.card.docJSON) {
            EXPECT_EQ(section(sent, "front"), section(stored, "front")) << "the question went as stored";
            EXPECT_EQ(section(sent, "extras"), section(stored, "extras"));
            if (c.answer.isEmpty())
                EXPECT_EQ(section(sent, "back"), section(stored, "back"));
            else
                EXPECT_EQ(section(sent, "back"), FlashcardPlainText::sectionNode("back", c.answer));
        } else {
            // The bold of the question is absent from the document sent, while the HTML checked
            // below still has it, because that side was not edited.
            EXPECT_EQ(sent, FlashcardPlainText::documentJSON("What is ATP?", "Energy & more", ""));
        }
        // The card's own HTML and the text on display are held separately by the model, so both
        // are checked.
        EXPECT_EQ(model->card().questionHTML, c.questionHTML);
        EXPECT_EQ(model->card().answerHTML, c.answerHTML);
        EXPECT_EQ(model->questionHTML(), c.questionHTML);
        EXPECT_EQ(model->answerHTML(), c.answerHTML);
    }
}

TEST(FlashcardDetailViewModel, TheDemoKeepsASampleCardsHeadingWhenOnlyItsTagsOrAnswerChange)
{
    const auto clock = std::make_shared<ManualClock>();
    // A working repository instead of a mock: it keeps what is saved, so each step below starts
    // from the result of the one before.
    const auto demo = std::make_shared<DemoFlashcardsRepository>(DemoLaunchArguments{}, clock);
    // Fetches again on each call, so the checks see what the repository holds and not a copy from
    // before the save. A missing card comes back as an empty one, which the first assertion
    // catches.
    const auto stored = [&] {
        const QList<Flashcard> cards = demo->fetchFlashcards("bio");
        const auto card = std::find_if(cards.cbegin(), cards.cend(), [](const Flashcard& c) { return c.id == "bio-c1"; });
        return card != cards.cend() ? *card : Flashcard{};
    };
    const QString heading = QStringLiteral("<h2>What is a cell?</h2><p>The basic unit of life.</p>");
    ASSERT_EQ(stored().questionHTML, heading);
    // Each edit gets a fresh model from the stored card, as if the editor were closed and opened
    // again; drafts cannot carry over from one step to the next.
    const auto saveWith = [&](const std::function<void(FlashcardDetailViewModel&)>& edit) {
        Editor editor;
        FlashcardDetailInputs inputs = editor.inputs(stored());
        // The helper's inputs name "set-1" and the mock, so both are replaced to make the save
        // reach the demo's own set.
        inputs.setId = "bio";
        inputs.dependencies.flashcardsRepository = demo;
        FlashcardDetailViewModel model(std::move(inputs), editor.environment());
        model.beginEditing();
        edit(model);
        return saveDone(model);
    };
    ASSERT_TRUE(saveWith([](FlashcardDetailViewModel& model) { model.setDraftTagsText("cells"); }));
    EXPECT_EQ(stored().questionHTML, heading) << "a change of tags rewrote the question";
    EXPECT_EQ(stored().meta->tags, QList<QString>{"cells"});
    ASSERT_TRUE(saveWith([](FlashcardDetailViewModel& model) { model.setDraftAnswer("The smallest living unit."); }));
    EXPECT_EQ(stored().questionHTML, heading) << "a change of the answer rewrote the question";
    EXPECT_EQ(stored().answerHTML, "<p>The smallest living unit.</p>");
    // Now the question itself is edited, so its heading and paragraph give way to one plain
    // paragraph. The answer saved in the step before must survive this, as the last check
    // confirms.
    ASSERT_TRUE(saveWith([](FlashcardDetailViewModel& model) { model.setDraftQuestion("What is a cell, in short?"); }));
    EXPECT_EQ(stored().questionHTML, "<p>What is a cell, in short?</p>") << "the question as edited";
    EXPECT_EQ(stored().answerHTML, "<p>The smallest living unit.</p>");
}

TEST(FlashcardDetailViewModel, AFailedOrRefusedSaveKeepsTheDrafts)
{
    const Error invalid(QStringLiteral("The flashcard document is invalid."));
    const struct {
        const char* name;
        // A function rather than a value, because one of the two failures is an exception thrown
        // from inside the repository call.
        std::function<FlashcardSaveResult()> reply;
        // For the thrown error the text comes from FeatureLog, so the test follows its wording;
        // the refusal has a fixed sentence of its own.
        QString message;
    } cases[] = {
        {"thrown", [invalid]() -> FlashcardSaveResult { throw invalid; }, FeatureLog::userMessage(invalid)},
        {"ok false", [] { return FlashcardSaveResult{false, false, {}}; }, "The card could not be saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        auto model = editor.model(plainCard());
        model->beginEditing();
        model->setDraftAnswer("changed");
        EXPECT_CALL(*editor.cards, saveCard).WillOnce(InvokeWithoutArgs(c.reply));
        // The callback has to come after a failure too, or a caller waiting on the save would wait
        // forever.
        ASSERT_TRUE(saveDone(*model));
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_TRUE(model->isEditing());
        EXPECT_FALSE(model->isSaving());
        EXPECT_EQ(model->draftAnswer(), "changed");
        // The whole card is compared, so no part of a failed draft may have reached it. Together
        // with the kept draft, this lets the learner simply try again.
        EXPECT_EQ(model->card(), plainCard());
        EXPECT_TRUE(editor.saved.isEmpty());
    }
}

TEST(FlashcardDetailViewModel, WhileASaveRunsSaveAndCancelAreIgnored)
{
    Editor editor;
    // Holds the mocked save open until the test lets it go, so the state in the middle of a save
    // can be looked at without any timing. It relies on the save running off this thread: on the
    // same thread, save would never return.
    std::promise<void> release;
    // A shared future can be copied into the mock's action, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    EXPECT_CALL(*editor.cards, saveCard).WillOnce([released](auto&&...) {
        released.wait();
        return FlashcardSaveResult{true, false, {}};
    });
    auto model = editor.model(plainCard());
    model->beginEditing();
    int ended = 0;
    model->save([&] { ++ended; });
    EXPECT_TRUE(model->isSaving());
    // Ignored outright: its callback must not come either, which is why both calls count into the
    // same variable and 1 is expected at the end.
    model->save([&] { ++ended; });
    // Were this obeyed, the form would be gone while its drafts were still on their way.
    model->cancelEditing();
    EXPECT_TRUE(model->isEditing());
    release.set_value();
    EXPECT_TRUE(processEventsUntil([&] { return !model->isSaving(); }));
    // Runs whatever is still queued, so a second callback arriving late would be counted before
    // the check.
    settleOrFail();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(model->isEditing());
}

TEST(FlashcardDetailViewModel, LoadingHydratesTheSidesAndReportsOnlyAllBlank)
{
    {
        Editor editor;
        // Three calls, one each for question, answer and extras, although this card has no extras.
        // The prefix proves that the text on display is the hydrated one; empty input stays empty,
        // so the extras show no prefix.
        EXPECT_CALL(*editor.media, hydrateHTML(QString("set-1"), _)).Times(3).WillRepeatedly([](auto, const QString& html) {
            return html.isEmpty() ? html : "signed:" + html;
        });
        auto model = editor.model(plainCard());
        ASSERT_TRUE(loadDone(*model));
        EXPECT_EQ(model->questionHTML(), "signed:<p>What is <b>ATP</b>?</p>");
        EXPECT_EQ(model->extrasHTML(), "");
        EXPECT_EQ(model->errorMessage(), std::nullopt);
        EXPECT_FALSE(model->isLoading());
    }
    {
        Editor editor;
        // The replies hold only white space although the card has content, and that combination is
        // what counts as a failed load.
        ON_CALL(*editor.media, hydrateHTML(_, _)).WillByDefault(Return(QString(" \n")));
        auto model = editor.model(plainCard());
        ASSERT_TRUE(loadDone(*model));
        EXPECT_EQ(model->errorMessage(), QString("Couldn't load this card's content."));
        EXPECT_EQ(model->questionHTML(), "") << "earlier display texts stay";

        Flashcard empty = plainCard();
        // The same blank replies, but this time the card itself has nothing: one side of spaces
        // and one missing. The error therefore depends on the card's own HTML as well as on what
        // hydration returned.
        empty.questionHTML = "  ";
        empty.answerHTML.reset();
        auto blank = editor.model(empty);
        ASSERT_TRUE(loadDone(*blank));
        EXPECT_EQ(blank->errorMessage(), std::nullopt) << "a card without content is not a failure";
    }
    {
        Editor editor;
        EXPECT_CALL(*editor.media, hydrateHTML).Times(0);
        auto model = editor.model(plainCard());
        model->beginEditing();
        // Refused at once, so no events need to run before the check. Together with the mock's
        // zero calls, this shows that no load was started behind the form.
        model->load();
        EXPECT_FALSE(model->isLoading()) << "a load while editing does nothing";

        Flashcard rich = plainCard();
        // The capital letters are deliberate: an image is recognised whatever its case, and one in
        // the extras is enough to make the card view-only.
        rich.extrasHTML = "<IMG src=x>";
        auto viewOnly = editor.model(rich);
        viewOnly->beginEditing();
        EXPECT_FALSE(viewOnly->isEditing());
    }
}

TEST(FlashcardDetailView, EditAndSaveByMouseAndKeys)
{
    Editor editor;
    // The expectation states the order too: the typed tag first, then the hidden one that the form
    // never showed.
    EXPECT_CALL(*editor.cards, saveCard(_, _, _, QList<QString>{"cells", "KC::2"}))
        .WillOnce(Return(FlashcardSaveResult{true, false, {}}));
    FlashcardDetailView view(editor.inputs(plainCard(QList<QString>{"KC::2"})), editor.environment(), {});
    view.resize(700, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FlashcardDetailViewModel* model = view.viewModel();
    // The window loads its card when shown, and the clicks wait for that to finish so that they
    // meet a settled view.
    ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }));

    auto* edit = view.findChild<QAbstractButton*>("flashcards.detail.edit");
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_FALSE(view.findChild<QWidget*>("flashcards.detail.lock")->isVisible());
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(model->isEditing());
    auto* form = view.findChild<QWidget*>("flashcards.detail.form");
    EXPECT_TRUE(form->isVisible());
    // The note appears because this card has a KC tag; the new card in a later test has none and
    // shows no note.
    EXPECT_TRUE(view.findChild<QWidget*>("flashcards.detail.kcNote")->isVisible());

    auto* tags = view.findChild<QLineEdit*>("flashcards.detail.draft.tags");
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->text(), "") << "a card with only KC tags shows none";

    // Escape leaves editing with the card unchanged; Edit again starts from the card.
    QTest::keyClick(tags, Qt::Key_Escape);
    EXPECT_FALSE(model->isEditing());
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(model->isEditing());

    // Looked up again after the second Edit, so the test does not depend on the form keeping the
    // same field between two rounds of editing.
    tags = view.findChild<QLineEdit*>("flashcards.detail.draft.tags");
    tags->setFocus();
    QTest::keyClicks(tags, "cells");
    // The platform's usual Save keys, sent to the field being typed in, so the shortcut has to
    // work from inside a text field.
    QTest::keySequence(tags, QKeySequence::Save);
    ASSERT_TRUE(processEventsUntil([&] { return !model->isEditing(); }));
    EXPECT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(model->card().meta->tags, (QList<QString>{"cells", "KC::2"}));
}

// Escape with typing in the form asks first: Keep Editing leaves the typing, Discard leaves the form
// (an existing card's editing, a new card's screen); with nothing typed Escape leaves at once.
TEST(FlashcardDetailView, EscapeOverTypingAsksBeforeDroppingIt)
{
    struct Case {
        const char* name;
        bool newCard;
        bool types;
    };
    for (const Case& c : {Case{"an existing card edited", false, true}, Case{"a new card half written", true, true},
                          Case{"an existing card untouched", false, false}}) {
        SCOPED_TRACE(c.name);
        Editor editor;
        EXPECT_CALL(*editor.cards, saveCard).Times(0);
        // A new card has nothing to go back to, so leaving it means dismissing the screen. An
        // existing card only ends its editing and stays on screen.
        int dismissed = 0;
        FlashcardDetailView view(editor.inputs(c.newCard ? std::nullopt : std::optional(plainCard())), editor.environment(),
                                 {.dismiss = [&] { ++dismissed; }});
        view.resize(700, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        FlashcardDetailViewModel* model = view.viewModel();
        ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }, settleCap));
        // A new card is in editing from the start, so only an existing one needs this.
        if (!c.newCard)
            model->beginEditing();
        // Asked for by type alone, which gives the first such field; the later comparison of its
        // text with the question's draft would fail for any other.
        auto* question = view.findChild<QPlainTextEdit*>();
        ASSERT_NE(question, nullptr);
        question->setFocus();
        // Focus arrives through the event loop, and Escape is only meaningful once the field has
        // it.
        ASSERT_TRUE(processEventsUntil([&] { return question->hasFocus(); }, settleCap));
        if (c.types)
            QTest::keyClicks(question, "What is");
        const QString typed = question->toPlainText();
        // Exactly one dismissal is asked for, so a screen that dismissed itself twice would not
        // pass.
        const auto left = [&] { return c.newCard ? dismissed == 1 : !model->isEditing(); };

        QTest::keyClick(question, Qt::Key_Escape);
        // Checked without running any events: with nothing typed, Escape takes effect immediately.
        if (!c.types) {
            EXPECT_TRUE(left()) << "nothing to lose: no question";
            continue;
        }
        auto* keep = waitForWidget<QAbstractButton>(&view, "flashcards.detail.discard.cancel");
        ASSERT_NE(keep, nullptr) << "asked first";
        EXPECT_FALSE(left());
        QTest::mouseClick(keep, Qt::LeftButton);
        // The question may be hidden or already deleted, and either counts as gone. Waiting for
        // that keeps the next Escape from meeting a prompt that is still closing.
        ASSERT_TRUE(processEventsUntil(
            [&] {
                const auto* asked = view.findChild<QWidget*>("flashcards.detail.discard");
                return !asked || !asked->isVisible();
            },
            settleCap));
        EXPECT_FALSE(left());
        EXPECT_EQ(model->draftQuestion(), typed) << "the typing stays";

        // The click on Keep Editing may have moved the focus, so it is put back before the second
        // Escape.
        question->setFocus();
        ASSERT_TRUE(processEventsUntil([&] { return question->hasFocus(); }, settleCap));
        QTest::keyClick(question, Qt::Key_Escape);
        auto* discard = waitForWidget<QAbstractButton>(&view, "flashcards.detail.discard.confirm");
        ASSERT_NE(discard, nullptr);
        QTest::mouseClick(discard, Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil(left, settleCap));
    }
}

TEST(FlashcardDetailView, AViewOnlyCardShowsTheLockAndANewCardCancelsWithoutSaving)
{
    Editor editor;
    EXPECT_CALL(*editor.cards, saveCard).Times(0);
    Flashcard rich = plainCard();
    // Plain text cannot hold a marked-up blank, so this card may be looked at but not edited.
    rich.answerHTML = "<p>See <span data-blank>ATP</span></p>";
    FlashcardDetailView viewOnly(editor.inputs(rich), editor.environment(), {});
    viewOnly.show();
    ASSERT_TRUE(processEventsUntil([&] { return !viewOnly.viewModel()->isLoading(); }));
    EXPECT_TRUE(viewOnly.findChild<QWidget*>("flashcards.detail.lock")->isVisible());
    EXPECT_FALSE(viewOnly.findChild<QWidget*>("flashcards.detail.edit")->isVisible());
    EXPECT_FALSE(viewOnly.findChild<QWidget*>("flashcards.detail.form")->isVisible());
    // Put away before the second view comes, so that only one window is on screen.
    viewOnly.hide();

    int dismissed = 0;
    FlashcardDetailView fresh(editor.inputs(std::nullopt), editor.environment(), {.dismiss = [&] { ++dismissed; }});
    fresh.show();
    // Checked without waiting for a load: a new card has nothing to fetch, so its form is there at
    // once.
    EXPECT_TRUE(fresh.findChild<QWidget*>("flashcards.detail.form")->isVisible());
    EXPECT_FALSE(fresh.findChild<QWidget*>("flashcards.detail.kcNote")->isVisible());
    auto* save = fresh.findChild<QAbstractButton*>("flashcards.detail.save");
    // The question is still empty, so this save is refused and brings up the error looked for
    // next.
    QTest::mouseClick(save, Qt::LeftButton);
    auto* error = fresh.findChild<QWidget*>("flashcards.detail.error");
    ASSERT_NE(error, nullptr);
    // The button must not exist at all, which is stricter than being hidden.
    EXPECT_FALSE(fresh.findChild<QWidget*>("flashcards.detail.retry")) << "no Retry while editing";
    // Nothing was typed, so Cancel leaves without asking and the dismissal can be counted straight
    // away.
    QTest::mouseClick(fresh.findChild<QAbstractButton*>("flashcards.detail.cancel"), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
}

// Save refused for the empty question hands the keyboard to the question, off Save, where typing
// would go nowhere: ringed when the learner pressed Save by a key, not when they clicked it.
TEST(FlashcardDetailView, ARefusedSaveSendsTheKeyboardToTheQuestionItNames)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Space on Save" : "Save clicked");
        Editor editor;
        FlashcardDetailView fresh(editor.inputs(std::nullopt), editor.environment(), {});
        fresh.resize(700, 900);
        fresh.show();
        fresh.activateWindow();
        // A widget reports focus only while its window is active, so every focus check below
        // depends on this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        auto* question = fresh.findChild<QPlainTextEdit*>("flashcards.detail.draft.question");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return question->hasFocus(); })) << "a new card starts at its question";
        auto* save = fresh.findChild<QAbstractButton*>("flashcards.detail.save");
        if (byKey) {
            // Arrives the way the Tab key would, then presses by Space, so the whole path is by
            // keyboard and the ring is expected on the question afterwards.
            save->setFocus(Qt::TabFocusReason);
            QTest::keyClick(save, Qt::Key_Space);
        } else {
            QTest::mouseClick(save, Qt::LeftButton);
        }
        ASSERT_TRUE(fresh.viewModel()->questionRefused());
        EXPECT_TRUE(question->hasFocus()) << "the keyboard is on "
                                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(KeyboardConventions::hasRing(question), byKey);
        // Sent to whichever widget holds the focus, not to the question by name, so the check
        // fails if the keyboard was left anywhere else.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("What is a cell?"));
        EXPECT_EQ(fresh.viewModel()->draftQuestion(), QStringLiteral("What is a cell?")) << "typing goes into the question";
    }
}

TEST(FlashcardDetailView, ACardShownTakesItsOwnHeightNotTheEditFormsSoNoGapOpensUnderATitle)
{
    Editor editor;
    FlashcardDetailView view(editor.inputs(plainCard()), editor.environment(), {});
    view.resize(700, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(processEventsUntil([&] { return !view.viewModel()->isLoading(); }));
    // Lets pending layout work finish, since the heights read below could otherwise be those of an
    // earlier layout.
    QCoreApplication::processEvents();
    auto* shown = view.findChild<QWidget*>("flashcards.detail.cardView");
    auto* question = view.findChild<QWidget*>("flashcards.detail.side.question");
    auto* form = view.findChild<QWidget*>("flashcards.detail.form");
    ASSERT_TRUE(shown && question && form);
    ASSERT_TRUE(shown->isVisible());
    // The condition that gives the next two checks their meaning: only when the form wants more
    // height than the card is there spare room that could be spread among the sides.
    EXPECT_LT(shown->sizeHint().height(), form->sizeHint().height()) << "the card shown is shorter than its edit form";
    // At most the height it asks for: a side stretched beyond that would show as a gap under its
    // title.
    EXPECT_LE(question->height(), question->sizeHint().height()) << "the question's panel follows its title";
    EXPECT_LE(shown->height(), shown->sizeHint().height()) << "no room of the hidden edit form is shared among the sides";

    QTest::mouseClick(view.findChild<QAbstractButton*>("flashcards.detail.edit"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isVisible());
    // The opposite direction: once the form shows, it must not be squeezed into the smaller height
    // of the card.
    EXPECT_GE(form->height(), form->sizeHint().height()) << "the edit form gets all the room it asks for";
}

// A card opened straight into editing (the row's pencil) and left by Cancel or Escape shows its own
// sides, not empty boxes.
TEST(FlashcardDetailView, ACardOpenedEditingAndLeftShowsItsText)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        Editor editor;
        auto* model = new FlashcardDetailViewModel(editor.inputs(plainCard()), editor.environment());
        // Comes before the view exists, so the view first shows a model that is already editing. A
        // load does nothing in that state, so the sides still have to get their text when editing
        // is left.
        model->beginEditing();
        FlashcardDetailView view(model, {});
        view.resize(700, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(model->isEditing());
        auto* question = view.findChild<QPlainTextEdit*>("flashcards.detail.draft.question");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->toPlainText(), "What is ATP?");
        if (byEscape)
            QTest::keyClick(question, Qt::Key_Escape);
        else
            QTest::mouseClick(view.findChild<QAbstractButton*>("flashcards.detail.cancel"), Qt::LeftButton);
        // Nothing was typed, so both ways out end the editing without asking.
        ASSERT_FALSE(model->isEditing());
        auto* shown = view.findChild<CardHTMLView*>("flashcards.detail.card.question");
        auto* answer = view.findChild<CardHTMLView*>("flashcards.detail.card.answer");
        ASSERT_TRUE(shown && answer);
        // The text may reach the two sides only after more events have run, so it is waited for;
        // both are checked because either could stay empty by itself.
        EXPECT_TRUE(processEventsUntil([&] { return shown->html().contains("ATP") && answer->html().contains("Energy"); }))
            << shown->html().toStdString() << " | " << answer->html().toStdString();
    }
}

// A card saved with no Extras shows no Extras box; one saved with some shows it.
TEST(FlashcardDetailView, ExtrasShowOnlyWhenTheSavedCardHasSome)
{
    // Nothing, only spaces, and real text: spaces must count as no extras, so the box is expected
    // in the third case alone.
    for (const QString extras : {QString(), QStringLiteral("   "), QStringLiteral("Made in mitochondria")}) {
        SCOPED_TRACE(extras.toStdString());
        Editor editor;
        // The save has to succeed, or editing would not end and the box could not be judged.
        ON_CALL(*editor.cards, saveCard).WillByDefault(Return(FlashcardSaveResult{true, false, {}}));
        FlashcardDetailView view(editor.inputs(plainCard()), editor.environment(), {});
        view.resize(700, 900);
        view.show();
        ASSERT_TRUE(processEventsUntil([&] { return !view.viewModel()->isLoading(); }));
        QTest::mouseClick(view.findChild<QAbstractButton*>("flashcards.detail.edit"), Qt::LeftButton);
        auto* field = view.findChild<QPlainTextEdit*>("flashcards.detail.draft.extras");
        ASSERT_NE(field, nullptr);
        // Set through the field and not the model, so the text takes the same way to the draft as
        // typing does.
        field->setPlainText(extras);
        QTest::mouseClick(view.findChild<QAbstractButton*>("flashcards.detail.save"), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !view.viewModel()->isEditing(); }));
        EXPECT_EQ(view.findChild<QWidget*>("flashcards.detail.side.extras")->isVisible(), !extras.trimmed().isEmpty());
    }
}

// Save with no question says so without moving the form: the fields stay where the learner saw them.
TEST(FlashcardDetailView, ABlankQuestionsErrorMovesNoField)
{
    Editor editor;
    FlashcardDetailView view(editor.inputs(std::nullopt), editor.environment(), {.dismiss = [] {}});
    view.resize(700, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QList<QWidget*> fields;
    for (const char* name : {"flashcards.detail.draft.question", "flashcards.detail.draft.answer", "flashcards.detail.draft.tags"})
        fields << view.findChild<QWidget*>(name);
    // A name that matches nothing gives a null entry, which would otherwise be followed when the
    // positions are taken.
    ASSERT_FALSE(fields.contains(nullptr));
    QList<QPoint> before;
    // Positions are measured against the whole view, so a shift shows whether the layout moved the
    // fields or the form scrolled.
    for (QWidget* field : fields)
        before << field->mapTo(&view, QPoint(0, 0));
    QTest::mouseClick(view.findChild<QAbstractButton*>("flashcards.detail.save"), Qt::LeftButton);
    auto* error = view.findChild<QWidget*>("flashcards.detail.error");
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return error->isVisible(); }));
    // The error is visible by now, but a layout it caused may still be pending. Comparing before
    // that has run would miss the very shift the test looks for.
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->mapTo(&view, QPoint(0, 0)), before[i]) << fields[i]->objectName().toStdString();
}

// A figure card in the card view: each side is as tall as its page, and the figure on the question
// is as wide as on the answer, the card's width (held to the height the side had before its page
// came, the question's stayed a thumbnail). The wheel over either side scrolls the card view.
TEST(FlashcardDetailView, AFiguresSidesShowItAtOneWidthAndTheWheelOverThemScrollsTheCard)
{
    // Asked first, so that a build without the engine reports a skip with its reason rather than
    // failing on a page that never comes.
    if (const auto reason = cardWebEngineSkipReason())
        GTEST_SKIP() << reason->toStdString();
    // The same 560 by 400 as the figure declared below, so the size the card's HTML states agrees
    // with the picture's real one.
    QImage picture(560, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    // The picture travels inside the address itself, so the page needs neither a network nor the
    // media repository to show it.
    const QString address = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("m1"), .box = {0.1, 0.1, 0.3, 0.08}, .label = QStringLiteral("Parietal")},
                                          {.id = QStringLiteral("m2"), .box = {0.5, 0.8, 0.3, 0.08}, .label = QStringLiteral("Frontal")}};
    const OcclusionFigure figure{.hash = QString(64, u'f'), .width = 560, .height = 400};
    Flashcard card = plainCard();
    // Both sides are rendered from the same figure, masks and target; only the last argument
    // differs, false for the question and true for the answer. Their widths can therefore be held
    // to the same rule.
    card.questionHTML = OcclusionCardHTML::render(figure, address, masks, QStringLiteral("m1"), OcclusionMode::hideAllGuessOne, false);
    card.answerHTML = OcclusionCardHTML::render(figure, address, masks, QStringLiteral("m1"), OcclusionMode::hideAllGuessOne, true);
    Editor editor;
    FlashcardDetailView view(editor.inputs(card), editor.environment(), {});
    // Kept small so that the two sides together are taller than the window, which leaves the
    // scroll area something to scroll.
    view.resize(640, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<CardHTMLView*> sides;
    for (const char* name : {"flashcards.detail.card.question", "flashcards.detail.card.answer"})
        sides << waitForWidget<CardHTMLView>(&view, name);
    ASSERT_FALSE(sides.contains(nullptr));
    // Scripts answer later, so events are pumped until the reply is in. The result is shared with
    // the callback, so a reply coming after the wait was given up still has somewhere to go. No
    // reply reads as 0 in the conversions below.
    const auto evaluate = [](CardHTMLView* side, const QString& script) {
        const auto result = std::make_shared<std::optional<QVariant>>();
        side->surface()->runScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }));
        return result->value_or(QVariant());
    };
    // Gives 0 until the picture has finished loading, so a positive number means a real figure and
    // not an empty frame. The width is the one on the page, not the picture's own.
    const QString figureWidth = QStringLiteral("(function(){var i=document.querySelector('.occlusion-figure img');"
                                               "return i&&i.complete?i.getBoundingClientRect().width:0;})()");
    for (CardHTMLView* side : sides) {
        SCOPED_TRACE(side->objectName().toStdString());
        // The load count is needed because a side that has not begun its first page is not loading
        // either, and would pass for finished.
        ASSERT_TRUE(processEventsUntil([&] { return side->surface() && side->loadCount() > 0 && !side->isLoadingPage(); }, settleCap));
        // The side grows to its page: settled once its height is its page's.
        ASSERT_TRUE(processEventsUntil(
            [&] {
                const double width = evaluate(side, figureWidth).toDouble();
                const int page = evaluate(side, QStringLiteral("document.documentElement.scrollHeight")).toInt();
                // One pixel either way allows for rounding between the page's height and the
                // widget's.
                return width > 0 && std::abs(side->height() - page) <= 1;
            },
            settleCap))
            << "the side is " << side->height() << " high";
        const double width = evaluate(side, figureWidth).toDouble();
        // The page's 20 px padding on each side.
        EXPECT_GE(width, side->width() - 40 - 1) << "the figure is " << width << " of a card " << side->width() << " wide";
    }
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (CardHTMLView* side : sides) {
        SCOPED_TRACE(side->objectName().toStdString());
        // The question and answer may not both fit, so each is brought into view before the wheel
        // is used on it.
        scroll->ensureWidgetVisible(side, 0, 0);
        const int before = scroll->verticalScrollBar()->value();
        // Qt WebEngine takes input in a child widget that serves as the view's focus proxy, so the
        // event has to go there to be handled as a real wheel would be.
        QWidget* input = side->surface()->widget()->focusProxy();
        ASSERT_NE(input, nullptr);
        const QPoint inView = input->mapFrom(scroll->viewport(), scroll->viewport()->rect().center());
        // Prefers the middle of the visible area, as a mouse would be there. When this side does
        // not reach that point, its own centre is used, so the position always lies inside the
        // widget.
        const QPointF at = QPointF(input->rect().contains(inView) ? inView : input->rect().center());
        // One notch is 120, and a negative step scrolls down. At the bottom already, the step
        // turns upwards, since a wheel against the end would change nothing and look like a
        // failure.
        const int step = scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum() ? -120 : 120;
        QWheelEvent wheel(at, input->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(input, &wheel);
        // The page sees the wheel before the scroll area does, so the bar may move only after
        // sendEvent has returned.
        EXPECT_TRUE(processEventsUntil([&] { return scroll->verticalScrollBar()->value() != before; })) << "the wheel scrolled nothing";
    }
}
