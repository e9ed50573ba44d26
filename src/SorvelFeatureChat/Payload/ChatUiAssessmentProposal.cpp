/*
 * Reads an assessment proposal out of loosely typed data and answers the questions a view has
 * about it. `raw` is the source for the lookups, which are made afresh on each call with nothing
 * cached. The helpers return nothing both for a missing key and for a value of the wrong type, so
 * callers choose a default or skip the entry instead of failing. Plan details come from the
 * "proposal" object inside raw, while the receipt and the client operation id sit beside it.
 */
#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The pointer leads into the object passed in and is good only while that object lives unchanged.
// proposalOf() returns a copy, so callers keep it in a local before looking anything up. A key
// that holds null gives a pointer to a null value, not nullptr, which resolvesToNothing() depends
// on.
const AnyCodable* member(const AnyCodable::Object& object, const QString& key)
{
    const auto found = object.constFind(key);
    return found == object.constEnd() ? nullptr : &*found;
}

std::optional<QString> textAt(const AnyCodable::Object& object, const QString& key)
{
    const AnyCodable* value = member(object, key);
    return value && value->asString() ? std::optional(*value->asString()) : std::nullopt;
}

std::optional<AnyCodable::Object> object(const AnyCodable::Object& object, const QString& key)
{
    const AnyCodable* value = member(object, key);
    return value && value->asObject() ? std::optional(*value->asObject()) : std::nullopt;
}

std::optional<qint64> whole(const AnyCodable::Object& object, const QString& key)
{
    const AnyCodable* value = member(object, key);
    return value ? ChatUiFileChoice::intValue(*value) : std::nullopt;
}

// A missing proposal becomes an empty object, in which later lookups simply find nothing.
AnyCodable::Object proposalOf(const AnyCodable::Object& raw)
{
    return object(raw, QStringLiteral("proposal")).value_or(AnyCodable::Object{});
}

QString tr(const char* text)
{
    return QCoreApplication::translate("Chat", text);
}

} // namespace

std::optional<QString> ChatUiAssessmentProposal::proposalText(const QString& key) const
{
    return textAt(proposalOf(raw), key);
}

std::optional<AnyCodable::Object> ChatUiAssessmentProposal::proposalObject(const QString& key) const
{
    return object(proposalOf(raw), key);
}

QString ChatUiAssessmentProposal::status() const
{
    // A status that is missing or no text counts as refused, so such a proposal cannot pass for a
    // preview.
    return proposalText(QStringLiteral("status")).value_or(QStringLiteral("refused"));
}

QStringList ChatUiAssessmentProposal::items() const
{
    QStringList out;
    const AnyCodable::Object proposal = proposalOf(raw);
    const AnyCodable* list = member(proposal, QStringLiteral("items"));
    if (!list || !list->asArray())
        return out;
    for (const AnyCodable& element : *list->asArray()) {
        const AnyCodable::Object* item = element.asObject();
        if (!item)
            continue;
        // The statement wins and loId is the fallback. An element with neither is left out, so the
        // result can be shorter than the array.
        if (const auto statement = textAt(*item, QStringLiteral("statement")))
            out << *statement;
        else if (const auto objective = textAt(*item, QStringLiteral("loId")))
            out << *objective;
    }
    return out;
}

QList<ChatUiAssessmentProposal::PathwayOption> ChatUiAssessmentProposal::pathwayOptions() const
{
    QList<PathwayOption> out;
    const AnyCodable::Object proposal = proposalOf(raw);
    const AnyCodable* list = member(proposal, QStringLiteral("pathwayOptions"));
    if (!list || !list->asArray())
        return out;
    for (const AnyCodable& element : *list->asArray()) {
        const AnyCodable::Object* option = element.asObject();
        if (!option)
            continue;
        const std::optional<QString> name = textAt(*option, QStringLiteral("name"));
        // The name stands in only when pathwayId is missing or no text. A lone name "Biology"
        // serves as both id and name; a lone pathwayId " b1 " gives "b1" for both. A blank
        // pathwayId trims to nothing and the option is skipped.
        const QString id = text::trimmed(textAt(*option, QStringLiteral("pathwayId")).value_or(name.value_or(QString())));
        if (id.isEmpty())
            continue;
        out.append({id, name.value_or(id)});
    }
    return out;
}

bool ChatUiAssessmentProposal::resolvesToNothing() const
{
    // `generation` must be present and null, while examSession may be null or missing. A preview
    // with a null generation and no examSession gives true; without the generation key it gives
    // false.
    const AnyCodable::Object proposal = proposalOf(raw);
    const AnyCodable* generation = member(proposal, QStringLiteral("generation"));
    const AnyCodable* examSession = member(proposal, QStringLiteral("examSession"));
    return status() == QLatin1String("preview") && generation && generation->isNull() &&
           (!examSession || examSession->isNull());
}

std::optional<AnyCodable::Object> ChatUiAssessmentProposal::receipt() const
{
    return object(raw, QStringLiteral("receipt"));
}

bool ChatUiAssessmentProposal::isCommitted() const
{
    const auto found = receipt();
    // A receipt without a status text compares unequal and so is not committed.
    return found && textAt(*found, QStringLiteral("status")) == QLatin1String("committed");
}

std::optional<QString> ChatUiAssessmentProposal::receiptMessage() const
{
    const auto found = receipt();
    return found ? textAt(*found, QStringLiteral("message")) : std::nullopt;
}

bool ChatUiAssessmentProposal::isDuplicateReceipt() const
{
    const auto found = receipt();
    // flag points into the receipt that found holds, so found must stay in scope until the return.
    const AnyCodable* flag = found ? member(*found, QStringLiteral("idempotentDuplicate")) : nullptr;
    // asBool() tells whether there is a boolean, and its value is tested separately; otherwise a
    // stored false would count as a duplicate.
    return flag && flag->asBool() && *flag->asBool();
}

std::optional<QString> ChatUiAssessmentProposal::clientOperationId() const
{
    return textAt(raw, QStringLiteral("clientOperationId"));
}

QList<ChatUiPlanSummaryToken> ChatUiAssessmentProposal::tokens() const
{
    const QString accent = QStringLiteral("accent");
    const AnyCodable::Object proposal = proposalOf(raw);
    // Without a blueprint an empty plan stands in: kind falls back to condensed_set and the first
    // token reads "Practice set".
    const AnyCodable::Object plan = blueprint().value_or(AnyCodable::Object{});
    QList<ChatUiPlanSummaryToken> out;

    const QString kind = textAt(plan, QStringLiteral("kind")).value_or(QStringLiteral("condensed_set"));
    // Exactly one of these tokens opens the list, and an unknown kind is treated as a practice
    // set. A questionCount of 12 gives "Practice set · 12 questions"; 0 or no number gives plain
    // "Practice set".
    if (kind == QLatin1String("transposed_set")) {
        out.append({tr("Rewritten scenarios"), accent});
    } else if (kind == QLatin1String("exam_session")) {
        out.append({tr("Full mock exam"), accent});
    } else if (const auto count = whole(plan, QStringLiteral("questionCount")); count && *count >= 1) {
        out.append({tr("Practice set · %1 questions").arg(*count), accent});
    } else {
        out.append({tr("Practice set"), accent});
    }
    // Zero is shown here as "0 selected", whereas a count of 0 item sets is left out below.
    if (const auto resolved = whole(proposal, QStringLiteral("resolvedCount")))
        out.append({tr("%1 selected").arg(*resolved), accent});
    if (const auto scope = textAt(proposal, QStringLiteral("scopeLabel")); scope && !scope->isEmpty())
        out.append({*scope});
    if (const auto pathway = textAt(plan, QStringLiteral("pathway")); pathway && !pathway->isEmpty())
        out.append({tr("Pathway: %1").arg(*pathway)});
    if (const auto session = object(proposal, QStringLiteral("examSession")); session && !session->isEmpty()) {
        const auto totals = object(*session, QStringLiteral("totals"));
        if (const auto sets = totals ? whole(*totals, QStringLiteral("sets")) : std::nullopt; sets && *sets > 0)
            out.append({tr("%1 item sets").arg(*sets)});
        // Added whether or not the totals could be read.
        if (const auto timing = textAt(*session, QStringLiteral("timing")))
            out.append({*timing, QStringLiteral("muted")});
    }
    return out;
}

} // namespace sorvel
