/*
 * Drives the generation sheet for flashcards, quizzes and study guides through real clicks and
 * keys, and checks what the learner sees and what reaches the repository. The fixture opens a
 * sheet over a window with faked files and waits for them to load; a test then looks controls up
 * by object name, acts on them, and reads the recorded requests. Starts, closing and deletion
 * finish through the event loop, so the tests wait for a condition rather than check at once.
 * Tests that open several sheets close each one before the next, since the window, the fakes and
 * their counters are shared within a test.
 */
#include "GenerationFlowFakes.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/GenerationFlow/RecipeChoiceMenu.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using VM = GenerationFlowViewModel;
using Tool = GenerationFlowView::Tool;

namespace {

// The sheet over a window, as the quizzes place shows it.
class GenerationSheetTest : public ::testing::Test {
protected:
    // Builds a new view and view model at each call, over the fixture's one window and fakes.
    // Refusals, errors and mock expectations that should hold from the start must be set before
    // the call. It returns once the file load has ended, whether it succeeded or failed.
    GenerationFlowView* open(Tool tool, QList<SetFile> files, bool withDocuments = true)
    {
        // A later ON_CALL replaces an earlier one, so each opening serves its own files. An
        // EXPECT_CALL with actions of its own still takes precedence over this default.
        ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(files));
        GenerationFlowView::Options options{.tool = tool};
        if (withDocuments)
            options.onOpenDocuments = [this] { ++documentsOpened; };
        auto* view = new GenerationFlowView(new VM({.dependencies = fakes.dependencies(), .setId = "s1", .pendingStore = &store}),
                                            std::move(options));
        window.resize(900, 800);
        window.show();
        sheet = presentTitledSheet(&window, "test.sheet", view->actionTitle(), view)->sheet();
        EXPECT_TRUE(processEventsUntil([view] { return !view->viewModel()->isLoadingFiles(); }));
        return view;
    }

    // The control of that name the learner sees (the form keeps the parts a recipe leaves out, hidden).
    template <class W = QWidget>
    W* find(const QString& name) const
    {
        // The pointer clears itself when the sheet is deleted, so a lookup after closing gives
        // null instead of touching a dead widget.
        if (!sheet)
            return nullptr;
        for (W* widget : sheet->findChildren<W*>(name))
            if (widget->isVisibleTo(sheet))
                return widget;
        return nullptr;
    }

    // A sheet counts as closed once it is hidden, even if its deletion is still to come.
    bool closed() const { return !sheet || !sheet->isVisible(); }

    // Members are destroyed in reverse order: `window` goes before the store and the fakes, which
    // the view model was given and may still use while the sheet is torn down. Keep this order.
    GenerationFakes fakes;
    PendingGenerationsStore store{nullptr, Clock::system()};
    QWidget window;
    QPointer<QWidget> sheet;
    int documentsOpened = 0;
};

// Gives an empty string for a null widget, for one that is not a ThemedText and for a hidden one.
// Comparing with an empty string therefore checks that nothing is said, whichever way it is
// absent.
QString shownText(const QWidget* widget)
{
    const auto* text = qobject_cast<const ThemedText*>(widget);
    return text && text->isVisible() ? text->text() : QString();
}

// Whether anything is drawn in the first quarter of the widget, and in its last quarter.
std::pair<bool, bool> inkedQuarters(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    // The pixel at the top middle is taken as the background, so nothing may be drawn there. Every
    // pixel of another colour counts as ink.
    const QRgb ground = image.pixel(image.width() / 2, 0);
    bool first = false;
    bool last = false;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                // In an image 400 pixels wide, ink at x below 100 sets `first` and ink at x from
                // 300 on sets `last`; what lies between sets neither.
                first = first || x < image.width() / 4;
                last = last || x >= image.width() * 3 / 4;
            }
    return {first, last};
}

} // namespace

// Goes through the source lists that leave nothing to generate from, then a load that fails.
// Processing files and decks are both present in the list, yet neither counts as a source.
TEST_F(GenerationSheetTest, TheStatesWithoutAForm)
{
    // The third deck has no telling extension in its name, so only its `kind` can give it away.
    // `setFile` takes no kind, hence the lambda that sets it.
    struct Case {
        const char* name;
        QList<SetFile> files;
        bool withDocuments;
        QString heading;
    } cases[] = {
        {"only processing", {setFile("p", "p.pdf", 3, 1, SetFileIngestState::processing)}, true, "Your upload is still processing"},
        {"only decks", {setFile("d", "Deck.APKG")}, true, "Take me to documents to upload a PDF or doc"},
        {"a deck told by its kind alone", {[] { SetFile deck = setFile("d", "Demo deck"); deck.kind = QStringLiteral("deck"); return deck; }()},
         true, "Take me to documents to upload a PDF or doc"},
        {"nothing, no documents action", {}, false, "Take me to documents to upload a PDF or doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationFlowView* view = open(Tool::flashcards, c.files, c.withDocuments);
        EXPECT_EQ(view->state(), GenerationFlowView::State::noSource);
        EXPECT_EQ(shownText(find("generation.noSource")), c.heading);
        auto* documents = find<SorvelButton>("generation.openDocuments");
        // The button exists only when the view was given a callback for it.
        EXPECT_EQ(documents != nullptr, c.withDocuments);
        if (documents) {
            QTest::mouseClick(documents, Qt::LeftButton);
            EXPECT_EQ(documentsOpened, 1);
            EXPECT_TRUE(processEventsUntil([&] { return closed(); })) << "the sheet goes first";
            // The counter belongs to the fixture, not to the case, so it goes back to zero for the
            // next one to expect 1 again.
            documentsOpened = 0;
        } else {
            sheet->close();
        }
    }

    // A failed first load offers Retry, which brings the form.
    EXPECT_CALL(*fakes.files, fetchSetFilesWithPlanConfig)
        .WillOnce(::testing::Throw(ServerRejectionError(500, "Server down")))
        .WillRepeatedly(::testing::Return(QList<SetFile>{setFile("a", "A.pdf")}));
    // The expectation above outranks the default that `open()` sets, so the empty list passed here
    // is never served: the first fetch throws and the later ones return A.pdf.
    GenerationFlowView* view = open(Tool::quiz, {});
    EXPECT_EQ(view->state(), GenerationFlowView::State::loadFailure);
    QTest::mouseClick(find<SorvelButton>("generation.retry"), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return view->state() == GenerationFlowView::State::form; }));
    EXPECT_NE(find("generation.submit"), nullptr);
}

TEST_F(GenerationSheetTest, TitlesAndTheImportSwitch)
{
    // The quiz comes last because its sheet is left open for the second half of the test; the
    // other two are closed inside the loop.
    for (const auto& [tool, title] : {std::pair(Tool::flashcards, "Make Flashcards"), std::pair(Tool::studyGuide, "Make study guide"),
                                      std::pair(Tool::quiz, "Create quiz")}) {
        GenerationFlowView* view = open(tool, {setFile("a", "A.pdf")});
        EXPECT_EQ(view->actionTitle(), title);
        EXPECT_EQ(find<SorvelButton>("generation.submit")->text(), title);
        EXPECT_EQ(find("generation.action") != nullptr, tool == Tool::quiz);
        EXPECT_EQ(view->sizeHint().height(), tool == Tool::quiz ? 620 : 456);
        if (tool != Tool::quiz)
            sheet->close();
    }
    // The quiz sheet is still open: choose the concept scope, then import.
    GenerationFlowView* view = sheet->findChild<GenerationFlowView*>();
    auto* scope = find<RecipeChoiceMenu>("generation.row.scope");
    ASSERT_NE(scope, nullptr);
    // Entries count from 0, so this is the fourth one, the concept scope.
    scope->entryActions().at(3)->trigger();
    EXPECT_EQ(view->viewModel()->scopeChoice(), VM::ScopeChoice::semantic);
    QTest::keyClicks(find<QLineEdit>("generation.field.concept"), "osmosis");
    // Checked before the switch to importing, so that the disabled button further down is known to
    // come from the switch and not from an incomplete form.
    EXPECT_TRUE(find<SorvelButton>("generation.submit")->isEnabled());

    auto* action = find<SorvelSegmentedControl>("generation.action");
    QTest::mouseClick(action->segments().at(1), Qt::LeftButton);
    EXPECT_TRUE(view->viewModel()->importQuestions());
    EXPECT_EQ(find<SorvelButton>("generation.submit")->text(), "Import questions");
    EXPECT_EQ(find("generation.aiStrength"), nullptr);
    EXPECT_EQ(find("generation.customize"), nullptr);
    // The concept scope is still chosen, and an import cannot use it: the button goes off and the
    // notice names the scopes that would do.
    EXPECT_FALSE(find<SorvelButton>("generation.submit")->isEnabled());
    EXPECT_EQ(shownText(find("generation.scopeNotice")), "Choose Whole PDF, pages, or a section to import existing questions.");
    // The menu had at least four entries when its fourth was triggered above; importing leaves
    // three, without the concept scope.
    EXPECT_EQ(find<RecipeChoiceMenu>("generation.row.scope")->entryActions().size(), 3);
}

// A session that imports no questions says so as "Import existing" is chosen, before a file or pages
// are: the import is off, and a new quiz made from the same choices is not.
TEST_F(GenerationSheetTest, AnImportRefusedIsSaidAsImportIsChosen)
{
    const QString why = QStringLiteral("Questions can't be imported here.");
    fakes.generation->importsRefusal = why;
    GenerationFlowView* view = open(Tool::quiz, {setFile("a", "A.pdf")});
    auto* submit = find<SorvelButton>("generation.submit");
    // One ready file is enough for a new quiz to be startable, which gives the refusal below
    // something to turn off.
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(find("generation.import.refusal"), nullptr) << "said of a new quiz";
    auto* action = find<SorvelSegmentedControl>("generation.action");
    QTest::mouseClick(action->segments().at(1), Qt::LeftButton);
    ASSERT_TRUE(view->viewModel()->importQuestions());
    EXPECT_EQ(shownText(find("generation.import.refusal")), why);
    EXPECT_FALSE(submit->isEnabled()) << "an import the session refuses can still be started";
    // Going back to the first segment must undo both effects, the disabled button and the message,
    // with no other choice made again.
    QTest::mouseClick(action->segments().at(0), Qt::LeftButton);
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(find("generation.import.refusal"), nullptr);
    // `calls` rises as a start begins, so zero shows that none was even attempted.
    EXPECT_EQ(fakes.generation->calls, 0);
}

// Where instructions would be typed, a session that follows none says so before anything is
// typed, with the field off; one that follows them offers the field alone.
TEST_F(GenerationSheetTest, InstructionsNotFollowedAreSaidWhereTheyWouldBeTyped)
{
    const QString why = QStringLiteral("Instructions are not followed here.");
    // Six sheets in all: each of the three tools with a refusal, then each without.
    for (const std::optional<QString>& refusal : {std::optional<QString>(why), std::optional<QString>()})
        for (const Tool tool : {Tool::flashcards, Tool::quiz, Tool::studyGuide}) {
            SCOPED_TRACE(::testing::Message() << int(tool) << (refusal ? " refused" : " followed"));
            fakes.generation->refusal = refusal;
            open(tool, {setFile("a", "A.pdf")});
            QTest::mouseClick(find<SorvelButton>("generation.customize"), Qt::LeftButton);
            auto* field = find("generation.field.instructions");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->isEnabled(), !refusal);
            // `value_or` gives the same empty string that `shownText` gives for a label that is
            // missing or hidden, so one line checks both the message and its absence.
            EXPECT_EQ(shownText(find("generation.instructions.refusal")), refusal.value_or(QString()));
            sheet->close();
        }
}

// Every sheet's Customize, open, is crossed by Tab in reading order, passing nothing over: the
// instructions, then each option. A switch row shows its title at the leading edge and its
// switch at the trailing one; a click on the title or a Space on the switch flips it, and starts
// nothing.
TEST_F(GenerationSheetTest, CustomizeIsCrossedByTabInReadingOrderAndItsSwitchesFlip)
{
    // `stops` lists the controls in the order Tab should reach them, and `switches` those among
    // them that flip. The quiz's cognitive focus is a stop but not a switch.
    const struct {
        Tool tool;
        QStringList stops;
        QStringList switches;
    } cases[] = {
        {Tool::studyGuide, {"generation.field.instructions", "generation.studyGuideCopyVerbatim"}, {"generation.studyGuideCopyVerbatim"}},
        {Tool::flashcards,
         {"generation.field.instructions", "generation.copyVerbatim", "generation.keywords", "generation.biteSize"},
         {"generation.copyVerbatim", "generation.keywords", "generation.biteSize"}},
        {Tool::quiz, {"generation.field.instructions", "generation.cognitiveFocus", "generation.grouped"}, {"generation.grouped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tool));
        GenerationFlowView* view = open(c.tool, {setFile("a", "A.pdf")});
        // Qt reports a focus widget only for an active window, so without this the Tab presses
        // below would have nowhere to go.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* customize = find<SorvelButton>("generation.customize");
        QTest::mouseClick(customize, Qt::LeftButton);
        ASSERT_NE(find("generation.field.instructions"), nullptr);
        // Starting on Customize makes the first Tab land on the first option.
        KeyboardConventions::giveKeyboardWithRing(customize);
        QStringList reached;
        // There are as many Tabs as expected stops, so a control passed over or an extra one
        // shifts the list and fails the comparison.
        for (qsizetype i = 0; i < c.stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // Focus may rest on an inner widget without a name of its own, so the search climbs to
            // the nearest ancestor named as part of the form. If there is none, "none" is
            // recorded.
            while (focus && !focus->objectName().startsWith(QStringLiteral("generation.")))
                focus = focus->parentWidget();
            reached << (focus ? focus->objectName() : QStringLiteral("none"));
        }
        EXPECT_EQ(reached, c.stops);

        QTest::keyClicks(find<QPlainTextEdit>("generation.field.instructions"), "Focus on enzymes");
        EXPECT_EQ(find<QPlainTextEdit>("generation.field.instructions")->placeholderText(), "What to focus on or avoid");

        for (const QString& name : c.switches) {
            SCOPED_TRACE(name.toStdString());
            auto* box = find<QAbstractButton>(name);
            ASSERT_NE(box, nullptr);
            // Guards the click below: the button has to span the row for a click on the title to
            // reach it.
            EXPECT_GT(box->width(), box->parentWidget()->width() * 3 / 4) << "the switch's row is the control";
            EXPECT_EQ(inkedQuarters(box), (std::pair{true, true})) << "the title starts the row, the switch ends it";
            const bool before = box->isChecked();
            // The click lands half a row's height in from the left edge: in a row 40 high, at (20,
            // 20). That is on the title, far from the switch at the other end.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
            EXPECT_EQ(box->isChecked(), !before) << "a click on the title";
            KeyboardConventions::giveKeyboardWithRing(box);
            // The second flip brings the switch back to where it began, so each one is left as it
            // was found.
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_EQ(box->isChecked(), before) << "a Space on the switch";
        }
        // The text typed before the switches were flipped must still be in the model afterwards.
        EXPECT_EQ(view->viewModel()->promptInjection(), "Focus on enzymes");
        EXPECT_FALSE(closed()) << "a key started the generation";
        EXPECT_EQ(fakes.generation->recorded, 0);
        sheet->close();
        // Waits for the sheet to go before the next tool is opened in the same window.
        ASSERT_TRUE(processEventsUntil([&] { return closed(); }));
    }
}

// The options a start carries past its source, scope, count and format, as one line to compare.
QString optionsSent(const RecordingGenerationRepository& made, Tool tool)
{
    const auto line = [](const auto&... values) {
        QStringList parts;
        const auto one = [&parts](const auto& value) {
            QString shown;
            // Tells an optional from a plain value by whether it has `has_value`. An empty
            // optional becomes "none", which keeps it apart from one that holds false or 0.
            if constexpr (requires { value.has_value(); }) {
                if (value)
                    QDebug(&shown) << *value;
                else
                    shown = QStringLiteral("none");
            } else {
                QDebug(&shown) << value;
            }
            parts << shown;
        };
        (one(values), ...);
        return parts.join(QLatin1Char('|'));
    };
    // A mix is compared through its compact JSON. One that is absent gives empty bytes instead of
    // "none".
    const auto mix = [](const std::optional<CognitiveMix>& mix) {
        return mix ? QJsonDocument(mix->toJson().toObject()).toJson(QJsonDocument::Compact) : QByteArray();
    };
    switch (tool) {
    case Tool::quiz: {
        const QuizGenerationRequest& r = made.quizzes.back();
        return line(r.reasoningTier, r.answerMode, r.difficulty, r.revealMode, r.grouped, r.targetGroupSize,
                    mix(r.targetCognitiveMix), r.copyVerbatim);
    }
    case Tool::flashcards: {
        const FlashcardsGenerationRequest& r = made.flashcards.back();
        return line(r.reasoningTier, r.copyVerbatim, r.useKeywordGen, r.isBiteSizeMode, r.makeClozeCards);
    }
    case Tool::studyGuide: {
        const StudyGuideGenerationRequest& r = made.guides.back();
        return line(r.reasoningTier, r.copyVerbatim);
    }
    }
    return QString();
}

// A session that makes the same whatever the options say turns each one off and says so under it
// before anything is made. Found by changing every control of every sheet in turn and making: no
// control left on changes an option the start carries, so one added later without its refusal
// shows here.
TEST_F(GenerationSheetTest, OptionsNotFollowedAreOffAndSaidBeforeAnythingIsMade)
{
    const QString why = QStringLiteral("These options change nothing here.");
    fakes.generation->optionsRefusal = why;
    // Two files make the source a menu, so changing the source is among the changes tried.
    const QList<SetFile> files{setFile("a", "A.pdf"), setFile("b", "B.pdf", 10, 2)};
    // What the learner can change on the open sheet: the start, Cancel, Customize and the quiz's
    // switch to importing (another road, with options of its own) aside.
    const auto controls = [this] {
        QList<QWidget*> found;
        for (QWidget* widget : sheet->findChildren<QWidget*>()) {
            // An option that was turned off drops out here, so what remains is exactly what the
            // learner could still change.
            if (!widget->isEnabled() || !widget->isVisibleTo(sheet))
                continue;
            if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget))
                continue;
            bool aside = false;
            // Looks at the ancestors too, because the segments of the quiz switch are buttons
            // inside "generation.action" and do not have to carry that name themselves.
            for (QWidget* w = widget; w && w != sheet; w = w->parentWidget())
                aside = aside || QStringList{"generation.submit", "generation.cancel", "generation.customize", "generation.action"}
                                     .contains(w->objectName());
            if (!aside)
                found << widget;
        }
        return found;
    };
    for (const Tool tool : {Tool::flashcards, Tool::quiz, Tool::studyGuide}) {
        SCOPED_TRACE(int(tool));
        // A change is the control's index among those then offered and, for a menu, its entry; a
        // path of changes reaches the controls one change brings (the format's own rows, a group's size).
        using Change = std::pair<int, int>;
        const auto apply = [&](const Change& change) {
            // Looks the control up by index at each step, since every path runs on a new sheet and
            // pointers from an earlier one would be dead. An index past the end gives null, and
            // then nothing is changed.
            QWidget* control = controls().value(change.first);
            if (auto* menu = qobject_cast<RecipeChoiceMenu*>(control))
                menu->entryActions().at(change.second)->trigger();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
                spin->stepUp();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->click();
        };
        const auto openAt = [&](const QList<Change>& path) {
            // Every path starts from a fresh sheet, so changes from one path do not leak into the
            // next.
            open(tool, files);
            QTest::mouseClick(find<SorvelButton>("generation.customize"), Qt::LeftButton);
            for (const Change& change : path)
                apply(change);
        };
        const auto make = [&](const QList<Change>& path) -> std::optional<QString> {
            openAt(path);
            auto* submit = find<SorvelButton>("generation.submit");
            // Some changes leave a form that cannot start: choosing pages, for one, leaves the
            // page field empty. Such a path gives no value and the caller passes over it.
            if (!submit || !submit->isEnabled()) {
                sheet->close();
                return std::nullopt;
            }
            // Taken before the click, so the wait ends only when this start's own request has been
            // kept. Otherwise `back()` could still give the request of the path before.
            const int before = fakes.generation->recorded;
            QTest::mouseClick(submit, Qt::LeftButton);
            EXPECT_TRUE(processEventsUntil([&] { return fakes.generation->recorded > before && closed(); }));
            return optionsSent(*fakes.generation, tool);
        };
        // Every change of what is offered, and the name of the control it changes.
        const auto changesOffered = [&](const QStringList& known) {
            // A menu with four entries at index 2 yields the changes (2, 0) to (2, 3); any other
            // control yields one, with -1 in place of an entry. Controls named in `known` are left
            // out.
            QList<std::pair<Change, QString>> changes;
            const QList<QWidget*> offered = controls();
            for (int i = 0; i < offered.size(); ++i) {
                const QString name = offered.at(i)->objectName();
                if (known.contains(name))
                    continue;
                if (auto* menu = qobject_cast<RecipeChoiceMenu*>(offered.at(i)))
                    for (int entry = 0; entry < menu->entryActions().size(); ++entry)
                        changes.append({{i, entry}, name});
                else
                    changes.append({{i, -1}, name});
            }
            return changes;
        };
        openAt({});
        EXPECT_EQ(shownText(find("generation.customize.refusal")), why);
        EXPECT_EQ(shownText(find("generation.aiStrength.refusal")), why);
        // Only the quiz sheet has this third message; for the other tools the lookup finds nothing
        // and gives an empty string.
        EXPECT_EQ(shownText(find("generation.options.refusal")), tool == Tool::quiz ? why : QString());
        // The names on offer before any change. The second step tries only controls outside this
        // list, which keeps the paths to those that a first change has brought into view.
        QStringList known;
        for (QWidget* control : controls())
            known << control->objectName();
        QList<std::pair<QList<Change>, QString>> paths;
        // The list is complete before the loop closes the first sheet, and it holds indices and
        // names rather than widgets, so it stays valid. If change (1, 2) brings a new spin box at
        // index 3, the paths gain {(1, 2)} and {(1, 2), (3, -1)}.
        for (const auto& [change, name] : changesOffered({})) {
            paths.append({{change}, name});
            sheet->close();
            openAt({change});
            for (const auto& [next, shown] : changesOffered(known))
                paths.append({{change, next}, name + QStringLiteral(", then ") + shown});
        }
        sheet->close();
        // The baseline is a start with nothing changed. Without it there would be nothing to
        // compare with, so the test stops if it cannot be made.
        const std::optional<QString> usual = make({});
        ASSERT_TRUE(usual);
        for (const auto& [path, name] : paths) {
            if (const std::optional<QString> sent = make(path))
                EXPECT_EQ(*sent, *usual) << "changed by " << name.toStdString() << " #" << path.last().second;
        }
    }
}

// Follows one flashcards start from choosing the scope by keyboard, through typing pages and
// expanding Customize, to the request, the closed sheet and the pending record.
TEST_F(GenerationSheetTest, SubmitFollowsThePageTextAndSuccessCloses)
{
    GenerationFlowView* view = open(Tool::flashcards, {setFile("a", "A.pdf")});
    // The scope menu by keys: open it (its first entry comes current), move to "Pages", choose it.
    auto* scope = find<RecipeChoiceMenu>("generation.row.scope");
    scope->setFocus();
    // Set before the key is pressed, so that it can act while the menu is up even if the key press
    // does not return until the menu closes.
    QTimer::singleShot(50, scope, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->activeAction(), nullptr) << "a menu opened by a key has its first entry current";
        // Bounded by the number of entries, so a menu without "Pages" ends the loop instead of
        // hanging the test.
        for (int downs = 0; downs < menu->actions().size() && !menu->activeAction()->text().startsWith(QLatin1String("Pages")); ++downs)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(scope, Qt::Key_Space);
    // An ASSERT inside the timer's lambda leaves only the lambda, so this wait is what stops the
    // test if the menu was not worked as meant.
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->scopeChoice() == VM::ScopeChoice::pages; }));

    auto* pages = find<QLineEdit>("generation.field.pages");
    ASSERT_NE(pages, nullptr);
    auto* submit = find<SorvelButton>("generation.submit");
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(shownText(find("generation.scopeNotice")), "Use PDF page numbers.");
    QTest::keyClicks(pages, "2x");
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(shownText(find("generation.scopeNotice")), "Enter valid PDF page numbers.");
    // Removes the "x" and leaves "2", which is a valid page, so the button comes on and the notice
    // goes.
    QTest::keyClick(pages, Qt::Key_Backspace);
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(shownText(find("generation.scopeNotice")), "");
    // The same widget as before, not merely one of the same name: a field made again at each key
    // would lose focus and cursor.
    EXPECT_EQ(find<QLineEdit>("generation.field.pages"), pages) << "typing keeps the field";

    // Customise grows the sheet and shows the tool's options.
    QTest::mouseClick(find<SorvelButton>("generation.customize"), Qt::LeftButton);
    EXPECT_TRUE(view->isCustomizeExpanded());
    EXPECT_EQ(view->chosenLarge(), true);
    EXPECT_NE(find("generation.biteSize"), nullptr);

    // Return twice from the field: one start, then the sheet closes.
    fakes.generation->hold = true;
    find<QLineEdit>("generation.field.pages")->setFocus();
    QTest::keyClick(find<QLineEdit>("generation.field.pages"), Qt::Key_Return);
    QTest::keyClick(find<QLineEdit>("generation.field.pages"), Qt::Key_Return);
    // Waits on `calls`, because a held start has not reached `recorded` yet.
    ASSERT_TRUE(processEventsUntil([&] { return fakes.generation->calls == 1; }));
    EXPECT_EQ(find<SorvelButton>("generation.submit")->text(), QString::fromUtf8("Starting…"));
    EXPECT_FALSE(closed());
    fakes.generation->release();
    EXPECT_TRUE(processEventsUntil([&] { return closed(); }));
    EXPECT_EQ(fakes.generation->calls, 1);
    ASSERT_EQ(fakes.generation->flashcards.size(), 1u);
    // Page 2 as typed goes out as index 1: the learner counts pages from 1, the request from 0.
    EXPECT_EQ(fakes.generation->flashcards[0].scope.pageIndices, QList<qint64>{1});
    EXPECT_EQ(store.records("s1", PendingGenerationKind::flashcards).size(), 1);
}

// The error is thrown inside the start, before any request is kept. The server's message must show
// in the sheet, and the button must come on again so that the learner can retry.
TEST_F(GenerationSheetTest, AFailedStartStaysOpenWithItsError)
{
    fakes.generation->error = [] { throw ServerRejectionError(422, "Too few pages"); };
    open(Tool::studyGuide, {setFile("a", "A.pdf"), setFile("b", "B.pdf", 4, 2)});
    EXPECT_NE(find<RecipeChoiceMenu>("generation.row.source"), nullptr) << "two sources give a menu";
    QTest::mouseClick(find<SorvelButton>("generation.submit"), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return shownText(find("generation.error")) == "Too few pages"; }));
    EXPECT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(find<SorvelButton>("generation.submit")->isEnabled());
}

// Changes the model while a control has the keyboard, and checks that the same widget keeps focus,
// ring, text and cursor. A form that rebuilt its rows to show a new value would fail here.
TEST_F(GenerationSheetTest, ANewValueLeavesTheKeyboardTheRingAndWhatIsTypedWhereTheyWere)
{
    using namespace std::chrono_literals;
    const QList<SetFile> two{setFile("a", "A.pdf"), setFile("b", "B.pdf", 4, 2)};
    // `control` names the widget that holds the keyboard, and `change` acts on the model, the
    // files or the theme directly, so that nothing in the test itself moves the focus.
    struct Case {
        const char* name;
        const char* control;
        // Pages chosen and "1-" typed into them first.
        bool typesPages;
        std::function<void(GenerationFakes&, VM&)> change;
    } cases[] = {
        {"the files read again, one more", "generation.row.difficulty", false,
         [](GenerationFakes& fakes, VM& model) {
             ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig)
                 .WillByDefault(::testing::Return(QList<SetFile>{setFile("a", "A.pdf"), setFile("b", "B.pdf", 4, 2), setFile("c", "C.pdf", 6, 3)}));
             model.loadFiles();
         }},
        {"multiple choice chosen elsewhere brings its rows", "generation.row.scope", false,
         [](GenerationFakes&, VM& model) { model.setQuizQuestionFormat(VM::QuizQuestionFormat::mcq); }},
        {"the strength changed", "generation.submit", false,
         [](GenerationFakes&, VM& model) { model.setReasoningTier(VM::ReasoningTier::fast); }},
        {"the files read again while pages are typed", "generation.field.pages", true,
         [](GenerationFakes&, VM& model) { model.loadFiles(); }},
        {"the text grown to an accessibility size", "generation.row.difficulty", false,
         [](GenerationFakes&, VM&) { ThemeEnvironment::shared().setTextSize(TextSize::accessibility2); }},
    };
    // The theme is shared by the whole process, so the size is remembered here and put back after
    // each case.
    const TextSize textSize = ThemeEnvironment::shared().textSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationFlowView* view = open(Tool::quiz, two);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (c.typesPages) {
            // The second entry is the page scope, which brings the page field into view.
            find<RecipeChoiceMenu>("generation.row.scope")->entryActions().at(1)->trigger();
            ASSERT_NE(find<QLineEdit>("generation.field.pages"), nullptr);
        }
        // A QPointer turns null if the form deletes the widget, which makes a replaced control
        // show up as a failure and not as a dangling pointer.
        const QPointer<QWidget> control = find(c.control);
        ASSERT_NE(control, nullptr);
        KeyboardConventions::giveKeyboardWithRing(control);
        // A range only half typed, "1-", is not valid yet, and it must survive the reload all the
        // same.
        if (c.typesPages)
            QTest::keyClicks(control, "1-");
        ASSERT_EQ(QApplication::focusWidget(), control.data());

        c.change(fakes, *view->viewModel());
        // Cases that load no files pass this at once; the two that call `loadFiles()` wait here
        // for the result.
        ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel()->isLoadingFiles(); }, 30s));
        // A widget released with `deleteLater` lives on until its event is handled. Handling those
        // events now makes a replaced control really disappear before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(control, nullptr) << "the control was made again";
        EXPECT_EQ(QApplication::focusWidget(), control.data());
        EXPECT_TRUE(control && KeyboardConventions::hasRing(control));
        EXPECT_TRUE(control && control->isVisibleTo(sheet));
        if (c.typesPages && control) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(control.data())->text(), "1-");
            // The cursor stands after both characters, at 2, so typing could go on where it
            // stopped.
            EXPECT_EQ(qobject_cast<QLineEdit*>(control.data())->cursorPosition(), 2);
        }
        // A row's value stands at its end, or under its label at the accessibility sizes.
        if (auto* menu = qobject_cast<RecipeChoiceMenu*>(control.data())) {
            // The layouts from the row up to the sheet, each laid out at its turn.
            for (int turn = 0; turn < 8; ++turn)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const auto* value = menu->findChild<ThemedText*>("value");
            ASSERT_NE(value, nullptr);
            const bool stacked = ThemeEnvironment::shared().isAccessibilitySize();
            // In a row 300 wide, a value that starts left of 100 counts as standing under its
            // label and one further right as standing at the row's end. Only the case with the
            // grown text expects the first.
            EXPECT_EQ(value->mapTo(menu, QPoint()).x() < menu->width() / 3, stacked) << value->mapTo(menu, QPoint()).x();
        }
        ThemeEnvironment::shared().setTextSize(textSize);
        sheet->close();
        ASSERT_TRUE(processEventsUntil([&] { return closed(); }, 30s));
        // The first case leaves the mock serving three files; this sets it back to two.
        ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(two));
    }
}

// Formatting instructions typed into either tool's sheet are not dropped by an Escape pressed by
// chance: the sheet asks first, as the card editor does.
TEST_F(GenerationSheetTest, EscapeOverTypedInstructionsAsksBeforeDroppingThem)
{
    // Each tool goes through both answers: the first Escape is cancelled and the text must remain,
    // the second is confirmed and the sheet must go.
    for (const Tool tool : {Tool::quiz, Tool::flashcards}) {
        SCOPED_TRACE(tool == Tool::quiz ? "quiz" : "flashcards");
        open(tool, {setFile("a", "A.pdf")});
        QTest::mouseClick(find<SorvelButton>("generation.customize"), Qt::LeftButton);
        auto* instructions = find<QPlainTextEdit>("generation.field.instructions");
        ASSERT_NE(instructions, nullptr);
        instructions->setFocus();
        QTest::keyClicks(instructions, "Short answers only");
        // Searches from the window, as the question need not lie inside the sheet, and looks
        // afresh at each call: null means that no such question exists at that moment.
        const auto answer = [&](const char* which) {
            return window.findChild<QAbstractButton*>(QStringLiteral("sheet.discardChanges.") + QLatin1String(which));
        };
        QTest::keyClick(instructions, Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return answer("cancel") != nullptr; })) << "Escape asked nothing";
        EXPECT_FALSE(closed());
        QTest::mouseClick(answer("cancel"), Qt::LeftButton);
        EXPECT_FALSE(closed()) << "Keep Editing closed the sheet";
        EXPECT_EQ(instructions->toPlainText(), "Short answers only");
        // The first question has to be gone before the next Escape, or the lookup for "confirm"
        // could find the button of the old one.
        ASSERT_TRUE(processEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return answer("cancel") == nullptr;
        }));
        // Answering the question may have moved the keyboard, so the field takes it back before
        // Escape is pressed again.
        instructions->setFocus();
        QTest::keyClick(instructions, Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return answer("confirm") != nullptr; }));
        QTest::mouseClick(answer("confirm"), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return closed(); })) << "Discard kept the sheet";
        // Clears away the last question before the next tool opens in the same window, where a
        // leftover button would be taken for a new question.
        processEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return answer("confirm") == nullptr;
        });
    }
}
