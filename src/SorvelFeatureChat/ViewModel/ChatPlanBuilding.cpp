/*
 * Leads the learner through questions in the chat to a generation plan, then starts the planned
 * job. Each option offered carries the whole plan plus its next step; runChoiceAction applies a
 * tapped one to buildPlan_ and the composer's attachments and posts the following question.
 * takeTypedText does the same for typed text while the plan waits for instructions or a search
 * query. showPlanSummary stores the finished plan as a card and clears buildPlan_, and
 * runPlanSummary later starts the job from that card and settles it, so that it is not started
 * twice.
 */
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

namespace {

using Action = ChatUiChoiceAction;
using Stage = BuildPlanState::Stage;

// Limits on the options in one message: PDFs offered by askForPdf, chapters offered directly by
// askForContext, and chapters offered by askForSection.
constexpr qsizetype maximumPdfs = 12;
constexpr qsizetype contextChapters = 8;
constexpr qsizetype sectionChapters = 20;

QString tr(const char* text)
{
    return QCoreApplication::translate("Chat", text);
}

bool isImage(const ChatAttachment& attachment)
{
    return std::holds_alternative<ChatAttachment::Image>(attachment.value);
}

// The same plan, the next step.
Action withStep(const Action& from, Action::Step step)
{
    Action action = from;
    action.step = std::move(step);
    return action;
}

ChatUiChoiceOption option(QString id, QString label, std::optional<QString> description, Action action)
{
    return {std::move(id), std::move(label), std::move(description), std::move(action), std::nullopt};
}

// One sign is enough, whatever its case: "Notes.PDF" counts without any type, and a file with no
// extension counts when either type contains "pdf".
bool isPdfFile(const SetFile& file)
{
    const auto contains = [](const std::optional<QString>& text) {
        return text && text->toLower().contains(QLatin1String("pdf"));
    };
    return file.fileName.toLower().endsWith(QLatin1String(".pdf")) || contains(file.contentType) ||
           contains(file.mimeType);
}

// The option carries the file, title and page range along with the chapter id, so a tap can build
// the attachment without reading the outline again.
ChatUiChoiceOption chapterOption(const Action& from, const QString& fileHash, const QString& fileDisplayName,
                                 const PdfChapter& chapter)
{
    return option(QStringLiteral("ch:") + chapter.id, chapter.title,
                  tr("p. %1–%2").arg(chapter.startPage).arg(chapter.endPage),
                  withStep(from, Action::BuildPlanPickChapter{fileHash, fileDisplayName, chapter.id, chapter.title,
                                                              chapter.startPage, chapter.endPage}));
}

ChatUiPayload choices(QList<ChatUiChoiceOption> options)
{
    return {ChatUiPayload::Choices{std::move(options)}};
}

// Without a query the attachment stands for the whole file; with one it stands for a search inside
// it.
ChatAttachment pdf(const QString& fileHash, const QString& label, std::optional<QString> query = std::nullopt)
{
    return {ChatAttachment::Pdf{fileHash, label, std::move(query)}};
}

// The type of request held picks the repository call. There is no catch-all branch, so a new
// request type needs its own handler here.
void startJob(GenerationRepository& repository, const ChatPlanSummaryJob& job)
{
    std::visit(Overloaded{[&](const FlashcardsGenerationRequest& r) { repository.startFlashcardsGeneration(r); },
                          [&](const QuizGenerationRequest& r) { repository.startQuizGeneration(r); },
                          [&](const StudyGuideGenerationRequest& r) { repository.startStudyGuideGeneration(r); }},
               job.request);
}

} // namespace

ChatPlanBuilding::ChatPlanBuilding(ChatViewModelContext context, QObject* parent) : QObject(parent), context_(context) {}

ChatPlanBuilding::~ChatPlanBuilding() = default;

// The message is made locally with a random id and put into the list on screen; it is not stored
// through the repository, unlike the plan's summary. changed() is emitted after the insertion, so
// plan or attachment changes made just before the call are announced with it.
ChatMessage ChatPlanBuilding::makeAssistantMessage(const QString& text, const std::optional<ChatUiPayload>& payload)
{
    ChatMessage message =
        ChatPlanningSupport::localAssistantMessage(randomUuidText(*context_.services.random), text, payload, context_.services.clock->now());
    upsertMessage(message);
    emit changed();
    return message;
}

// Replaces the message with the same id in place, else appends. It emits nothing; the caller
// announces the change.
void ChatPlanBuilding::upsertMessage(const ChatMessage& message)
{
    for (ChatMessage& existing : context_.state.messages)
        if (existing.id == message.id) {
            existing = message;
            return;
        }
    context_.state.messages.append(message);
}

// Keeps the images and replaces every other attachment, so a plan works from one file source. With
// an image and PDF A attached, choosing PDF B leaves the image and PDF B. It emits nothing itself.
void ChatPlanBuilding::setPlanFileAttachment(const ChatAttachment& attachment)
{
    QList<ChatAttachment> kept;
    for (const ChatAttachment& existing : std::as_const(context_.state.attachments))
        if (isImage(existing))
            kept.append(existing);
    kept.append(attachment);
    context_.state.attachments = kept;
}

bool ChatPlanBuilding::hasFileAttachment() const
{
    return std::any_of(context_.state.attachments.cbegin(), context_.state.attachments.cend(),
                       [](const ChatAttachment& attachment) { return !isImage(attachment); });
}

// Makes the plan anew from what the tapped option carries, so a tap works even when no plan is
// held. The verbatim choice and the options are not among the action's own fields and are taken
// over from the current plan, if there is one. Afterwards buildPlan_ is set, which the callers
// rely on when they dereference it.
void ChatPlanBuilding::rebuildPlan(const ChatUiChoiceAction& action, BuildPlanState::Stage stage)
{
    BuildPlanState next{.id = action.planId,
                        .tool = action.tool,
                        .subject = action.subject,
                        .originalText = action.originalText,
                        .quizCopyVerbatim = buildPlan_ ? buildPlan_->quizCopyVerbatim : std::nullopt,
                        .options = buildPlan_ ? buildPlan_->options : std::nullopt,
                        .stage = std::move(stage)};
    buildPlan_ = std::move(next);
}

// Applies one tapped option. done receives true once the next question or the summary is shown and
// false when the step could not go on; for steps that load or store something it comes later, from
// the task's callback. Without a conversation nothing changes and done receives false.
void ChatPlanBuilding::runChoiceAction(const ChatUiChoiceAction& action, std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    if (!context_.conversationId) {
        done(false);
        return;
    }
    const QString setId = context_.scope.repositorySetId();
    const QString threadId = *context_.conversationId;
    const bool isQuiz = action.tool.kind == GenerationTool::Kind::quiz;
    // Takes the value only for a quiz and only into a plan that exists. An absent value leaves the
    // earlier choice alone. Where a step also rebuilds the plan, this runs first, and rebuildPlan
    // carries the value over.
    const auto takeVerbatim = [&](const std::optional<bool>& value) {
        if (isQuiz && value && buildPlan_)
            buildPlan_->quizCopyVerbatim = value;
    };
    const auto taken = [&] {
        emit changed();
        done(true);
    };
    std::visit(
        Overloaded{
            [&](const Action::BuildPlanChooseTool& step) {
                // A file, chapter or search already in the composer makes the PDF question
                // needless, so the plan goes straight to the instructions. An image does not count
                // as such a file.
                const bool hasFile = hasFileAttachment();
                rebuildPlan(action, Stage::of(hasFile ? Stage::Kind::awaitInstructions : Stage::Kind::chooseFile));
                // Overwrites what rebuildPlan carried over, even with an absent value: choosing a
                // tool starts the verbatim choice afresh.
                buildPlan_->quizCopyVerbatim = step.shouldCopyVerbatim;
                emit changed();
                if (hasFile) {
                    askForInstructions(action);
                    done(true);
                } else {
                    askForPdf(action, setId, done);
                }
            },
            [&](const Action::BuildPlanChooseFile& step) {
                if (step.fileKind != QLatin1String("pdf")) {
                    makeAssistantMessage(tr("That file is not a PDF. Pick a PDF with + > Add to context."));
                    done(false);
                    return;
                }
                // In the ready stage takeTypedText leaves typed text alone, so a message sent
                // while the context question is open is not mistaken for instructions. The whole
                // PDF is attached already; a chapter or query chosen next replaces it.
                rebuildPlan(action, Stage::of(Stage::Kind::ready));
                setPlanFileAttachment(pdf(step.fileHash, step.fileDisplayName));
                emit changed();
                askForContext(action, step.fileHash, step.fileDisplayName, setId, [done] { done(true); });
            },
            [&](const Action::BuildPlanPickChapter& step) {
                rebuildPlan(action, Stage::of(Stage::Kind::awaitInstructions));
                setPlanFileAttachment({ChatAttachment::PdfChapter{
                    step.fileHash, step.chapterId, QStringLiteral("toc"),
                    step.fileDisplayName + QStringLiteral(" › ") + step.chapterTitle, step.startPage, step.endPage}});
                askForInstructions(action);
                taken();
            },
            [&](const Action::BuildPlanSemantic& step) {
                // A missing query and a blank one are treated alike: the plan then waits for typed
                // text. An option carrying the query "Mitosis" skips that wait, attaches the PDF
                // with the query and goes on to the instructions.
                const QString query = text::trimmed(step.query.value_or(QString()));
                if (query.isEmpty()) {
                    // The stage keeps the file hash, because the typed query arrives through
                    // takeTypedText, which has no option to read it from.
                    rebuildPlan(action, Stage::awaitSemanticQuery(step.fileHash, tr("PDF")));
                    makeAssistantMessage(tr("Type what I should search for, then tap Send."));
                    taken();
                    return;
                }
                rebuildPlan(action, Stage::of(Stage::Kind::awaitInstructions));
                setPlanFileAttachment(pdf(step.fileHash, tr("PDF"), query));
                askForInstructions(action);
                taken();
            },
            [&](const Action::BuildPlanInstructions& step) {
                takeVerbatim(step.quizCopyVerbatim);
                if (step.wantsInstructions) {
                    rebuildPlan(action, Stage::of(Stage::Kind::awaitInstructions));
                    makeAssistantMessage(tr("Type your instructions, then tap Send."));
                    taken();
                    return;
                }
                // The plan is not rebuilt here. If it has been cleared, as happens once its
                // summary is stored, showPlanSummary answers that the tool is missing instead of
                // storing a second card.
                if (buildPlan_)
                    buildPlan_->stage = Stage::of(Stage::Kind::ready);
                showPlanSummary(std::nullopt, setId, threadId, done);
            },
            [&](const Action::BuildPlanQuizVerbatim& step) {
                // Asks the instructions question again. The value is set before asking, so the new
                // options carry the choice just made.
                rebuildPlan(action, Stage::of(Stage::Kind::awaitInstructions));
                buildPlan_->quizCopyVerbatim = step.value;
                askForInstructions(action);
                taken();
            },
            [&](const Action::BuildPlanContext& step) {
                // Only the chapter picker mode lists the sections; any other mode asks the context
                // question again.
                if (step.mode == QLatin1String("chapter_picker"))
                    askForSection(action, step.fileHash, step.fileDisplayName, setId, done);
                else
                    askForContext(action, step.fileHash, step.fileDisplayName, setId, [done] { done(true); });
            },
            [&](const Action::BuildPlanUseWholePdf& step) {
                // Must come before rebuildPlan, which copies the verbatim choice from the plan
                // held at that moment. The "Copy exam verbatim" option arrives here with true, the
                // plain whole PDF option with no value.
                takeVerbatim(step.quizCopyVerbatim);
                setPlanFileAttachment(pdf(step.fileHash, action.subject.isEmpty() ? tr("PDF") : action.subject));
                rebuildPlan(action, Stage::of(Stage::Kind::awaitInstructions));
                askForInstructions(action);
                taken();
            }},
        action.step);
}

// Returns true when the plan has taken the text and false when it is not waiting for any, in which
// case done is not called and the text is still the caller's to handle. Blank text sent during a
// waiting stage is taken and leaves the plan as it was.
bool ChatPlanBuilding::takeTypedText(const QString& typed, std::function<void()> done)
{
    if (!buildPlan_ || !context_.conversationId)
        return false;
    const QString text = text::trimmed(typed);
    const Stage stage = buildPlan_->stage;
    if (stage.kind != Stage::Kind::awaitInstructions && stage.kind != Stage::Kind::awaitSemanticQuery)
        return false;
    if (text.isEmpty()) {
        done();
        return true;
    }
    if (stage.kind == Stage::Kind::awaitInstructions) {
        // Leaving the waiting stage before the summary is stored keeps a second send from being
        // taken as instructions too. If storing fails the stage is put back, so the learner can
        // send the instructions again.
        buildPlan_->stage = Stage::of(Stage::Kind::ready);
        showPlanSummary(text, context_.scope.repositorySetId(), *context_.conversationId, [this, done](bool shown) {
            if (!shown && buildPlan_)
                buildPlan_->stage = Stage::of(Stage::Kind::awaitInstructions);
            done();
        });
        return true;
    }
    // The typed text becomes the query on the file remembered in the stage. The plan then waits
    // for instructions, so the next text sent is read as those.
    setPlanFileAttachment(pdf(stage.fileHash, stage.displayName, text));
    buildPlan_->stage = Stage::of(Stage::Kind::awaitInstructions);
    // There is no tapped option to build on here, so an action is put together from the plan. Its
    // step only fills the field: every option made by askForInstructions replaces it through
    // withStep.
    Action from{.planId = buildPlan_->id,
                .tool = buildPlan_->tool.value_or(GenerationTool::flashcards()),
                .subject = buildPlan_->subject,
                .originalText = buildPlan_->originalText,
                .step = Action::BuildPlanChooseTool{}};
    askForInstructions(from);
    done();
    return true;
}

// Only posts the question; the caller sets the waiting stage, which is what lets the learner type
// instructions instead of tapping. A quiz gets four options, the other tools two. The current
// verbatim choice travels in the instruction options, so it is applied again when one is tapped.
void ChatPlanBuilding::askForInstructions(const ChatUiChoiceAction& from)
{
    const std::optional<bool> verbatim = buildPlan_ ? buildPlan_->quizCopyVerbatim : std::nullopt;
    QList<ChatUiChoiceOption> options;
    if (from.tool.kind == GenerationTool::Kind::quiz) {
        options << option(QStringLiteral("quiz_verbatim_on"), tr("Quiz: verbatim on"), tr("Exact wording where possible"),
                          withStep(from, Action::BuildPlanQuizVerbatim{true}))
                << option(QStringLiteral("quiz_verbatim_off"), tr("Quiz: verbatim off"), tr("Normal generation"),
                          withStep(from, Action::BuildPlanQuizVerbatim{false}));
    }
    options << option(QStringLiteral("no_instructions"), tr("No extra instructions"), std::nullopt,
                      withStep(from, Action::BuildPlanInstructions{false, verbatim}))
            << option(QStringLiteral("add_instructions"), tr("Add custom instructions"),
                      tr("Tell me what to focus on or how to format it"),
                      withStep(from, Action::BuildPlanInstructions{true, verbatim}));
    makeAssistantMessage(tr("Any custom instructions?"), choices(options));
}

// Loads the set's files and offers its PDFs. A missing repository is thrown inside the work, so it
// ends in the same failure message as a failed load. done receives true only when there is a PDF
// to choose.
void ChatPlanBuilding::askForPdf(const ChatUiChoiceAction& from, const QString& setId, std::function<void(bool)> done)
{
    context_.tasks.add(runTask(
        this,
        [repository = context_.dependencies.scopeSelection.setFilesRepository, setId] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Subject files"));
            return repository->fetchSetFilesWithPlanConfig(setId);
        },
        [this, from, done](const QList<SetFile>& files) {
            QList<ChatUiChoiceOption> options;
            for (const SetFile& file : files) {
                // The limit counts the PDFs kept, not the files looked at. Among 30 files with 15
                // PDFs, the first 12 PDFs in the order of the list are offered.
                if (options.size() == maximumPdfs)
                    break;
                if (!isPdfFile(file))
                    continue;
                // The file's id is passed on as the file hash that the later steps attach and read
                // the outline with.
                options << option(file.id, file.fileName,
                                  file.pageCount ? tr("%1 pages").arg(*file.pageCount) : QStringLiteral("PDF"),
                                  withStep(from, Action::BuildPlanChooseFile{file.id, QStringLiteral("pdf"), file.fileName}));
            }
            if (options.isEmpty()) {
                makeAssistantMessage(
                    tr("No PDFs found. Upload a PDF, or pick a note with + > Add to context, then try again."));
                done(false);
                return;
            }
            makeAssistantMessage(tr("Which PDF should I use?"), choices(options));
            done(true);
        },
        [this, done](const std::exception_ptr& error) {
            makeAssistantMessage(tr("Failed to load PDFs: %1").arg(FeatureLog::userMessage(error)));
            done(false);
        }));
}

namespace {

// Throws when there is no uploads repository, so the caller's failure handler covers both this and
// a failed read.
QList<PdfChapter> readOutlines(const std::shared_ptr<UploadsRepository>& repository, const QString& setId,
                               const QString& fileHash)
{
    if (!repository)
        throw SorvelError::notConfigured(QStringLiteral("Uploads"));
    return repository->fetchOutlines(setId, fileHash);
}

} // namespace

// Offers the ways to narrow a PDF. done takes no result, because both outcomes leave the learner
// with options to tap: when the outline cannot be read, the whole PDF and a search are still
// offered.
void ChatPlanBuilding::askForContext(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                                     const QString& setId, std::function<void()> done)
{
    // Carries no verbatim value, so tapping it keeps the plan's earlier choice.
    const Action wholePdf = withStep(from, Action::BuildPlanUseWholePdf{fileHash, std::nullopt});
    context_.tasks.add(runTask(
        this,
        [repository = context_.dependencies.scopeSelection.uploadsRepository, setId, fileHash] {
            return readOutlines(repository, setId, fileHash);
        },
        [this, from, fileHash, fileDisplayName, wholePdf, done](const QList<PdfChapter>& chapters) {
            const bool hasSubject = !from.subject.isEmpty();
            QList<ChatUiChoiceOption> options;
            // With a subject the first search option carries it as the query and goes straight on.
            // Without one it carries none, so tapping it leads to typing a query, just as the
            // custom search does.
            options << option(QStringLiteral("context_menu"), tr("Choose a section"),
                              tr("Pick a chapter from the table of contents"),
                              withStep(from, Action::BuildPlanContext{fileHash, fileDisplayName,
                                                                      QStringLiteral("chapter_picker")}))
                    << option(QStringLiteral("semantic_default"),
                              hasSubject ? tr("Search for “%1”").arg(from.subject) : tr("Search relevant pages"),
                              tr("Concept-based search"),
                              withStep(from, Action::BuildPlanSemantic{
                                                 fileHash, hasSubject ? std::optional(from.subject) : std::nullopt}))
                    << option(QStringLiteral("semantic_custom"), tr("Search for a different focus"),
                              tr("You’ll type the query next"), withStep(from, Action::BuildPlanSemantic{fileHash}))
                    << option(QStringLiteral("whole_pdf"), tr("Use the whole PDF"), tr("No scope filtering"), wholePdf);
            if (from.tool.kind == GenerationTool::Kind::quiz)
                options << option(QStringLiteral("quiz_verbatim_whole"), tr("Copy exam verbatim (word-for-word)"),
                                  tr("Exact wording; uses the entire PDF"),
                                  withStep(from, Action::BuildPlanUseWholePdf{fileHash, true}));
            // The count is capped by the list's size, since first() must not be asked for more
            // than there is. A quiz on a PDF with ten chapters gets five fixed options and eight
            // chapters, 13 in all; the last two chapters are reached through "Choose a section".
            for (const PdfChapter& chapter : chapters.first(std::min(contextChapters, chapters.size())))
                options << chapterOption(from, fileHash, fileDisplayName, chapter);
            makeAssistantMessage(tr("Okay — which context should I use?"), choices(options));
            done();
        },
        [this, from, fileHash, wholePdf, done](const std::exception_ptr&) {
            makeAssistantMessage(tr("Failed to load table of contents. Use the whole PDF or semantic search instead."));
            makeAssistantMessage(
                tr("Pick an option:"),
                choices({option(QStringLiteral("whole_pdf"), tr("Use the whole PDF"), std::nullopt, wholePdf),
                         option(QStringLiteral("semantic_custom"), tr("Search relevant pages"), std::nullopt,
                                withStep(from, Action::BuildPlanSemantic{fileHash}))}));
            done();
        }));
}

// Reads the outline again rather than receiving it from askForContext, as the tapped option
// carries only the file. Up to 20 chapters are offered. An empty outline ends like a failure, with
// a message and false, since there would be nothing to pick.
void ChatPlanBuilding::askForSection(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                                     const QString& setId, std::function<void(bool)> done)
{
    context_.tasks.add(runTask(
        this,
        [repository = context_.dependencies.scopeSelection.uploadsRepository, setId, fileHash] {
            return readOutlines(repository, setId, fileHash);
        },
        [this, from, fileHash, fileDisplayName, done](const QList<PdfChapter>& chapters) {
            if (chapters.isEmpty()) {
                makeAssistantMessage(tr("Failed to load table of contents. Use the whole PDF or semantic search instead."));
                done(false);
                return;
            }
            QList<ChatUiChoiceOption> options;
            for (const PdfChapter& chapter : chapters.first(std::min(sectionChapters, chapters.size())))
                options << chapterOption(from, fileHash, fileDisplayName, chapter);
            makeAssistantMessage(tr("Pick a section:"), choices(options));
            done(true);
        },
        [this, done](const std::exception_ptr&) {
            makeAssistantMessage(tr("Failed to load chapters."));
            done(false);
        }));
}

// Turns the plan and the composer's attachments into a summary card stored in the thread. The plan
// is cleared only after the card is stored, so a failed save leaves it for another try. Without a
// plan or a tool it posts a message and reports false.
void ChatPlanBuilding::showPlanSummary(const std::optional<QString>& instructions, const QString& setId,
                                       const QString& threadId, std::function<void(bool)> done)
{
    if (!buildPlan_ || !buildPlan_->tool) {
        makeAssistantMessage(tr("Missing tool for plan."));
        done(false);
        return;
    }
    const GenerationTool tool = *buildPlan_->tool;
    // Works on a copy of the options; the plan's own stay as they were if storing fails. Blank or
    // absent instructions leave the instructions already in the options in place.
    IntentPlanOptions options = buildPlan_->options.value_or(IntentPlanOptions::defaults());
    if (instructions && !text::isBlank(*instructions))
        options.promptInjection = text::trimmed(*instructions);
    // The quiz part is created only when there is a verbatim choice to put in it. With none made,
    // whatever the options already hold stays.
    if (tool.kind == GenerationTool::Kind::quiz && buildPlan_->quizCopyVerbatim) {
        if (!options.quiz)
            options.quiz = IntentPlanOptions::Quiz{};
        options.quiz->copyVerbatim = buildPlan_->quizCopyVerbatim;
    }
    // A copy taken now: the card, its tokens and the stored message all describe the same
    // attachments, even if the composer changes while the card is being stored.
    const QList<ChatAttachment> attachments = context_.state.attachments;
    const ChatUiPlanSummary summary{
        .attachments = attachments,
        .tokens = ChatPlanningSupport::summaryTokens(tool, options, attachments),
        .ctaLabel = tr("Generate"),
        .ctaDescription = tr("Runs in the background. Results show up in this set when ready."),
        .action = ChatUiPlanSummaryAction{ChatUiPlanSummaryAction::Intent{{tool, options}}}};
    const ChatMessagePayload ui{ChatUiPayload{summary}.rawDictionary()};
    // Not in the task bag: the summary the learner talked through is stored when the chat closes
    // meanwhile, and shows with its button when it opens again.
    runTask(
        this,
        [repository = context_.dependencies.chatRepository, setId, threadId, attachments, ui] {
            return repository->logMessage(setId, threadId, ChatRole::assistant, tr("Ready when you are."), attachments, ui);
        },
        [this, done](const ChatMessage& stored) {
            // Put in by id, so a copy of the stored message already in the list is replaced rather
            // than doubled.
            upsertMessage(stored);
            buildPlan_.reset();
            emit changed();
            done(true);
        },
        [this, done](const std::exception_ptr& error) {
            makeAssistantMessage(tr("Failed to save plan: %1").arg(FeatureLog::userMessage(error)));
            done(false);
        });
}

// Starts the job behind a card's button. A press is ignored, with done called at once, when there
// is no conversation or the card has been used. Imports go through the pending generations store,
// the other jobs straight to the repository; both then settle the card.
void ChatPlanBuilding::runPlanSummary(const QString& messageId, const ChatUiPlanSummary& summary, std::function<void()> done)
{
    if (!done)
        done = [] {};
    const std::shared_ptr<PreferencesStore> preferences = context_.services.preferences;
    // Two marks guard the card: usedPlanSummaries_ covers this object's lifetime, and the
    // preference covers a chat opened again after the job started but before its card was cleared
    // in the store.
    if (!context_.conversationId || usedPlanSummaries_.contains(messageId) ||
        (preferences && preferences->boolValue(startedCardKey(messageId)))) {
        done();
        return;
    }
    const QString setId = context_.scope.repositorySetId();
    const QString threadId = *context_.conversationId;
    context_.state.errorMessage.reset();
    std::optional<ChatPlanSummaryJob> prepared;
    try {
        // Preparing comes before the card is marked as used, so a plan that cannot be prepared
        // shows its error and can be pressed again.
        prepared = ChatMessageCoordinator::prepare(summary, context_.state.attachments, setId);
    } catch (const std::exception& error) {
        context_.state.errorMessage = FeatureLog::userMessage(error);
        emit changed();
        done();
        return;
    }
    const ChatPlanSummaryJob job = std::move(*prepared);
    // The button does not disable itself: a press while the job starts must not start another.
    usedPlanSummaries_.insert(messageId);
    emit changed();

    const std::shared_ptr<GenerationRepository> generation = context_.dependencies.generationRepository;
    // Gives the press back: the mark is removed, so the button works again after a failed start.
    // The callback may run after the chat has closed, hence the guarded pointer; in that case
    // nothing is shown and done is not called.
    const auto failedToStart = [self = QPointer(this), messageId, done](const std::exception_ptr& error) {
        if (!self)
            return;
        self->usedPlanSummaries_.remove(messageId);
        self->context_.state.errorMessage = FeatureLog::userMessage(error);
        emit self->changed();
        done();
    };
    if (!generation) {
        failedToStart(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("Generation"))));
        return;
    }
    // Holds by value what settling needs, so the work can go on without this object.
    const StartedCard card{.chats = context_.dependencies.chatRepository,
                           .preferences = preferences,
                           .setId = setId,
                           .threadId = threadId,
                           .messageId = messageId,
                           .text = job.startedText(),
                           .attachments = job.attachments};
    if (job.isImport()) {
        PendingGenerationsStore* store = context_.services.pendingGenerations;
        if (!store) {
            failedToStart(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("PendingGenerationsStore"))));
            return;
        }
        // The request of an import must be a quiz request, as std::get throws for any other type.
        // The callback gets an empty error once the job has started; only then is the card
        // settled.
        store->track(setId, job.label, std::get<QuizGenerationRequest>(job.request), generation,
                    [self = QPointer(this), card, failedToStart, done](const std::exception_ptr& error) {
                        if (error)
                            failedToStart(error);
                        else
                            settleStartedCard(self, card, done);
                    });
        return;
    }
    // Not in the model's bag: once the job has started, its card is settled even when the chat has
    // closed; only what the screen shows waits for the model.
    runTask(
        this,
        [generation, job, card] {
            // The order matters: if starting throws, settled is not reached, no preference is
            // written and failedToStart allows another press. Once the job has started, troubles
            // with the card come back as an outcome and not as a failed start.
            startJob(*generation, job);
            return settled(card);
        },
        [self = QPointer(this), messageId, done](const Settled& outcome) { self->showSettled(messageId, outcome, done); },
        failedToStart);
}

// Takes the button off the stored card and logs the message that the job has started. Failures are
// returned as a value, because thrown ones would reach failedToStart and let the running job be
// started again. Cancellation is the exception and is thrown on.
ChatPlanBuilding::Settled ChatPlanBuilding::settled(const StartedCard& card)
{
    // The job runs: until its stored card is gone, a chat opened again must not start it twice.
    if (card.preferences)
        card.preferences->setBool(startedCardKey(card.messageId), true);
    Settled outcome;
    try {
        // The preference is removed only after the stored card has lost its button. If this update
        // throws, the preference stays and goes on blocking the card in a chat opened later. If
        // only the logging below fails, the card is already cleared and the mark no longer needed.
        card.chats->updateMessageUi(card.setId, card.threadId, card.messageId, std::nullopt);
        if (card.preferences)
            card.preferences->remove(startedCardKey(card.messageId));
        outcome = card.chats->logMessage(card.setId, card.threadId, ChatRole::assistant, card.text, card.attachments,
                                         std::nullopt);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        outcome = std::current_exception();
    }
    return outcome;
}

// Brings the screen in line with what settled did. On success the card loses its button and the
// started message joins the list. On failure only the error is shown. Either way the id stays in
// usedPlanSummaries_, and done is called.
void ChatPlanBuilding::showSettled(const QString& messageId, const Settled& outcome, const std::function<void()>& done)
{
    if (const auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
        // The job runs: the card stays, and this chat does not start it again.
        context_.state.errorMessage = FeatureLog::userMessage(*failure);
    } else {
        for (ChatMessage& message : context_.state.messages)
            if (message.id == messageId) {
                message.ui.reset();
                break;
            }
        upsertMessage(std::get<ChatMessage>(outcome));
    }
    emit changed();
    done();
}

// One key for each card: message "m1" gives "sorvel.planSummary.started.m1". Setting, checking and
// removing the mark all go through here, so they agree on the name.
PreferenceKey ChatPlanBuilding::startedCardKey(const QString& messageId)
{
    return {QStringLiteral("sorvel.planSummary.started.") + messageId};
}

// Settles the card of an import that has started, whether or not the chat is still open. It is
// handed a guarded pointer because the store's callback can outlive the chat.
void ChatPlanBuilding::settleStartedCard(const QPointer<ChatPlanBuilding>& self, const StartedCard& card,
                                         std::function<void()> done)
{
    if (!self) {
        // With the chat gone the stored card is still updated, but there is no screen to refresh
        // and done is not called. The failure is thrown again so that it leaves the detached work
        // as an error instead of being dropped with the outcome.
        runDetached([card] {
            const Settled outcome = settled(card);
            if (const auto* failure = std::get_if<std::exception_ptr>(&outcome))
                std::rethrow_exception(*failure);
        });
        return;
    }
    // The work captures only the card, not the chat; the chat is used again in the callback that
    // shows the outcome.
    runTask(
        self.data(), [card] { return settled(card); },
        [self, messageId = card.messageId, done](const Settled& outcome) { self->showSettled(messageId, outcome, done); },
        "chat.planSummary.settle");
}

} // namespace sorvel

#include "moc_ChatPlanBuilding.cpp"
