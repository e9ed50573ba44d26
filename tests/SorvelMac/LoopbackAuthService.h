/*
 * Answers the sign-in service's HTTP calls from maps in memory, so that a real client can be
 * tested without the network. The constructor registers one handler per endpoint; the JSON ones
 * share a wrapper that takes the mutex, checks the API key and parses the body. Successful
 * sign-ins end in one function that issues a token pair and remembers the refresh token, which the
 * token endpoint later looks up. Tests prepare accounts and failures through the public methods
 * and fields.
 */
#pragma once

#include "SorvelMac/Auth/HostedAuthProtocol.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace sorvel::testing {

// The hosted authentication service's public protocol on a loopback server, in memory: e-mail and
// password accounts, provider sign-ins, sign-in methods, reset mails and token refreshes. Tokens are
// numbered ("id-3", "refresh-2"); a refresh token can be made to expire and an account disabled.
class LoopbackAuthService {
public:
    struct Account {
        std::string uid;
        std::string password;
        bool disabled = false;
        // Ways this account may sign in: "password" or a provider's id. A provider sign-in for an
        // account that lacks that provider is held back for confirmation.
        std::set<std::string> methods;
    };

    static constexpr const char* apiKey = "test-api-key";

    LoopbackAuthService()
    {
        server.handle("POST", "/v1/accounts:signInWithPassword", guarded([this](const QJsonObject& body, LoopbackResponse& res) {
            const auto found = accounts.find(body.value("email").toString().toStdString());
            // One answer for an unknown address and for a wrong password, so the client cannot
            // learn whether the account exists.
            if (found == accounts.end() || found->second.password != body.value("password").toString().toStdString())
                return refuse(res, "INVALID_LOGIN_CREDENTIALS");
            // Checked after the password: a disabled account with a wrong password still gets the
            // credentials error.
            if (found->second.disabled)
                return refuse(res, "USER_DISABLED");
            issue(res, found->second.uid, found->first);
        }));
        server.handle("POST", "/v1/accounts:signUp", guarded([this](const QJsonObject& body, LoopbackResponse& res) {
            const std::string email = body.value("email").toString().toStdString();
            const std::string password = body.value("password").toString().toStdString();
            if (accounts.count(email))
                return refuse(res, "EMAIL_EXISTS");
            // Counts UTF-8 bytes, not characters. The message carries the code and an explanation
            // after the colon, so a client has to split it and not compare the whole text.
            if (password.size() < 6)
                return refuse(res, "WEAK_PASSWORD : Password should be at least 6 characters");
            // One counter numbers uids and both kinds of token. On a new service the first account
            // gets "uid-1", and its first sign-in "refresh-2" and "id-3".
            accounts[email] = Account{"uid-" + std::to_string(++counter), password, false, {"password"}};
            issue(res, accounts[email].uid, email);
        }));
        server.handle("POST", "/v1/accounts:createAuthUri", guarded([this](const QJsonObject& body, LoopbackResponse& res) {
            QJsonObject reply{{"registered", false}};
            const auto found = accounts.find(body.value("identifier").toString().toStdString());
            // With hidesMethods set, a known account gets the same reply as an unknown one. The
            // "registered" value is false in either case, so signinMethods is the part that tells
            // them apart.
            if (found != accounts.end() && !hidesMethods) {
                QJsonArray methods;
                for (const std::string& method : found->second.methods)
                    methods.append(QString::fromStdString(method));
                reply.insert("signinMethods", methods);
            }
            res.setContent(QJsonDocument(reply).toJson().toStdString(), "application/json");
        }));
        server.handle("POST", "/v1/accounts:sendOobCode", guarded([this](const QJsonObject& body, LoopbackResponse& res) {
            // Noted and confirmed without looking at the accounts, so an unknown address gets the
            // same reply.
            resetMails.push_back(body.value("email").toString().toStdString());
            res.setContent(QJsonDocument(QJsonObject{{"email", body.value("email")}}).toJson().toStdString(), "application/json");
        }));
        server.handle("POST", "/v1/accounts:signInWithIdp", guarded([this](const QJsonObject& body, LoopbackResponse& res) {
            // The credential is a form-encoded string inside the JSON body, hence the second
            // parse.
            const QUrlQuery credential(body.value("postBody").toString());
            const std::string provider = credential.queryItemValue("providerId", QUrl::FullyDecoded).toStdString();
            const std::string token = credential.queryItemValue("id_token", QUrl::FullyDecoded).toStdString();
            lastIdpNonce = credential.queryItemValue("nonce", QUrl::FullyDecoded).toStdString();
            const std::string email = token + "@" + provider;
            const auto found = accounts.find(email);
            if (found != accounts.end() && !found->second.methods.count(provider)) {
                // Not a refusal: the status is not set to an error and no tokens are issued, so
                // the client must notice the flag in the body.
                res.setContent(QJsonDocument(QJsonObject{{"needConfirmation", true}, {"email", QString::fromStdString(email)}})
                                   .toJson()
                                   .toStdString(),
                               "application/json");
                return;
            }
            if (found == accounts.end())
                accounts[email] = Account{"uid-" + std::to_string(++counter), {}, false, {provider}};
            issue(res, accounts[email].uid, email);
        }));
        // Registered without guarded() because this body is a form and not JSON; it therefore
        // takes the lock and checks the key itself.
        server.handle("POST", "/securetoken/v1/token", [this](const LoopbackRequest& req, LoopbackResponse& res) {
            std::lock_guard lock(mutex);
            if (req.header("X-Goog-Api-Key") != apiKey)
                return refuse(res, "API_KEY_INVALID");
            const QUrlQuery form(QString::fromStdString(req.body));
            const std::string refresh = form.queryItemValue("refresh_token", QUrl::FullyDecoded).toStdString();
            const auto found = refreshTokens.find(refresh);
            if (found == refreshTokens.end())
                return refuse(res, "INVALID_REFRESH_TOKEN");
            // Expired tokens stay in refreshTokens, which lets this answer differ from the one for
            // a token that was not issued here.
            if (expiredRefreshTokens.count(refresh))
                return refuse(res, "TOKEN_EXPIRED");
            // Counts successful refreshes; refused ones have returned above.
            ++refreshCount;
            const std::string idToken = "id-" + std::to_string(++counter);
            // The refresh token comes back unchanged and stays usable, while the id token is new.
            // This endpoint uses snake_case names, unlike the sign-in replies, and sends the
            // lifetime as a string.
            res.setContent(QJsonDocument(QJsonObject{{"id_token", QString::fromStdString(idToken)},
                                                     {"refresh_token", QString::fromStdString(refresh)},
                                                     {"expires_in", "3600"},
                                                     {"token_type", "Bearer"},
                                                     {"user_id", QString::fromStdString(found->second)}})
                               .toJson()
                               .toStdString(),
                           "application/json");
        });
    }

    AuthenticationEndpoints endpoints() const
    {
        // Both bases have to match the paths registered in the constructor.
        return AuthenticationEndpoints{.accounts = QUrl(QString::fromStdString(server.url("/v1"))),
                                       .secureToken = QUrl(QString::fromStdString(server.url("/securetoken/v1")))};
    }

    void addAccount(const std::string& email, const std::string& password, bool disabled = false)
    {
        std::lock_guard lock(mutex);
        // Replaces an account that already has this address and gives it a new uid; the minimum
        // password length of a sign-up is not applied.
        accounts[email] = Account{"uid-" + std::to_string(++counter), password, disabled, {"password"}};
    }
    std::string uidOf(const std::string& email)
    {
        std::lock_guard lock(mutex);
        // Throws std::out_of_range for an address without an account.
        return accounts.at(email).uid;
    }
    void expireRefreshTokens()
    {
        std::lock_guard lock(mutex);
        // Covers the tokens issued up to now; a later sign-in gets one that works.
        for (const auto& entry : refreshTokens)
            expiredRefreshTokens.insert(entry.first);
    }
    int refreshes()
    {
        std::lock_guard lock(mutex);
        return refreshCount;
    }

    LoopbackServer server;
    // Held by handlers for their whole run. A test that touches the fields below while requests
    // may be under way has to take it too.
    std::mutex mutex;
    std::map<std::string, Account> accounts;
    std::map<std::string, std::string> refreshTokens; // refresh token -> uid
    std::set<std::string> expiredRefreshTokens;
    std::vector<std::string> resetMails;
    // The nonce of the latest provider sign-in, recorded before its outcome is decided.
    std::string lastIdpNonce;
    bool hidesMethods = false;
    int counter = 0;
    int refreshCount = 0;

private:
    using JsonHandler = std::function<void(const QJsonObject& body, LoopbackResponse& res)>;

    LoopbackServer::Handler guarded(JsonHandler handler)
    {
        return [this, handler](const LoopbackRequest& req, LoopbackResponse& res) {
            // Spans the whole handler, so a handler must not call uidOf() or another method that
            // locks: the mutex is not recursive.
            std::lock_guard lock(mutex);
            if (req.header("X-Goog-Api-Key") != apiKey)
                return refuse(res, "API_KEY_INVALID");
            // A body that is not a JSON object becomes an empty one, and its fields then read as
            // empty strings.
            handler(QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object(), res);
        };
    }
    static void refuse(LoopbackResponse& res, const std::string& message)
    {
        // Refusals share status 400; the message in the body is what tells them apart.
        res.status = 400;
        res.setContent(QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", 400}, {"message", QString::fromStdString(message)}}}})
                           .toJson()
                           .toStdString(),
                       "application/json");
    }
    // The caller must hold the mutex. Each call adds a refresh token, so earlier sign-ins of the
    // same user stay refreshable.
    void issue(LoopbackResponse& res, const std::string& uid, const std::string& email)
    {
        const std::string refresh = "refresh-" + std::to_string(++counter);
        refreshTokens[refresh] = uid;
        res.setContent(QJsonDocument(QJsonObject{{"localId", QString::fromStdString(uid)},
                                                 {"email", QString::fromStdString(email)},
                                                 {"idToken", QString::fromStdString("id-" + std::to_string(++counter))},
                                                 {"refreshToken", QString::fromStdString(refresh)},
                                                 {"expiresIn", "3600"}})
                           .toJson()
                           .toStdString(),
                       "application/json");
    }
};

} // namespace sorvel::testing
