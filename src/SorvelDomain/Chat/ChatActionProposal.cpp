/*
 * Reads an action card out of an untyped payload with small readers that return nothing on a wrong
 * type. decodeFields reads the required keys first, then the optional ones, and builds the
 * proposal only after both groups have passed. Nested readers hand a failure upward, so one bad
 * line or option rejects the whole card, while progress, items and locale are read outside those
 * checks. isOlderRevision uses the same helpers on the raw payloads and needs no full parse.
 */
#include "SorvelDomain/Chat/ChatActionProposal.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace sorvel {

namespace {

using Object = AnyCodable::Object;

// A reading that may fail: nothing means the enclosing record is unreadable.
template <class T>
using Read = std::optional<T>;

// The result points into the given object, so it must not outlive that object or a change to it.
const AnyCodable* at(const Object& object, const char* key)
{
    const auto it = object.constFind(QLatin1String(key));
    return it == object.constEnd() ? nullptr : &*it;
}

Read<QString> text(const AnyCodable* value)
{
    if (const QString* s = value ? value->asString() : nullptr)
        return *s;
    return std::nullopt;
}

Read<bool> flag(const AnyCodable* value)
{
    if (const bool* b = value ? value->asBool() : nullptr)
        return *b;
    return std::nullopt;
}

// A whole number, also when it came as a double that is whole and below 1e15 in magnitude.
Read<qint64> integer(const AnyCodable* value)
{
    if (!value)
        return std::nullopt;
    if (const qint64* i = value->asInteger())
        return *i;
    // A double of 3.0 gives 3 and 3.5 gives nothing. The magnitude test comes before the cast,
    // which keeps the value well inside qint64, and NaN fails it too.
    if (const double* d = value->asNumber(); d && std::abs(*d) < 1e15 && std::round(*d) == *d)
        return qint64(*d);
    return std::nullopt;
}

// Not an object reads as an empty one, which fails on its first required key: the same as none.
const Object* object(const AnyCodable* value)
{
    return value ? value->asObject() : nullptr;
}

// A strict optional key: absent gives the fallback, present must read. The outer nothing means
// the record fails.
template <class T, class Reader>
std::optional<std::optional<T>> strict(const Object& in, const char* key, Reader read)
{
    // There are three outcomes: an absent key gives a filled outer optional with an empty inner
    // one, a readable value fills both, and an unreadable value leaves the outer one empty.
    // Callers therefore test the outer optional for failure and pass the inner one on as the
    // field's value. A key stored with a null value counts as present and goes to the reader.
    const AnyCodable* value = at(in, key);
    if (!value)
        return std::optional<T>();
    std::optional<T> read_ = read(value);
    if (!read_)
        return std::nullopt;
    return read_;
}

// The key of the id is a parameter because the card's error object names it "code" instead of
// "id".
Read<ChatActionProposal::Copy> copy(const AnyCodable* value, const char* idKey = "id")
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto id = text(at(*o, idKey));
    auto words = text(at(*o, "text"));
    if (!id || !words)
        return std::nullopt;
    return ChatActionProposal::Copy{*id, *words};
}

Read<QList<QString>> texts(const AnyCodable* value)
{
    const AnyCodable::Array* array = value ? value->asArray() : nullptr;
    if (!array)
        return std::nullopt;
    QList<QString> out;
    out.reserve(array->size());
    for (const AnyCodable& element : *array) {
        const QString* s = element.asString();
        // One element that is not a string fails the whole list instead of being skipped; an empty
        // array gives an empty list.
        if (!s)
            return std::nullopt;
        out.append(*s);
    }
    return out;
}

template <class T, class Reader>
Read<QList<T>> list(const AnyCodable* value, Reader read)
{
    const AnyCodable::Array* array = value ? value->asArray() : nullptr;
    if (!array)
        return std::nullopt;
    QList<T> out;
    out.reserve(array->size());
    for (const AnyCodable& element : *array) {
        auto one = read(&element);
        // The element reader's failure becomes the list's failure, so a caller never gets a
        // shortened list.
        if (!one)
            return std::nullopt;
        out.append(std::move(*one));
    }
    return out;
}

Read<ChatActionProposal::Line> line(const AnyCodable* value)
{
    auto words = copy(value);
    if (!words)
        return std::nullopt;
    // copy has succeeded, so object(value) cannot be null here. A missing, mistyped or unknown
    // tone is dropped and the line is kept, unlike its id and text, which are required.
    std::optional<QString> tone = text(at(*object(value), "tone"));
    if (tone != QLatin1String("muted") && tone != QLatin1String("warning"))
        tone.reset();
    return ChatActionProposal::Line{*words, tone};
}

Read<ChatActionProposal::Option> option(const AnyCodable* value)
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto id = text(at(*o, "id"));
    auto label = copy(at(*o, "label"));
    auto available = flag(at(*o, "available"));
    // The lambda is needed because copy's default idKey is lost when the function itself is passed
    // as a reader. An absent detail passes the check below, but one without its text fails the
    // option.
    auto detail = strict<ChatActionProposal::Copy>(*o, "detail", [](auto v) { return copy(v); });
    auto reason = strict<ChatActionProposal::Copy>(*o, "reason", [](auto v) { return copy(v); });
    if (!id || !label || !available || !detail || !reason)
        return std::nullopt;
    return ChatActionProposal::Option{*id, *label, *detail, *available, *reason};
}

Read<ChatActionProposal::Choices> readChoices(const AnyCodable* value)
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto required = flag(at(*o, "required"));
    auto prompt = copy(at(*o, "prompt"));
    // An empty options array is accepted, while one unreadable option fails the choices and,
    // through strict in decodeFields, the whole card.
    auto options = list<ChatActionProposal::Option>(at(*o, "options"), option);
    if (!required || !prompt || !options)
        return std::nullopt;
    return ChatActionProposal::Choices{*required, *prompt, *options};
}

Read<ChatActionProposal::Undo> readUndo(const AnyCodable* value)
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto available = flag(at(*o, "available"));
    auto until = strict<QString>(*o, "until", text);
    // Words and code are read as a pair so that neither is kept without the other: a refusal that
    // lacks its code fails the undo record, and with it the card.
    auto refusal = strict<std::pair<ChatActionProposal::Copy, QString>>(
        *o, "refusal", [](const AnyCodable* v) -> Read<std::pair<ChatActionProposal::Copy, QString>> {
            auto words = copy(v);
            auto code = words ? text(at(*object(v), "code")) : std::nullopt;
            if (!code)
                return std::nullopt;
            return std::pair{*words, *code};
        });
    auto warning = strict<ChatActionProposal::Copy>(*o, "warning", [](auto v) { return copy(v); });
    auto note = strict<ChatActionProposal::Copy>(*o, "note", [](auto v) { return copy(v); });
    if (!available || !until || !refusal || !warning || !note)
        return std::nullopt;
    // The strict read above settles only that a present "until" is a string; whatever
    // parseServerTimestamp makes of it does not fail the record.
    ChatActionProposal::Undo out{.available = *available, .until = parseServerTimestamp(*until)};
    if (*refusal) {
        out.refusal = (*refusal)->first;
        out.refusalCode = (*refusal)->second;
    }
    out.warning = *warning;
    out.note = *note;
    return out;
}

Read<ChatActionProposal::Item> item(const AnyCodable* value)
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto label = text(at(*o, "label"));
    auto sub = strict<QString>(*o, "sub", text);
    if (!label || !sub)
        return std::nullopt;
    return ChatActionProposal::Item{*label, *sub};
}

Read<ChatActionProposal::Progress> readProgress(const AnyCodable* value)
{
    const Object* o = object(value);
    if (!o)
        return std::nullopt;
    auto done = integer(at(*o, "done"));
    auto total = integer(at(*o, "total"));
    // A malformed step discards the progress alone, because decodeFields stores this reader's
    // result without checking it.
    auto step = strict<ChatActionProposal::Copy>(*o, "step", [](auto v) { return copy(v); });
    if (!done || !total || !step)
        return std::nullopt;
    return ChatActionProposal::Progress{*done, *total, *step};
}

const QSet<QString>& states()
{
    // decodeFields rejects a card whose state is not in this set, so a new server state has to be
    // added here before its cards can be read.
    static const QSet<QString> words{QStringLiteral("open"),       QStringLiteral("applying"), QStringLiteral("applied"),
                                     QStringLiteral("failed"),     QStringLiteral("cancelled"), QStringLiteral("expired"),
                                     QStringLiteral("superseded"), QStringLiteral("undoing"),  QStringLiteral("undone")};
    return words;
}

// The words of the area vocabulary that occur, each once, in canonical order.
QList<QString> normalisedAreas(const QList<QString>& given)
{
    static const QList<QString> vocabulary{QStringLiteral("library"), QStringLiteral("subjects"), QStringLiteral("cards"),
                                           QStringLiteral("plan"), QStringLiteral("structure"), QStringLiteral("settings")};
    QList<QString> out;
    // Walking the vocabulary instead of the input gives the fixed order and drops repeats and
    // unknown words: "plan", "cards", "plan" becomes "cards", "plan".
    for (const QString& area : vocabulary) {
        if (given.contains(area))
            out.append(area);
    }
    return out;
}

bool isProposal(const Object& raw)
{
    // A missing or non-text kind is an empty optional, which compares unequal to the word.
    return text(at(raw, "kind")) == QLatin1String("action_proposal");
}

} // namespace

std::optional<ChatActionProposal> ChatActionProposal::parse(const std::optional<ChatMessagePayload>& payload)
{
    if (!payload)
        return std::nullopt;
    return decodeFields(payload->raw);
}

std::optional<ChatActionProposal> ChatActionProposal::decodeFields(const AnyCodable::Object& raw)
{
    // A missing "v" compares unequal to 1 and is rejected like any other version; a double 1.0
    // passes.
    if (!isProposal(raw) || integer(at(raw, "v")) != 1)
        return std::nullopt;
    auto proposalId = text(at(raw, "proposalId"));
    auto state = text(at(raw, "state"));
    auto rev = integer(at(raw, "rev"));
    auto revision = integer(at(raw, "revision"));
    auto family = text(at(raw, "family"));
    auto op = text(at(raw, "op"));
    auto title = copy(at(raw, "title"));
    auto expiresAt = text(at(raw, "expiresAt"));
    auto lines = list<Line>(at(raw, "lines"), line);
    // Without an "affects" object both lists stay unread and the check below rejects the card.
    // Either list may be empty, but both must be there.
    const Object* affects = object(at(raw, "affects"));
    auto areas = affects ? texts(at(*affects, "areas")) : std::nullopt;
    auto setIds = affects ? texts(at(*affects, "setIds")) : std::nullopt;
    // The order of the terms matters: proposalId and state are dereferenced only after their own
    // presence tests. An empty proposalId counts as missing.
    if (!proposalId || proposalId->isEmpty() || !state || !states().contains(*state) || !rev || !revision || !family
        || !op || !title || !expiresAt || !lines || !areas || !setIds)
        return std::nullopt;

    // These keys may be absent, but a present one must have the right type: no "changed" reads as
    // false, while "changed" holding a text rejects the card.
    auto choicesRead = strict<Choices>(raw, "choices", readChoices);
    auto choiceRead = strict<QString>(raw, "choice", text);
    auto irreversible = strict<bool>(raw, "irreversible", flag);
    auto changed = strict<bool>(raw, "changed", flag);
    auto retryAt = strict<QString>(raw, "retryAt", text);
    auto undoRead = strict<Undo>(raw, "undo", readUndo);
    auto receipt = strict<Copy>(raw, "receipt", [](auto v) { return copy(v); });
    auto error = strict<Copy>(raw, "error", [](auto v) { return copy(v, "code"); });
    if (!choicesRead || !choiceRead || !irreversible || !changed || !retryAt || !undoRead || !receipt || !error)
        return std::nullopt;

    // Designated initialisers must follow the member order of the struct. Each result dereferenced
    // here has passed one of the two checks above; items, itemsTotal and error keep their defaults
    // until they are filled below.
    ChatActionProposal proposal{.raw = raw,
                                .proposalId = *proposalId,
                                .state = *state,
                                .rev = *rev,
                                .revision = *revision,
                                .family = *family,
                                .op = *op,
                                .title = *title,
                                .lines = *lines,
                                .choices = *choicesRead,
                                .choice = *choiceRead,
                                .irreversible = irreversible->value_or(false),
                                .changed = changed->value_or(false),
                                .expiresAt = parseServerTimestamp(*expiresAt),
                                .progress = readProgress(at(raw, "progress")),
                                .retryAt = parseServerTimestamp(*retryAt),
                                .locale = text(at(raw, "locale")).value_or(QStringLiteral("en")),
                                .undo = *undoRead,
                                .receipt = *receipt,
                                .areas = normalisedAreas(*areas),
                                .setIds = *setIds};
    if (*error)
        proposal.error = Failure{(*error)->id, (*error)->text};
    if (const Object* items = object(at(raw, "items"))) {
        auto total = integer(at(*items, "total"));
        auto shown = list<Item>(at(*items, "shown"), item);
        // Total and sample are taken together or not at all, so one unreadable entry in "shown"
        // leaves a count of 0 and no items, and the card still stands.
        if (total && shown) {
            proposal.itemsTotal = *total;
            proposal.items = *shown;
        }
    }
    return proposal;
}

bool ChatActionProposal::isOlderRevision(const std::optional<ChatMessagePayload>& incoming,
                                         const std::optional<ChatMessagePayload>& existing)
{
    // Without two proposal cards there is nothing to compare, so the answer is false.
    if (!incoming || !existing || !isProposal(incoming->raw) || !isProposal(existing->raw))
        return false;
    const auto incomingRev = integer(at(incoming->raw, "rev"));
    const auto existingRev = integer(at(existing->raw, "rev"));
    // A rev of 3 against 5 is older, but 3 against an unreadable rev is not.
    return incomingRev && existingRev && *incomingRev < *existingRev;
}

size_t qHash(const ChatActionProposal& proposal, size_t seed)
{
    // Only members that equality also compares are hashed, so equal proposals hash alike. The raw
    // payload already contains what the decoded members were read from, so the rest can be left
    // out.
    return qHashMulti(seed, AnyCodable::object(proposal.raw), proposal.proposalId, proposal.state, proposal.rev,
                      proposal.revision);
}

} // namespace sorvel
