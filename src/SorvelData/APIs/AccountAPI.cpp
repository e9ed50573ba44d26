/*
 * Turns account operations into HTTP requests sent through `rest`, with request bodies encoded as
 * compact JSON. Calls whose answer matters have it decoded into a typed result, and most of the
 * others go through `sendIgnoringReply`. The methods are all const and keep nothing between calls.
 */
#include "SorvelData/APIs/AccountAPI.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Decoding and encoding both use this one table, so the JSON key is the same in both directions. A
// new field of the request has to be added here to be sent at all.
constexpr auto revokeSessionsFields =
    json::fields(json::optional("keepSessionId", &AccountAPI::RevokeSessionsRequest::keepSessionId));

// Works for any body type that has a `toJson()`.
template <class Body>
QByteArray encoded(const Body& body)
{
    return json::toCompactJson(body.toJson());
}
} // namespace

AccountAPI::RevokeSessionsRequest AccountAPI::RevokeSessionsRequest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(revokeSessionsFields, value);
}

QJsonValue AccountAPI::RevokeSessionsRequest::toJson() const
{
    return json::encodeFields(revokeSessionsFields, *this);
}

// The reply is dropped without being decoded, so its content can't break the call. No parameters
// are passed either, so an endpoint with a `${...}` placeholder can't go through here.
void AccountAPI::sendIgnoringReply(const QString& endpoint, HTTPMethod method,
                                   const std::optional<QByteArray>& body) const
{
    rest.performWithRetry(endpoint, method, body, {}, {});
}

void AccountAPI::bootstrapAccount(const QString& locale, const std::optional<InfluencerAttribution>& attribution) const
{
    sendIgnoringReply(QStringLiteral("account/bootstrap"), HTTPMethod::post,
                      encoded(AccountBootstrapDTO::make(locale, attribution)));
}

AccountProfileDTO AccountAPI::fetchProfile() const
{
    return rest.get<AccountProfileDTO>(QStringLiteral("account/profile"));
}

void AccountAPI::updateProfile(const AccountProfileUpdateDTO& update) const
{
    sendIgnoringReply(QStringLiteral("account/profile"), HTTPMethod::put, encoded(update));
}

void AccountAPI::registerSession(const AccountSessionRegisterDTO& registration) const
{
    sendIgnoringReply(QStringLiteral("account/security/sessions"), HTTPMethod::post, encoded(registration));
}

QList<AccountSessionDTO> AccountAPI::listSessions(const std::optional<QString>& currentSessionId) const
{
    // A missing id and an empty one are treated alike: the parameter is left out instead of being
    // sent blank.
    RestService::Params params;
    if (currentSessionId && !currentSessionId->isEmpty())
        params.insert(QStringLiteral("currentSessionId"), *currentSessionId);
    return rest.send<QList<AccountSessionDTO>>(QStringLiteral("account/security/sessions"), HTTPMethod::get,
                                               std::nullopt, params);
}

void AccountAPI::revokeSession(const QString& sessionId) const
{
    // The parameter's name must match the placeholder in the path, which is why this call uses
    // `send` with an empty response type instead of the helper.
    rest.send<EmptyResponse>(QStringLiteral("account/security/sessions/${sessionId}"), HTTPMethod::delete_,
                             std::nullopt, {{QStringLiteral("sessionId"), sessionId}});
}

void AccountAPI::revokeAllSessions(const std::optional<QString>& keepSessionId) const
{
    // Keeping session "s1" sends {"keepSessionId":"s1"}.
    sendIgnoringReply(QStringLiteral("account/security/sessions/revoke-all"), HTTPMethod::post,
                      encoded(RevokeSessionsRequest{keepSessionId}));
}

AccountTwoFactorStatusDTO AccountAPI::fetchTwoFactorStatus() const
{
    return rest.send<AccountTwoFactorStatusDTO>(QStringLiteral("account/security/2fa"), HTTPMethod::get);
}

AccountTwoFactorEnrollmentDTO AccountAPI::startTwoFactorEnrollment() const
{
    return rest.send<AccountTwoFactorEnrollmentDTO>(QStringLiteral("account/security/2fa/start"), HTTPMethod::post);
}

AccountTwoFactorConfirmResponseDTO AccountAPI::confirmTwoFactor(const QString& token) const
{
    return rest.send<AccountTwoFactorConfirmResponseDTO>(QStringLiteral("account/security/2fa/confirm"),
                                                         HTTPMethod::post, encoded(AccountTwoFactorConfirmDTO{token}));
}

void AccountAPI::disableTwoFactor(const std::optional<QString>& token, const std::optional<QString>& recoveryCode) const
{
    // Both values are optional strings filled in by position, so swapping them would still
    // compile. Neither is checked here before sending.
    sendIgnoringReply(QStringLiteral("account/security/2fa/disable"), HTTPMethod::post,
                      encoded(AccountTwoFactorDisableDTO{token, recoveryCode}));
}

void AccountAPI::deleteAccount() const
{
    // Sent with no body and no account id, and nothing here asks for confirmation, so the caller
    // must have settled that first.
    sendIgnoringReply(QStringLiteral("account/delete"), HTTPMethod::post, std::nullopt);
}

} // namespace sorvel
