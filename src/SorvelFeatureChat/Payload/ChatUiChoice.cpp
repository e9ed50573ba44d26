/*
 * Turns the buttons of a choices card, and the plan-building step a button can carry, into JSON
 * and back. Reading takes the kind and the common fields first, then readStep picks the variant
 * alternative for that kind and reads its own keys. Writing goes the other way: the index of the
 * held alternative selects the kind from a table, and a visitor adds that alternative's keys to
 * the same flat object. A new step therefore needs an entry in the variant, the table, readStep
 * and the visitor.
 */
#include "SorvelFeatureChat/Payload/ChatUiChoice.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Overloaded.h"

namespace sorvel {

namespace {

// In the order of the step's alternatives.
const char* const kinds[] = {"build_plan_choose_tool", "build_plan_choose_file", "build_plan_pick_chapter",
                             "build_plan_semantic",    "build_plan_instructions", "build_plan_quiz_verbatim",
                             "build_plan_context",     "build_plan_use_whole_pdf"};

using Action = ChatUiChoiceAction;

// The structs are filled by position, so the keys must be read in the order in which the fields
// are declared. Several neighbours are QString, and swapping two of them would still compile and
// put, say, the display name into the file kind.
Action::Step readStep(const json::Reader& in, const QString& kind)
{
    // An absent flag stays unset instead of becoming false, so toJson can leave the key out again.
    if (kind == QLatin1String("build_plan_choose_tool"))
        return Action::BuildPlanChooseTool{in.optional<bool>("shouldCopyVerbatim")};
    if (kind == QLatin1String("build_plan_choose_file"))
        return Action::BuildPlanChooseFile{in.required<QString>("fileHash"), in.required<QString>("fileKind"),
                                           in.required<QString>("fileDisplayName")};
    if (kind == QLatin1String("build_plan_pick_chapter"))
        return Action::BuildPlanPickChapter{in.required<QString>("fileHash"),    in.required<QString>("fileDisplayName"),
                                            in.required<QString>("chapterId"),   in.required<QString>("chapterTitle"),
                                            in.required<qint64>("startPage"),    in.required<qint64>("endPage")};
    if (kind == QLatin1String("build_plan_semantic"))
        return Action::BuildPlanSemantic{in.required<QString>("fileHash"), in.optional<QString>("query")};
    if (kind == QLatin1String("build_plan_instructions"))
        return Action::BuildPlanInstructions{in.required<bool>("wantsInstructions"), in.optional<bool>("quizCopyVerbatim")};
    if (kind == QLatin1String("build_plan_quiz_verbatim"))
        return Action::BuildPlanQuizVerbatim{in.required<bool>("value")};
    if (kind == QLatin1String("build_plan_context"))
        return Action::BuildPlanContext{in.required<QString>("fileHash"), in.required<QString>("fileDisplayName"),
                                        in.required<QString>("mode")};
    if (kind == QLatin1String("build_plan_use_whole_pdf"))
        return Action::BuildPlanUseWholePdf{in.required<QString>("fileHash"), in.optional<bool>("quizCopyVerbatim")};
    // The prepended key makes the error point at "kind"; no fallback step is chosen for an unknown
    // one.
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown value \"%1\"").arg(kind)).prependKey(QStringLiteral("kind"));
}

} // namespace

ChatUiChoiceAction ChatUiChoiceAction::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString kind = in.required<QString>("kind");
    ChatUiChoiceAction action;
    action.planId = in.required<QString>("planId");
    action.tool = GenerationTool::fromRaw(in.required<QString>("tool"));
    action.subject = in.required<QString>("subject");
    action.originalText = in.required<QString>("originalText");
    // The step comes last, so an object with both an unknown kind and no "planId" fails on the
    // missing "planId".
    action.step = readStep(in, kind);
    return action;
}

QJsonValue ChatUiChoiceAction::toJson() const
{
    json::Writer out;
    // The table is indexed by the alternative's position: a BuildPlanSemantic step has index 3 and
    // gets "build_plan_semantic". The compiler does not check that the two orders agree, so an
    // alternative inserted into the variant must go to the same place in the table, or later steps
    // are written under a neighbour's kind.
    out.set("kind", QString::fromLatin1(kinds[step.index()]))
        .set("planId", planId)
        .set("tool", tool.rawValue())
        .set("subject", subject)
        .set("originalText", originalText);
    // Step keys land beside the common ones, so a step must not name a field "kind", "planId",
    // "tool", "subject" or "originalText".
    std::visit(Overloaded{[&](const BuildPlanChooseTool& s) { out.setIfPresent("shouldCopyVerbatim", s.shouldCopyVerbatim); },
                          [&](const BuildPlanChooseFile& s) {
                              out.set("fileHash", s.fileHash).set("fileKind", s.fileKind).set("fileDisplayName", s.fileDisplayName);
                          },
                          [&](const BuildPlanPickChapter& s) {
                              out.set("fileHash", s.fileHash)
                                  .set("fileDisplayName", s.fileDisplayName)
                                  .set("chapterId", s.chapterId)
                                  .set("chapterTitle", s.chapterTitle)
                                  .set("startPage", s.startPage)
                                  .set("endPage", s.endPage);
                          },
                          [&](const BuildPlanSemantic& s) { out.set("fileHash", s.fileHash).setIfPresent("query", s.query); },
                          [&](const BuildPlanInstructions& s) {
                              out.set("wantsInstructions", s.wantsInstructions).setIfPresent("quizCopyVerbatim", s.quizCopyVerbatim);
                          },
                          [&](const BuildPlanQuizVerbatim& s) { out.set("value", s.value); },
                          [&](const BuildPlanContext& s) {
                              out.set("fileHash", s.fileHash).set("fileDisplayName", s.fileDisplayName).set("mode", s.mode);
                          },
                          [&](const BuildPlanUseWholePdf& s) {
                              out.set("fileHash", s.fileHash).setIfPresent("quizCopyVerbatim", s.quizCopyVerbatim);
                          }},
               step);
    return out.value();
}

ChatUiChoiceOption ChatUiChoiceOption::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // A missing action leaves a plain button, but an action that is present and does not decode
    // fails the whole option.
    return {.id = in.required<QString>("id"),
            .label = in.required<QString>("label"),
            .description = in.optional<QString>("description"),
            .action = in.optional<ChatUiChoiceAction>("action"),
            .disabled = in.optional<bool>("disabled")};
}

QJsonValue ChatUiChoiceOption::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("label", label)
        .setIfPresent("description", description)
        .setIfPresent("action", action)
        .setIfPresent("disabled", disabled)
        .value();
}

} // namespace sorvel
