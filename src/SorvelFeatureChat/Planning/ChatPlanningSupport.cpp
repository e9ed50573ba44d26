/*
 * Turns a generation tool, its options and the attachments into a scope, the labels shown for it
 * and a job with a filled request. One path serves both the card and its button: planScope picks
 * the attachment that decides, resolvedScope reshapes its scope by the options, and scopeLabel
 * names the result. summaryTokens lays this out as chips, while prepare first unpacks the
 * summary's action with generationPlan and then builds the request for the tool. The functions
 * keep no state between calls; prepare reports a refusal by throwing.
 */
#include "SorvelFeatureChat/Planning/ChatPlanningSupport.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The structs here are not QObjects, so this supplies the tr they lack, with "Chat" as the
// translation context. Without a matching translation Qt returns the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("Chat", text);
}

// Folds unset, empty and blank into nullopt, so callers can choose a fallback with one test. For
// example "  cells " becomes "cells" and "   " becomes nullopt.
std::optional<QString> trimmedValue(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString out = text::trimmed(*value);
    return out.isEmpty() ? std::nullopt : std::optional(out);
}

bool isImage(const ChatAttachment& attachment)
{
    return std::holds_alternative<ChatAttachment::Image>(attachment.value);
}

// The attachment's own label; nothing for a photo or a scope of subjects.
std::optional<QString> fileLabel(const std::optional<ChatAttachment>& attachment)
{
    if (!attachment)
        return std::nullopt;
    // The generic lambda takes the alternatives that the first two do not name, so each of those
    // must have a label member or the visit fails to compile.
    return std::visit(Overloaded{[](const ChatAttachment::Image&) -> std::optional<QString> { return std::nullopt; },
                                 [](const ChatAttachment::Subjects&) -> std::optional<QString> { return std::nullopt; },
                                 [](const auto& file) -> std::optional<QString> { return file.label; }},
                      attachment->value);
}

// An unset copyVerbatim compares unequal to true and so counts as no import. The request's intent,
// the start message and isImport all rest on this one test.
bool isQuizImport(const GenerationTool& tool, const IntentPlanOptions& options)
{
    return tool.kind == GenerationTool::Kind::quiz && options.quiz && options.quiz->copyVerbatim == true;
}

} // namespace

QString ChatPlanningSupport::toolLabel(const GenerationTool& tool)
{
    switch (tool.kind) {
    case GenerationTool::Kind::flashcards:
        return tr("Flashcards");
    case GenerationTool::Kind::quiz:
        return tr("Quiz");
    case GenerationTool::Kind::studyGuide:
        return tr("Study guide");
    case GenerationTool::Kind::unknown:
        // Leaves the switch for the general label, so a tool this app does not know still gets a
        // readable chip; prepare is where such a tool is refused.
        break;
    }
    return tr("Generation");
}

std::optional<ChatAttachment> ChatPlanningSupport::firstFileAttachment(const QList<ChatAttachment>& attachments)
{
    // List order decides: from a photo, PDF A and PDF B this returns PDF A, and PDF B has no say
    // in the scope. A scope of subjects is not a photo, so it can be returned too, although
    // fileLabel has no label for it.
    for (const ChatAttachment& attachment : attachments)
        if (!isImage(attachment))
            return attachment;
    return std::nullopt;
}

GenerationRequestScope ChatPlanningSupport::resolvedScope(const GenerationRequestScope& base,
                                                          const IntentPlanOptions& options)
{
    const std::optional<GenerationScopeMode> mode = parseGenerationScopeMode(options.scope);
    // An unset or unrecognised scope word keeps the attachment's scope whole, including whatever
    // mode it already had.
    if (!mode)
        return base;
    // Starts afresh with the file's identity and the new mode. Anything else the base held, such
    // as page indices or a chapter, is dropped unless a case below puts it back, so details of the
    // old mode cannot leak into the new one.
    GenerationRequestScope scope{.fileHash = base.fileHash, .sourceSetDocumentId = base.sourceSetDocumentId, .mode = mode};
    switch (*mode) {
    case GenerationScopeMode::semantic: {
        // The options' query wins and the base's is the fallback: "  osmosis " over a base query
        // "cells" gives "osmosis", while a blank one gives "cells".
        const auto query = trimmedValue(options.query) ? trimmedValue(options.query) : trimmedValue(base.query);
        if (!query)
            return base;
        scope.query = query;
        scope.topK = 20;
        return scope;
    }
    case GenerationScopeMode::whole:
        return scope;
    case GenerationScopeMode::chapter: {
        // The attachment's own chapter wins over the options' here.
        const auto chapter = trimmedValue(base.chapterId) ? trimmedValue(base.chapterId) : trimmedValue(options.chapterId);
        if (!chapter)
            return base;
        scope.chapterId = chapter;
        return scope;
    }
    }
    // Reached only by a mode value outside the cases above, since each of them returns.
    return base;
}

std::optional<QString> ChatPlanningSupport::fileTitle(const std::optional<ChatAttachment>& attachment)
{
    const std::optional<QString> label = trimmedValue(fileLabel(attachment));
    // The test of label comes first because a present label implies a present attachment; swapping
    // the two would dereference an empty optional.
    if (!label || !std::holds_alternative<ChatAttachment::PdfChapter>(attachment->value))
        return label;
    // "Biology › Cells" gives "Biology". A label with nothing but spaces before the mark gives
    // nullopt, and scopeLabel then has its own fallbacks.
    return trimmedValue(label->section(u'›', 0, 0));
}

std::optional<QString> ChatPlanningSupport::scopeLabel(const GenerationRequestScope& scope,
                                                       const std::optional<ChatAttachment>& attachment)
{
    const std::optional<QString> title = fileTitle(attachment);
    const std::optional<QString> label = trimmedValue(fileLabel(attachment));
    if (!scope.mode)
        return label;
    // A plan over the whole file or a search should not carry a chapter's name, so "Biology ›
    // Cells" is shown as "Biology" here. The full label is used only when no title can be cut from
    // it.
    if (*scope.mode != GenerationScopeMode::chapter)
        return title ? title : label;
    const GenerationRequestScope own = attachment ? GenerationRequestScope::normalized(*attachment) : GenerationRequestScope{};
    // The attachment's label already names the chapter when the scope is the attachment's own
    // chapter. A chapter that came from the options is known only by its id, so a file titled
    // "Biology" is shown as "Biology chapter" instead.
    if (own.mode == GenerationScopeMode::chapter && own.chapterId == scope.chapterId)
        return label;
    return title ? tr("%1 chapter").arg(*title) : tr("Chapter scope");
}

std::pair<GenerationRequestScope, std::optional<ChatAttachment>> ChatPlanningSupport::planScope(
    const QList<ChatAttachment>& attachments, const IntentPlanOptions& options)
{
    const std::optional<ChatAttachment> file = firstFileAttachment(attachments);
    const GenerationRequestScope base = file ? GenerationRequestScope::normalized(*file) : GenerationRequestScope{};
    return {resolvedScope(base, options), file};
}

QList<ChatUiPlanSummaryToken> ChatPlanningSupport::summaryTokens(const GenerationTool& tool,
                                                                const IntentPlanOptions& options,
                                                                const QList<ChatAttachment>& attachments)
{
    const QString accent = QStringLiteral("accent");
    const QString plain = QStringLiteral("default");
    const QString muted = QStringLiteral("muted");
    QList<ChatUiPlanSummaryToken> tokens{{toolLabel(tool), accent}};
    // The same call prepare makes, so for equal attachments and options the chip and the job's
    // label agree.
    const auto [scope, file] = planScope(attachments, options);
    if (const auto label = scopeLabel(scope, file))
        tokens.append({*label, plain});
    else
        tokens.append({tr("Pick a scope"), muted});
    // The query is read from the resolved scope and not from the options, so a focus that came
    // with the attachment is shown too.
    if (const auto focus = trimmedValue(scope.query)) {
        // Characters as the reader sees them: a letter and its marks are one.
        QString shown = text::prefixGraphemes(*focus, 40);
        // The sizes count UTF-16 units, but shown is a prefix of focus, so a smaller size means
        // something was cut. The text is then cut again at 39 to make room for the ellipsis: 40
        // characters stay as they are, 41 become 39 and "…".
        if (shown.size() < focus->size())
            shown = text::prefixGraphemes(*focus, 39) + u'…';
        tokens.append({tr("Focus: %1").arg(shown), plain});
    }
    if (trimmedValue(options.promptInjection))
        tokens.append({tr("Custom instructions"), plain});
    else
        tokens.append({tr("No custom instructions"), muted});
    if (tool.kind == GenerationTool::Kind::quiz && options.quiz) {
        if (options.quiz->copyVerbatim == true)
            tokens.append({tr("Verbatim"), accent});
        // An unset, zero or negative count adds no chip.
        if (options.quiz->questionCount && *options.quiz->questionCount > 0)
            tokens.append({tr("%1 questions").arg(*options.quiz->questionCount), plain});
    }
    return tokens;
}

ChatUiGenerationPlanPayload ChatPlanningSupport::generationPlan(const ChatUiPlanSummaryAction& action)
{
    // An intent already holds a complete plan and passes through unchanged; the defaults below
    // apply only to a build.
    if (const auto* intent = std::get_if<ChatUiPlanSummaryAction::Intent>(&action.value))
        return intent->plan;
    const auto& build = std::get<ChatUiPlanSummaryAction::Build>(action.value);
    ChatUiGenerationPlanPayload plan{build.tool, IntentPlanOptions::defaults()};
    // Blank instructions leave the default in place. Others are stored as written, with the spaces
    // around them.
    if (build.instructions && !text::isBlank(*build.instructions))
        plan.options.promptInjection = build.instructions;
    // Replaces the quiz options as a whole, so only copyVerbatim can be set by a build. A quiz
    // built here always has a quiz record, even when the action had no quiz options.
    if (build.tool.kind == GenerationTool::Kind::quiz)
        plan.options.quiz = IntentPlanOptions::Quiz{
            .copyVerbatim = build.quizOptions ? build.quizOptions->copyVerbatim : std::nullopt};
    return plan;
}

ChatMessage ChatPlanningSupport::localAssistantMessage(const QString& uuid, const QString& text,
                                                       const std::optional<ChatUiPayload>& payload, const QDateTime& now)
{
    ChatMessage message;
    message.id = QStringLiteral("ui-") + uuid;
    message.role = ChatRole::assistant;
    message.text = text;
    message.createdAt = now;
    message.transient = true;
    // The payload is stored in its raw dictionary form; without one the message is plain text.
    if (payload)
        message.ui = ChatMessagePayload{payload->rawDictionary()};
    return message;
}

bool ChatPlanSummaryJob::isImport() const
{
    return isQuizImport(tool, options);
}

QString ChatPlanSummaryJob::startedText() const
{
    return ChatMessageCoordinator::startedMessageText(tool, label, options);
}

ChatPlanSummaryJob ChatMessageCoordinator::prepare(const ChatUiPlanSummary& summary,
                                                   const QList<ChatAttachment>& composerAttachments,
                                                   const QString& subjectId)
{
    // A list that is present but empty counts as none, so the composer's attachments are used in
    // that case too.
    const QList<ChatAttachment> attachments =
        summary.attachments && !summary.attachments->isEmpty() ? *summary.attachments : composerAttachments;
    if (!summary.action)
        throw SorvelError::validation(tr("Missing plan action."));
    const ChatUiGenerationPlanPayload plan = ChatPlanningSupport::generationPlan(*summary.action);
    const IntentPlanOptions& options = plan.options;
    const auto [scope, file] = ChatPlanningSupport::planScope(attachments, options);
    // Used in the start message, so a plan without a nameable scope still reads as a sentence:
    // "Started generating flashcards (scope)."
    const QString label = ChatPlanningSupport::scopeLabel(scope, file).value_or(tr("scope"));

    // The empty flashcards request only fills the variant for now. Each known tool below assigns
    // its own request before the job is returned, and the other paths throw, so a new tool must
    // assign one as well.
    ChatPlanSummaryJob job{plan.tool, options, attachments, label, FlashcardsGenerationRequest{}};
    switch (plan.tool.kind) {
    case GenerationTool::Kind::flashcards: {
        FlashcardsGenerationRequest request{.setId = subjectId, .scope = scope, .chosenLanguage = options.language,
                                            .promptInjection = options.promptInjection};
        if (options.flashcards) {
            request.copyVerbatim = options.flashcards->copyVerbatim;
            request.useKeywordGen = options.flashcards->useKeywordGen;
            request.isBiteSizeMode = options.flashcards->isBiteSizeMode;
            request.makeClozeCards = options.flashcards->makeClozeCards;
        }
        job.request = request;
        break;
    }
    case GenerationTool::Kind::quiz: {
        QuizGenerationRequest request;
        // The intent follows the same test as the start message, so the text cannot announce an
        // import while the request asks for a generated quiz.
        request.intent = isQuizImport(plan.tool, options) ? QStringLiteral("import") : QStringLiteral("generate");
        request.setId = subjectId;
        request.scope = scope;
        request.chosenLanguage = options.language;
        request.promptInjection = options.promptInjection;
        if (options.quiz) {
            request.quizName = options.quiz->quizName;
            request.questionCount = options.quiz->questionCount;
            request.answerMode = options.quiz->answerMode;
            request.copyVerbatim = options.quiz->copyVerbatim;
        }
        job.request = request;
        break;
    }
    case GenerationTool::Kind::studyGuide: {
        // Tests the resolved scope, which takes its file hash from the deciding attachment; with
        // only photos attached there is none and the guide is refused.
        if (!scope.fileHash || scope.fileHash->isEmpty())
            throw SorvelError::validation(tr("Study guides require a PDF scope."));
        // Works on a copy because a scope that resolvedScope returned unchanged may still hold
        // page indices, and the guide's request must go out without them.
        GenerationRequestScope withoutPages = scope;
        withoutPages.pageIndices.reset();
        StudyGuideGenerationRequest request{.setId = subjectId, .scope = withoutPages, .chosenLanguage = options.language,
                                            .promptInjection = options.promptInjection};
        if (options.studyGuide)
            request.copyVerbatim = options.studyGuide->copyVerbatim;
        job.request = request;
        break;
    }
    case GenerationTool::Kind::unknown:
        throw SorvelError::validation(tr("Unknown tool: %1").arg(plan.tool.rawValue()));
    }
    return job;
}

QString ChatMessageCoordinator::startedMessageText(const GenerationTool& tool, const QString& label,
                                                   const IntentPlanOptions& options)
{
    switch (tool.kind) {
    case GenerationTool::Kind::flashcards:
        return tr("Started generating flashcards (%1).").arg(label);
    case GenerationTool::Kind::quiz:
        return isQuizImport(tool, options) ? tr("Started importing questions (%1).").arg(label)
                                           : tr("Started generating a quiz (%1).").arg(label);
    case GenerationTool::Kind::studyGuide:
        return tr("Started generating notes (%1).").arg(label);
    case GenerationTool::Kind::unknown:
        // prepare throws for an unknown tool, so the general text below serves callers that come
        // here directly.
        break;
    }
    return tr("Started generation (%1).").arg(label);
}

} // namespace sorvel
