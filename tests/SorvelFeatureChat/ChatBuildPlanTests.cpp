// The plan-building talk driven by taps and typed text over fake subject files, outlines and
// generation, the rules of a plan's scope and chips, and the run of a summary card's button.
#include "ChatFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"

using namespace sorvel;
using namespace sorvel::testing;
namespace chat_build_plan_tests {

using ::testing::Return;

namespace {

using Action = ChatUiChoiceAction;
using Kind = BuildPlanState::Stage::Kind;

ChatAttachment image(const QString& hash)
{
    return {ChatAttachment::Image{hash, hash + ".png"}};
}
// A query turns the attachment into a focused search of the PDF; without one it stands for the
// file itself.
ChatAttachment pdf(const QString& hash, const QString& label, std::optional<QString> query = {})
{
    return {ChatAttachment::Pdf{hash, label, query}};
}
ChatAttachment chapter(const QString& hash, const QString& id, const QString& label)
{
    return {ChatAttachment::PdfChapter{hash, id, QStringLiteral("toc"), label, 3, 9}};
}

// Writes each token as label and variant, with "-" for no variant, so one comparison covers
// wording, style and order.
QStringList labels(const QList<ChatUiPlanSummaryToken>& tokens)
{
    QStringList out;
    for (const auto& t : tokens)
        out << t.label + '/' + t.variant.value_or("-");
    return out;
}

TEST(ChatPlanningSupportTest, SummaryTokens)
{
    // The scope word is padded and capitalised on purpose: it must be recognised whatever its case
    // and surrounding blanks.
    IntentPlanOptions chapterScope{.scope = " Chapter ", .chapterId = "c9"};
    // A question count of zero gives no count token, whereas the 15 below gives "15 questions".
    IntentPlanOptions verbatim{.quiz = IntentPlanOptions::Quiz{.questionCount = 0, .copyVerbatim = true}};
    IntentPlanOptions counted{.promptInjection = " focus ", .quiz = IntentPlanOptions::Quiz{.questionCount = 15}};
    // Forty characters is the longest focus shown whole. Forty-one are cut to 39 plus the
    // ellipsis, which makes forty again.
    const QString forty(40, u'q');
    // Tokens come in the order tool, scope, focus if there is one, instructions, then the quiz
    // extras. Photos give no scope, so a photo alone still reads "Pick a scope" and a photo before
    // a PDF is passed over. An unknown tool is labelled "Generation".
    struct Case {
        const char* name;
        GenerationTool tool;
        IntentPlanOptions options;
        QList<ChatAttachment> attachments;
        QStringList tokens;
    } cases[] = {
        {"chapter attachment", GenerationTool::quiz(), {}, {chapter("h", "c1", "Bio.pdf › Cells")},
         {"Quiz/accent", "Bio.pdf › Cells/default", "No custom instructions/muted"}},
        {"verbatim quiz", GenerationTool::quiz(), verbatim, {chapter("h", "c1", "Bio.pdf › Cells")},
         {"Quiz/accent", "Bio.pdf › Cells/default", "No custom instructions/muted", "Verbatim/accent"}},
        {"counted quiz", GenerationTool::quiz(), counted, {},
         {"Quiz/accent", "Pick a scope/muted", "Custom instructions/default", "15 questions/default"}},
        {"chapter options over a pdf", GenerationTool::flashcards(), chapterScope, {image("i"), pdf("h", " Bio.pdf ")},
         {"Flashcards/accent", "Bio.pdf chapter/default", "No custom instructions/muted"}},
        {"chapter options, nothing attached", GenerationTool::studyGuide(), chapterScope, {},
         {"Study guide/accent", "Chapter scope/default", "No custom instructions/muted"}},
        {"long focus", GenerationTool::unknown("x"), {}, {pdf("h", "Bio.pdf", forty + "r")},
         {"Generation/accent", "Bio.pdf/default", "Focus: " + forty.left(39) + "…/default", "No custom instructions/muted"}},
        {"focus of forty", GenerationTool::flashcards(), {}, {pdf("h", "Bio.pdf", forty)},
         {"Flashcards/accent", "Bio.pdf/default", "Focus: " + forty + "/default", "No custom instructions/muted"}},
        {"photos only", GenerationTool::flashcards(), {.scope = "everything"}, {image("i")},
         {"Flashcards/accent", "Pick a scope/muted", "No custom instructions/muted"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(ChatPlanningSupport::summaryTokens(c.tool, c.options, c.attachments)), c.tokens) << c.name;
}

TEST(ChatPlanningSupportTest, ResolvedScope)
{
    // Fills the fields of every mode at once, so a value that wrongly survives a change of mode
    // shows up as a difference. Switching to semantic, for example, must drop the chapter id and
    // page indices and turn topK from 5 into 20.
    const GenerationRequestScope base{.fileHash = "h", .sourceSetDocumentId = "d", .mode = GenerationScopeMode::chapter,
                                      .chapterId = "c1", .query = " base q ", .topK = 5, .pageIndices = QList<qint64>{1}};
    // Has neither chapter nor query, so a scope word that needs one cannot be honoured and the
    // base comes back unchanged.
    const GenerationRequestScope bare{.fileHash = "h"};
    // The sources are ranked differently by mode. For a search the query of the options wins and
    // the base's is the fallback: "  " counts as none, so " base q " is used, trimmed. For a
    // chapter the base wins: c1 stays although the options name c2, which serves only when the
    // base has no chapter id.
    struct Case {
        const char* name;
        GenerationRequestScope base;
        IntentPlanOptions options;
        GenerationRequestScope expected;
    } cases[] = {
        {"no word", base, {}, base},
        {"other word", base, {.scope = "pages"}, base},
        {"semantic, options query", base, {.scope = "Semantic", .query = " q "},
         {.fileHash = "h", .sourceSetDocumentId = "d", .mode = GenerationScopeMode::semantic, .query = "q", .topK = 20}},
        {"semantic, base query", base, {.scope = "semantic", .query = "  "},
         {.fileHash = "h", .sourceSetDocumentId = "d", .mode = GenerationScopeMode::semantic, .query = "base q", .topK = 20}},
        {"semantic without query", bare, {.scope = "semantic"}, bare},
        {"whole", base, {.scope = " WHOLE "}, {.fileHash = "h", .sourceSetDocumentId = "d", .mode = GenerationScopeMode::whole}},
        {"chapter, base wins", base, {.scope = "chapter", .chapterId = "c2"},
         {.fileHash = "h", .sourceSetDocumentId = "d", .mode = GenerationScopeMode::chapter, .chapterId = "c1"}},
        {"chapter from options", bare, {.scope = "chapter", .chapterId = " c2 "},
         {.fileHash = "h", .mode = GenerationScopeMode::chapter, .chapterId = "c2"}},
        {"chapter without id", bare, {.scope = "chapter"}, bare},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatPlanningSupport::resolvedScope(c.base, c.options), c.expected) << c.name;

    using SummaryAction = ChatUiPlanSummaryAction;
    // Blank instructions become none at all, while " x " in the next check keeps its blanks: here
    // the text is tested for content but not trimmed.
    EXPECT_EQ(ChatPlanningSupport::generationPlan({SummaryAction::Build{GenerationTool::quiz(), " ", ChatUiBuildQuizOptions{true}}}),
              (ChatUiGenerationPlanPayload{GenerationTool::quiz(), {.quiz = IntentPlanOptions::Quiz{.copyVerbatim = true}}}));
    // Quiz options given along with another tool are dropped.
    EXPECT_EQ(ChatPlanningSupport::generationPlan({SummaryAction::Build{GenerationTool::flashcards(), " x ", ChatUiBuildQuizOptions{true}}}),
              (ChatUiGenerationPlanPayload{GenerationTool::flashcards(), {.promptInjection = " x "}}));
}

// Name, content type and MIME type are set apart from each other because any one of them can mark
// a file as a PDF.
SetFile file(const QString& id, const QString& name, std::optional<QString> contentType = {},
             std::optional<qint64> pages = {}, std::optional<QString> mime = {})
{
    SetFile f;
    f.id = id;
    f.fileName = name;
    f.contentType = contentType;
    f.pageCount = pages;
    f.mimeType = mime;
    return f;
}

// Chapter i runs from page i * 10 + 2 to i * 10 + 20, so chapter 1 covers 12–30, the range the
// context card is expected to show.
QList<PdfChapter> chapters(int count)
{
    QList<PdfChapter> out;
    for (int i = 1; i <= count; ++i) {
        PdfChapter c;
        c.id = QString::number(i);
        c.title = QStringLiteral("Chapter %1").arg(i);
        c.startPage = i * 10 + 2;
        c.endPage = i * 10 + 20;
        out << c;
    }
    return out;
}

// Plays a user in a chat with an empty history. Buttons go through tap() and typed text through
// type(); each hands a completion callback to run(), and the test then reads the outcome from the
// last message, its options and the stage of the plan.
class ChatBuildPlanTest : public ChatModelFixture {
protected:
    ChatBuildPlanTest()
    {
        repository->onList = [] { return QList<ChatMessage>{}; };
        // Thirty chapters are more than either card lists, so the limits of both cards are put to
        // the test.
        ON_CALL(*uploads, fetchOutlines).WillByDefault(Return(chapters(30)));
    }

    // Makes and loads a chat anew, which also leaves any plan behind; tests call it again midway
    // to start over. With nullopt as thread the chat has no conversation yet.
    void open(ChatScope scope = ChatScope::subject("s1", "Biology"), std::optional<QString> thread = QStringLiteral("t1"))
    {
        make(std::move(scope), {.conversationId = thread});
        run([&](auto done) { model->load(done); });
    }

    static Action action(Action::Step step, GenerationTool tool = GenerationTool::quiz(), QString subject = {})
    {
        return {"plan-1", tool, subject, "make a quiz", std::move(step)};
    }

    // Returns what the callback reports, true when the step was taken. The callback may run after
    // the outer lambda has returned, so done is captured by value; result is a local, so run()
    // must not return before done is called.
    bool tap(const Action& a)
    {
        bool result = false;
        run([&](auto done) {
            model->planBuilding().runChoiceAction(a, [&, done](bool taken) {
                result = taken;
                done();
            });
        });
        return result;
    }

    // Typed text takes the same way as the Send button. Whether it answers the plan or becomes an
    // ordinary message is decided by the stage of the plan.
    void type(const QString& text)
    {
        model->setComposerText(text);
        run([&](auto done) { model->submit(done); });
    }

    // Needs at least one message, as QList::last() must not be called on an empty list.
    const ChatMessage& last() const { return model->screenState().messages.last(); }

    // "id label (description)" of the last message's options.
    QStringList options() const
    {
        QStringList out;
        // A message without a card gives an empty list.
        const auto payload = ChatUiPayload::fromMessage(last().ui);
        if (!payload)
            return out;
        // A card of another kind makes std::get throw, which fails the test.
        for (const ChatUiChoiceOption& o : std::get<ChatUiPayload::Choices>(payload->value).options)
            out << o.id + ' ' + o.label + (o.description ? " (" + *o.description + ')' : QString());
        return out;
    }

    // Lets a test tap exactly what the card offers instead of building the action by hand. The
    // last message must carry a choices card; an id that is not on it gives nullopt.
    std::optional<Action> optionAction(const QString& id) const
    {
        const auto payload = ChatUiPayload::fromMessage(last().ui);
        for (const ChatUiChoiceOption& o : std::get<ChatUiPayload::Choices>(payload->value).options)
            if (o.id == id)
                return o.action;
        return std::nullopt;
    }

    // May be asked only while a plan is running, since the plan is dereferenced unchecked.
    Kind stage() const { return model->planBuilding().buildPlan()->stage.kind; }
};

TEST_F(ChatBuildPlanTest, PickingAPdfFromTheSubjectsFiles)
{
    // Three of these are PDFs, each for a different reason: a by its name in capitals, b by its
    // MIME type in spite of the .png, d by its content type. The deck is none.
    QList<SetFile> files{file("a", "Notes.PDF"), file("b", "scan.png", {}, 240, "application/pdf"), file("c", "deck.apkg"),
                         file("d", "slides.key", "Application/PDF")};
    // Brings the PDFs to 15. The card stops at 12, so after a, b and d there is room for x0 to x8.
    for (int i = 0; i < 12; ++i)
        files << file(QStringLiteral("x%1").arg(i), QStringLiteral("extra%1.pdf").arg(i));
    // WillOnce allows a single call, so the second half of the test also proves that the files are
    // not fetched when the composer already holds a PDF.
    EXPECT_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("s1"))).WillOnce(Return(files));
    open();
    // A photo is no source for a plan, so the list of PDFs is still offered.
    model->setAttachments({image("i1")});
    EXPECT_TRUE(tap(action(Action::BuildPlanChooseTool{true})));
    EXPECT_EQ(last().text, "Which PDF should I use?");
    // The question is made on the client and marked transient.
    EXPECT_TRUE(last().id.startsWith("ui-") && last().transient == true);
    const QStringList listed = options();
    ASSERT_EQ(listed.size(), 12);
    EXPECT_EQ(listed.first(3), (QStringList{"a Notes.PDF (PDF)", "b scan.png (240 pages)", "d slides.key (PDF)"}));
    EXPECT_EQ(listed.last(), "x8 extra8.pdf (PDF)");
    // The flag in the tapped action is remembered by the plan for the later steps.
    EXPECT_EQ(model->planBuilding().buildPlan()->quizCopyVerbatim, true);
    EXPECT_EQ(stage(), Kind::chooseFile);

    // A file already in the composer skips the list.
    open();
    model->setAttachments({image("i1"), pdf("h", "Bio.pdf")});
    EXPECT_TRUE(tap(action(Action::BuildPlanChooseTool{}, GenerationTool::flashcards())));
    EXPECT_EQ(last().text, "Any custom instructions?");
    EXPECT_EQ(options(), (QStringList{"no_instructions No extra instructions",
                                      "add_instructions Add custom instructions (Tell me what to focus on or how to format it)"}));
    EXPECT_EQ(stage(), Kind::awaitInstructions);
}

TEST_F(ChatBuildPlanTest, ContextAndSectionCards)
{
    open();
    // The kind of the file is compared exactly: "PDF" is refused here and "pdf" is accepted below.
    // A refusal leaves no plan behind.
    EXPECT_FALSE(tap(action(Action::BuildPlanChooseFile{"h", "PDF", "Bio.pdf"})));
    EXPECT_EQ(last().text, "That file is not a PDF. Pick a PDF with + > Add to context.");
    EXPECT_FALSE(model->planBuilding().buildPlan());

    model->setAttachments({image("i1"), pdf("old", "Old.pdf")});
    // The chosen file takes the place of the old PDF, while the photo stays where it was.
    EXPECT_TRUE(tap(action(Action::BuildPlanChooseFile{"h", "pdf", "Bio.pdf"}, GenerationTool::quiz(), "photosynthesis")));
    EXPECT_EQ(model->screenState().attachments, (QList<ChatAttachment>{image("i1"), pdf("h", "Bio.pdf")}));
    // The plan is ready although a question is on screen, because the context is chosen by
    // tapping. Text typed now would go out as a normal message.
    EXPECT_EQ(stage(), Kind::ready);
    EXPECT_EQ(last().text, "Okay — which context should I use?");
    QStringList context = options();
    // Five fixed choices and the first eight chapters.
    ASSERT_EQ(context.size(), 13);
    EXPECT_EQ(context.first(6), (QStringList{"context_menu Choose a section (Pick a chapter from the table of contents)",
                                             "semantic_default Search for “photosynthesis” (Concept-based search)",
                                             "semantic_custom Search for a different focus (You’ll type the query next)",
                                             "whole_pdf Use the whole PDF (No scope filtering)",
                                             "quiz_verbatim_whole Copy exam verbatim (word-for-word) (Exact wording; uses the entire PDF)",
                                             "ch:1 Chapter 1 (p. 12–30)"}));
    EXPECT_EQ(std::get<Action::BuildPlanSemantic>(optionAction("semantic_default")->step).query, "photosynthesis");

    // Flashcards lack the verbatim choice, so the card has twelve entries instead of thirteen.
    // Without a subject the default search has no words to name and its action carries no query.
    EXPECT_TRUE(tap(action(Action::BuildPlanChooseFile{"h", "pdf", "Bio.pdf"}, GenerationTool::flashcards())));
    context = options();
    EXPECT_EQ(context.size(), 12);
    EXPECT_EQ(context[1], "semantic_default Search relevant pages (Concept-based search)");
    EXPECT_EQ(std::get<Action::BuildPlanSemantic>(optionAction("semantic_default")->step).query, std::nullopt);

    // The section card has more room than the context card and lists 20 of the 30 chapters.
    EXPECT_TRUE(tap(*optionAction("context_menu")));
    EXPECT_EQ(last().text, "Pick a section:");
    EXPECT_EQ(options().size(), 20);

    // An expectation is matched before the ON_CALL default, and the newest one first, so from here
    // on loading the outline fails.
    EXPECT_CALL(*uploads, fetchOutlines).WillRepeatedly(::testing::Throw(SorvelError::network("down")));
    const qsizetype before = model->screenState().messages.size();
    EXPECT_TRUE(tap(action(Action::BuildPlanContext{"h", "Bio.pdf", "other"})));
    // The failure message comes first and a reduced card after it. As the user still has a way
    // forward, the tap counts as taken.
    EXPECT_EQ(model->screenState().messages.size(), before + 2);
    EXPECT_EQ(model->screenState().messages[before].text,
              "Failed to load table of contents. Use the whole PDF or semantic search instead.");
    EXPECT_EQ(options(), (QStringList{"whole_pdf Use the whole PDF", "semantic_custom Search relevant pages"}));
    // Without chapters there is nothing to pick from, so here the tap fails and no card follows. A
    // failed load and an empty outline are told apart by their texts.
    EXPECT_FALSE(tap(action(Action::BuildPlanContext{"h", "Bio.pdf", "chapter_picker"})));
    EXPECT_EQ(last().text, "Failed to load chapters.");
    EXPECT_CALL(*uploads, fetchOutlines).WillRepeatedly(Return(QList<PdfChapter>{}));
    EXPECT_FALSE(tap(action(Action::BuildPlanContext{"h", "Bio.pdf", "chapter_picker"})));
    EXPECT_EQ(last().text, "Failed to load table of contents. Use the whole PDF or semantic search instead.");
}

TEST_F(ChatBuildPlanTest, LocalFailureMessages)
{
    open();
    // The answers are used in this order: the first tap meets the error, the second a list without
    // any PDF.
    EXPECT_CALL(*setFiles, fetchSetFilesWithPlanConfig)
        .WillOnce(::testing::Throw(SorvelError::network("down")))
        .WillOnce(Return(QList<SetFile>{file("c", "deck.apkg")}));
    EXPECT_FALSE(tap(action(Action::BuildPlanChooseTool{})));
    EXPECT_EQ(last().text, "Failed to load PDFs: " + FeatureLog::userMessage(SorvelError::network("down")));
    EXPECT_FALSE(tap(action(Action::BuildPlanChooseTool{})));
    EXPECT_EQ(last().text, "No PDFs found. Upload a PDF, or pick a note with + > Add to context, then try again.");

    open();
    // The action names a tool, yet the freshly opened chat has no plan, and the instructions step
    // does not start one.
    EXPECT_FALSE(tap(action(Action::BuildPlanInstructions{false})));
    EXPECT_EQ(last().text, "Missing tool for plan.");

    // Without a thread nothing happens at all.
    open(ChatScope::subject("s1", "Biology"), std::nullopt);
    EXPECT_FALSE(tap(action(Action::BuildPlanChooseTool{})));
    EXPECT_TRUE(model->screenState().messages.isEmpty());
    EXPECT_FALSE(model->planBuilding().buildPlan());
}

TEST_F(ChatBuildPlanTest, TypedSearchChapterAndInstructions)
{
    open();
    model->setAttachments({image("i1"), image("i2"), pdf("a", "A.pdf"), chapter("b", "c", "B")});
    // Both the PDF and the chapter in the composer give way to the one picked chapter, and the
    // photos keep their order. The label is joined from the file name and the chapter title.
    EXPECT_TRUE(tap(action(Action::BuildPlanPickChapter{"h", "Biology.pdf", "c7", "Cells", 12, 30})));
    EXPECT_EQ(model->screenState().attachments,
              (QList<ChatAttachment>{image("i1"), image("i2"),
                                     {ChatAttachment::PdfChapter{"h", "c7", "toc", "Biology.pdf › Cells", 12, 30}}}));

    // A blank query is treated as missing, so the user is asked to type one.
    EXPECT_TRUE(tap(action(Action::BuildPlanSemantic{"h", "   "})));
    EXPECT_EQ(last().text, "Type what I should search for, then tap Send.");
    // The action has no subject to take a label from, so the attachment will be called "PDF".
    EXPECT_EQ(model->planBuilding().buildPlan()->stage, BuildPlanState::Stage::awaitSemanticQuery("h", "PDF"));
    // The plan takes this text as its query: nothing is sent, the composer is emptied, and the
    // trimmed words end up on the attachment.
    type("  mitosis ");
    EXPECT_TRUE(repository->sends().empty());
    EXPECT_EQ(model->screenState().composerText, "");
    EXPECT_EQ(model->screenState().attachments.last(), pdf("h", "PDF", "mitosis"));
    EXPECT_EQ(last().text, "Any custom instructions?");
    EXPECT_EQ(options().first(), "quiz_verbatim_on Quiz: verbatim on (Exact wording where possible)");
    // A quiz adds two verbatim choices to the two about instructions.
    EXPECT_EQ(options().size(), 4);
    EXPECT_EQ(stage(), Kind::awaitInstructions);

    // Switching verbatim does not end the step. The card is offered again, and its actions now
    // carry the flag, so finishing without instructions keeps the choice.
    EXPECT_TRUE(tap(*optionAction("quiz_verbatim_on")));
    EXPECT_EQ(model->planBuilding().buildPlan()->quizCopyVerbatim, true);
    EXPECT_EQ(std::get<Action::BuildPlanInstructions>(optionAction("no_instructions")->step).quizCopyVerbatim, true);
    EXPECT_TRUE(tap(*optionAction("add_instructions")));
    EXPECT_EQ(last().text, "Type your instructions, then tap Send.");

    // Typed instructions whose summary cannot be stored: asked again, and the next text is taken.
    repository->onLog = [](const FakeChatRepository::Log&, int) -> ChatMessage { throw SorvelError::network("down"); };
    type("focus on diagrams");
    EXPECT_EQ(last().text, "Failed to save plan: " + FeatureLog::userMessage(SorvelError::network("down")));
    EXPECT_EQ(stage(), Kind::awaitInstructions);
    // From here on storing works and returns a message under an id of its own, which shows that
    // the stored message is the one displayed.
    repository->onLog = [](const FakeChatRepository::Log& log, int) {
        return ChatMessage{.id = "stored", .role = ChatRole::assistant, .text = log.text, .ui = log.ui};
    };
    type("  focus on diagrams  ");
    EXPECT_TRUE(repository->sends().empty());
    EXPECT_FALSE(model->planBuilding().buildPlan());
    EXPECT_EQ(last().id, "stored");
    const auto logs = repository->logs();
    // The failed attempt was logged as well, so the summary that got through is the second entry.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].setId + ' ' + logs[1].threadId + ' ' + logs[1].text, "s1 t1 Ready when you are.");
    const auto summary = std::get<ChatUiPlanSummary>(ChatUiPayload::fromMessage(logs[1].ui)->value);
    EXPECT_EQ(labels(summary.tokens), (QStringList{"Quiz/accent", "PDF/default", "Focus: mitosis/default",
                                                   "Custom instructions/default", "Verbatim/accent"}));
    EXPECT_EQ(summary.ctaLabel, "Generate");
    // The card keeps its own copy of the attachments, so a later press of its button does not
    // depend on what the composer holds by then.
    EXPECT_EQ(summary.attachments, model->screenState().attachments);
    // The instructions are trimmed at this point, and the verbatim choice made two steps earlier
    // is still there.
    EXPECT_EQ(summary.action, (ChatUiPlanSummaryAction{ChatUiPlanSummaryAction::Intent{
                                  {GenerationTool::quiz(), {.promptInjection = "focus on diagrams",
                                                            .quiz = IntentPlanOptions::Quiz{.copyVerbatim = true}}}}}));

    // With the plan over, typed text is an ordinary message again.
    type("thanks");
    EXPECT_EQ(repository->sends().size(), 1u);
}

TEST_F(ChatBuildPlanTest, WholePdfAndTextWhileReady)
{
    open();
    EXPECT_TRUE(tap(action(Action::BuildPlanChooseFile{"h", "pdf", "Bio.pdf"}, GenerationTool::flashcards())));
    // Choosing a file leaves the plan ready, not waiting for text, so this goes out as a chat
    // message and the plan goes on.
    type("hello");
    EXPECT_EQ(repository->sends().size(), 1u);
    // The whole PDF with verbatim on, as the exam copy choice asks for. The empty subject makes
    // the label fall back to "PDF".
    EXPECT_TRUE(tap(action(Action::BuildPlanUseWholePdf{"h", true}, GenerationTool::quiz(), "")));
    EXPECT_EQ(model->screenState().attachments.last(), pdf("h", "PDF"));
    EXPECT_EQ(model->planBuilding().buildPlan()->quizCopyVerbatim, true);
    // This action says nothing about verbatim, so the earlier choice stands; the subject now
    // serves as the label.
    EXPECT_TRUE(tap(action(Action::BuildPlanUseWholePdf{"h"}, GenerationTool::quiz(), "Cells")));
    EXPECT_EQ(model->screenState().attachments.last(), pdf("h", "Cells"));
    EXPECT_EQ(model->planBuilding().buildPlan()->quizCopyVerbatim, true);
    EXPECT_EQ(options().size(), 4);
    // Declining instructions is the last step: the summary is posted and the plan is over.
    EXPECT_TRUE(tap(*optionAction("no_instructions")));
    EXPECT_FALSE(model->planBuilding().buildPlan());
    EXPECT_EQ(last().text, "Ready when you are.");
}

// ---- Generate ----

ChatUiPlanSummary summaryFor(GenerationTool tool, IntentPlanOptions options, std::optional<QList<ChatAttachment>> attachments = {})
{
    // When the attachments are absent, or the list is empty, generating falls back to those in the
    // composer.
    return {.attachments = attachments,
            .ctaLabel = "Generate",
            .action = ChatUiPlanSummaryAction{ChatUiPlanSummaryAction::Intent{{tool, options}}}};
}

// Adds a loaded summary card to the plan fixture and presses its button. There is no result to
// return: tests look at the error, the last message and the requests the fake generation has
// recorded.
class ChatGenerateTest : public ChatBuildPlanTest {
protected:
    // Both messages have the id "card", so a test can see that a press clears the card of the
    // first and leaves the second alone. onList has to be set before open(), which loads the
    // messages.
    void openWithCard(ChatScope scope = ChatScope::subject("s1", "Biology"))
    {
        repository->onList = [] {
            return QList<ChatMessage>{
                ChatMessage{.id = "card", .role = ChatRole::assistant, .text = "Ready", .ui = ChatMessagePayload{{{"kind", AnyCodable::string("plan_summary")}}}},
                ChatMessage{.id = "card", .role = ChatRole::assistant, .text = "Copy", .ui = ChatMessagePayload{{{"kind", AnyCodable::string("plan_summary")}}}}};
        };
        open(std::move(scope));
    }

    // Waits for the press to finish, so it cannot be used for a press that is meant to hang.
    void generate(const ChatUiPlanSummary& summary)
    {
        run([&](auto done) { model->planBuilding().runPlanSummary("card", summary, done); });
    }

    QString error() const { return model->screenState().errorMessage.value_or(""); }
};

TEST_F(ChatGenerateTest, EachToolStartsItsJobAndPostsWhatStarted)
{
    // Used by every case except the study guide, whose card brings a chapter of its own; the empty
    // list of the import case counts as none.
    const QList<ChatAttachment> composer{image("i"), pdf("h", "Bio.pdf", "enzymes")};
    struct Case {
        const char* name;
        ChatUiPlanSummary summary;
        QString started;
    } cases[] = {
        {"flashcards", summaryFor(GenerationTool::flashcards(), {.promptInjection = "p", .language = "de",
                                  .flashcards = IntentPlanOptions::Flashcards{.copyVerbatim = false, .makeClozeCards = true}}),
         "Started generating flashcards (Bio.pdf)."},
        {"quiz", summaryFor(GenerationTool::quiz(), {.scope = "whole", .quiz = IntentPlanOptions::Quiz{.quizName = "Q", .questionCount = 7, .answerMode = "mc", .copyVerbatim = false}}),
         "Started generating a quiz (Bio.pdf)."},
        {"study guide", summaryFor(GenerationTool::studyGuide(), {.studyGuide = IntentPlanOptions::StudyGuide{true}},
                                   QList<ChatAttachment>{chapter("h2", "c4", "Chem.pdf › Acids")}),
         "Started generating notes (Chem.pdf › Acids)."},
        {"import", summaryFor(GenerationTool::quiz(), {.quiz = IntentPlanOptions::Quiz{.copyVerbatim = true}}, QList<ChatAttachment>{}),
         "Started importing questions (Bio.pdf)."},
    };
    // Each case opens a new chat, but the fakes belong to the fixture, so the requests pile up and
    // are checked together after the loop.
    for (const Case& c : cases) {
        openWithCard();
        model->setAttachments(composer);
        generate(c.summary);
        EXPECT_EQ(error(), "") << c.name;
        EXPECT_EQ(last().text, c.started) << c.name;
        // The pressed card is gone from the screen, and the checks on uiUpdates show that its
        // removal was sent to the repository too.
        EXPECT_EQ(model->screenState().messages[0].ui, std::nullopt) << c.name;
        EXPECT_TRUE(model->screenState().messages[1].ui.has_value()) << c.name;
        EXPECT_EQ(repository->uiUpdates().back().messageId, "card");
        EXPECT_EQ(repository->uiUpdates().back().ui, std::nullopt);
        EXPECT_EQ(repository->logs().back().attachments,
                  c.summary.attachments && !c.summary.attachments->isEmpty() ? *c.summary.attachments : composer);
    }
    ASSERT_EQ(generation->flashcards.size(), 1u);
    const FlashcardsGenerationRequest& cards = generation->flashcards[0];
    EXPECT_EQ(cards.setId, "s1");
    // The focus on the PDF makes this a search: "enzymes" becomes the query, with topK 20.
    EXPECT_EQ(cards.scope, (GenerationRequestScope{.fileHash = "h", .mode = GenerationScopeMode::semantic, .query = "enzymes", .topK = 20}));
    EXPECT_EQ(cards.chosenLanguage, "de");
    EXPECT_EQ(cards.promptInjection, "p");
    // An explicit false reaches the request as false; options that were not given stay unset.
    EXPECT_EQ(cards.copyVerbatim, false);
    EXPECT_EQ(cards.makeClozeCards, true);
    EXPECT_EQ(cards.useKeywordGen, std::nullopt);
    EXPECT_EQ(cards.reasoningTier, std::nullopt);

    ASSERT_EQ(generation->quizzes.size(), 2u);
    // The scope word "whole" outranks the focus on the attached PDF, so the query "enzymes" is not
    // sent.
    QuizGenerationRequest quiz{.intent = "generate", .setId = "s1", .scope = {.fileHash = "h", .mode = GenerationScopeMode::whole},
                               .quizName = "Q", .questionCount = 7, .answerMode = "mc", .copyVerbatim = false};
    EXPECT_EQ(generation->quizzes[0], quiz);
    // A verbatim quiz is sent with the intent "import". It carries a request id, and of the four
    // cases it alone leaves a pending record.
    const QuizGenerationRequest& imported = generation->quizzes[1];
    EXPECT_EQ(imported.intent, "import");
    EXPECT_EQ(imported.copyVerbatim, true);
    EXPECT_TRUE(imported.requestId.has_value());
    ASSERT_EQ(pending.records().size(), 1);
    EXPECT_EQ(pending.records()[0].label, "Bio.pdf");

    ASSERT_EQ(generation->guides.size(), 1u);
    // The scope comes from the chapter on the card, although the composer holds a different PDF.
    EXPECT_EQ(generation->guides[0].scope, (GenerationRequestScope{.fileHash = "h2", .mode = GenerationScopeMode::chapter, .chapterId = "c4"}));
    EXPECT_EQ(generation->guides[0].copyVerbatim, true);
}

TEST_F(ChatGenerateTest, RefusalsBeforeAnyRequest)
{
    const ChatUiPlanSummary noAction{.ctaLabel = "Continue"};
    // One case for each reason to refuse: a card without an action, a study guide with nothing but
    // a photo, and a tool that is not known even though a PDF is attached.
    struct Case {
        ChatUiPlanSummary summary;
        QList<ChatAttachment> composer;
        QString error;
    } cases[] = {
        {noAction, {}, "Missing plan action."},
        {summaryFor(GenerationTool::studyGuide(), {}), {image("i")}, "Study guides require a PDF scope."},
        {summaryFor(GenerationTool::unknown("mindmap"), {}), {pdf("h", "Bio.pdf")}, "Unknown tool: mindmap"},
    };
    for (const Case& c : cases) {
        openWithCard();
        model->setAttachments(c.composer);
        generate(c.summary);
        EXPECT_EQ(error(), c.error);
        // A refused press keeps the card, so it can be pressed again once the cause is gone.
        EXPECT_TRUE(model->screenState().messages[0].ui.has_value());
    }
    // Checked after all three cases, so none of them may have started a job or posted a message.
    EXPECT_EQ(generation->starts(), 0);
    EXPECT_TRUE(repository->logs().empty());

    // Photos only: no scope, yet flashcards start; their label falls back.
    openWithCard(ChatScope::folder("f1", "Sciences", {"s1", "s2"}));
    model->setAttachments({image("i")});
    generate(summaryFor(GenerationTool::flashcards(), {}));
    EXPECT_EQ(last().text, "Started generating flashcards (scope).");
    // The chat covers a folder of two subjects, so the request names no single set.
    EXPECT_EQ(generation->flashcards.back().setId, "");
    EXPECT_EQ(generation->flashcards.back().scope, GenerationRequestScope{});
}

TEST_F(ChatGenerateTest, OnePressStartsOneJob)
{
    openWithCard();
    model->setAttachments({pdf("h", "Bio.pdf")});
    const ChatUiPlanSummary summary = summaryFor(GenerationTool::flashcards(), {});

    // A failed start keeps the card; it can be pressed again.
    generation->failure = [] { throw SorvelError::network("down"); };
    generate(summary);
    EXPECT_EQ(error(), FeatureLog::userMessage(SorvelError::network("down")));
    EXPECT_TRUE(model->screenState().messages[0].ui.has_value());

    // A second press while the first starts is ignored.
    Gate& gate = newGate();
    // Holds the start inside the fake until the gate opens, which keeps the first press unfinished
    // while the second arrives.
    generation->failure = [&] { gate.wait(); };
    bool first = false;
    // Called directly and not through generate(), which would wait for an end that cannot come
    // while the gate is shut.
    model->planBuilding().runPlanSummary("card", summary, [&] { first = true; });
    // Makes sure the first start has really begun before the second press.
    ASSERT_TRUE(processEventsUntil([&] { return gate.hasCaller(); }));
    // The error of the earlier attempt is cleared as soon as a new one starts.
    EXPECT_EQ(error(), "");
    generate(summary);
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return first; }));
    // The failed start and the gated one make two; the press in between added none.
    EXPECT_EQ(generation->starts(), 2);
    EXPECT_EQ(last().text, "Started generating flashcards (Bio.pdf).");

    // The job runs though its message could not be stored: the card stays, the failure shows, and
    // pressing again starts nothing.
    openWithCard();
    model->setAttachments({pdf("h", "Bio.pdf")});
    generation->failure = {};
    repository->onLog = [](const FakeChatRepository::Log&, int) -> ChatMessage { throw SorvelError::network("down"); };
    generate(summary);
    EXPECT_EQ(error(), FeatureLog::userMessage(SorvelError::network("down")));
    EXPECT_TRUE(model->screenState().messages[0].ui.has_value());
    generate(summary);
    // Two presses on the reopened card added one start, the third in all. The first press did
    // start the job, so a repeat must not start it a second time.
    EXPECT_EQ(generation->starts(), 3);

    // Without a thread the button does nothing.
    open(ChatScope::subject("s1", "Biology"), std::nullopt);
    generate(summary);
    EXPECT_EQ(generation->starts(), 3);
}

} // namespace

}  // namespace chat_build_plan_tests
