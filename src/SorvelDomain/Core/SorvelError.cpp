/*
 * Builds the domain's general error through one named function per case. The case and its details
 * are stored for callers to branch on, and are also folded into a description handed to the base
 * class.
 */
#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {
QString describe(SorvelError::Case errorCase, const QString& text, const std::optional<QString>& underlying)
{
    // A missing underlying description gives empty brackets, as in "network()".
    switch (errorCase) {
    case SorvelError::Case::notConfigured: return QStringLiteral("notConfigured(%1)").arg(text);
    case SorvelError::Case::validation: return QStringLiteral("validation(%1)").arg(text);
    case SorvelError::Case::network: return QStringLiteral("network(%1)").arg(underlying.value_or(QString()));
    case SorvelError::Case::unknown: return QStringLiteral("unknown(%1)").arg(underlying.value_or(QString()));
    case SorvelError::Case::unauthorized: return QStringLiteral("unauthorized");
    }
    return {};
}
} // namespace

// The base is initialised first, so describe() reads the text and the underlying description
// before they are moved into the members.
SorvelError::SorvelError(Case errorCase, QString text, std::optional<QString> underlying)
    : Error(describe(errorCase, text, underlying)), case_(errorCase), text_(std::move(text)),
      underlying_(std::move(underlying))
{
}

SorvelError SorvelError::notConfigured(const QString& service) { return {Case::notConfigured, service, std::nullopt}; }
SorvelError SorvelError::notConfigured(const QString& service, const QString& sentence)
{
    // The sentence is set after construction and so stays out of the description, which names only
    // the service.
    SorvelError error{Case::notConfigured, service, std::nullopt};
    error.sentence_ = sentence;
    return error;
}
SorvelError SorvelError::validation(const QString& reason) { return {Case::validation, reason, std::nullopt}; }
SorvelError SorvelError::network(std::optional<QString> d) { return {Case::network, {}, std::move(d)}; }
SorvelError SorvelError::unknown(std::optional<QString> d) { return {Case::unknown, {}, std::move(d)}; }
SorvelError SorvelError::unauthorized() { return {Case::unauthorized, {}, std::nullopt}; }

} // namespace sorvel
