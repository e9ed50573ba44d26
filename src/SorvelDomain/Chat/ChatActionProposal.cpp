#include "SorvelDomain/Chat/ChatActionProposal.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace sorvel {

namespace {

const QString* textAt(const AnyCodable::Object& raw, const QString& key)
{
    const auto it = raw.constFind(key);
    return it == raw.constEnd() ? nullptr : it->asString();
}

// A whole number, also when it came as a double that is whole and below 1e15 in magnitude.
std::optional<qint64> integerAt(const AnyCodable::Object& raw, const QString& key)
{
    const auto it = raw.constFind(key);
    if (it == raw.constEnd())
        return std::nullopt;
    if (const qint64* integer = it->asInteger())
        return *integer;
    if (const double* number = it->asNumber(); number && std::abs(*number) < 1e15 && std::round(*number) == *number)
        return qint64(*number);
    return std::nullopt;
}

const QSet<QString>& states()
{
    static const QSet<QString> words{"open",      "applying",   "applied", "failed", "cancelled",
                                     "expired",   "superseded", "undoing", "undone"};
    return words;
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
    const QString* kind = textAt(raw, QStringLiteral("kind"));
    if (!kind || *kind != QLatin1String("action_proposal") || integerAt(raw, QStringLiteral("v")) != 1)
        return std::nullopt;
    const QString* proposalId = textAt(raw, QStringLiteral("proposalId"));
    const QString* state = textAt(raw, QStringLiteral("state"));
    const QString* family = textAt(raw, QStringLiteral("family"));
    const auto rev = integerAt(raw, QStringLiteral("rev"));
    const auto revision = integerAt(raw, QStringLiteral("revision"));
    if (!proposalId || proposalId->isEmpty() || !state || !states().contains(*state) || !family || !rev || !revision)
        return std::nullopt;
    return ChatActionProposal{raw, *proposalId, *state, *rev, *revision, *family};
}

size_t qHash(const ChatActionProposal& proposal, size_t seed)
{
    return qHashMulti(seed, AnyCodable::object(proposal.raw), proposal.proposalId, proposal.state, proposal.rev,
                      proposal.revision, proposal.family);
}

} // namespace sorvel
