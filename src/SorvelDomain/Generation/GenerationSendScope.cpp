/*
 * Keeps a per-thread chain of open scopes, linked through outer_, so code deep inside a send can
 * reach the innermost one without being handed it.
 */
#include "SorvelDomain/Generation/GenerationSendScope.h"

namespace sorvel {

namespace {

thread_local GenerationSendScope* current = nullptr;

} // namespace

GenerationSendScope::GenerationSendScope(QString generationId) : generationId_(std::move(generationId)), outer_(current)
{
    current = this;
}

// Scopes have to close on their own thread in the reverse order of opening, or current would point
// at a destroyed scope.
GenerationSendScope::~GenerationSendScope() { current = outer_; }

std::optional<QString> GenerationSendScope::generationId()
{
    if (!current)
        return std::nullopt;
    return current->generationId_;
}

void GenerationSendScope::tellJobIds(const QList<std::optional<QString>>& ids)
{
    if (!current)
        return;
    for (const std::optional<QString>& id : ids) {
        // An absent id becomes empty text here and is dropped along with the blank ones.
        const QString trimmed = id.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !current->jobIds_.contains(trimmed))
            current->jobIds_.append(trimmed);
    }
}

} // namespace sorvel
