#include "SorvelMac/Auth/HostedAuthenticationClient.h"

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelMac/Auth/AuthenticationError.h"
#include "SorvelMac/Auth/CredentialStore.h"

#include <QJsonDocument>

namespace sorvel {

namespace {
// What the credential store keeps of a session.
struct KeptSession {
    QString uid;
    std::optional<QString> email;
    QString refreshToken;

    static KeptSession fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return KeptSession{in.required<QString>("uid"), in.optional<QString>("email"), in.required<QString>("refreshToken")};
    }
    QJsonValue toJson() const
    {
        json::Writer out;
        out.set("uid", uid).setIfPresent("email", email).set("refreshToken", refreshToken);
        return out.value();
    }
};
} // namespace

HostedAuthenticationClient::HostedAuthenticationClient(OptionsSource options, Settings settings)
    : options_(std::move(options)), settings_(std::move(settings))
{
    if (!settings_.transport)
        settings_.transport = HttpTransport::shared();
    if (!settings_.clock)
        settings_.clock = Clock::system();
    if (!settings_.credentials)
        settings_.credentials = std::make_shared<InMemoryCredentialStore>();
}

HostedAuthenticationClient::~HostedAuthenticationClient() = default;

HostedAuthProtocol HostedAuthenticationClient::protocol() const
{
    const std::optional<ServiceOptions> options = options_ ? options_() : std::nullopt;
    if (!options || options->apiKey.isEmpty())
        throw FirebaseBootstrap::notConfiguredError();
    return HostedAuthProtocol(options->apiKey, settings_.endpoints, settings_.transport);
}

QString HostedAuthenticationClient::account() const
{
    const std::optional<ServiceOptions> options = options_ ? options_() : std::nullopt;
    return QStringLiteral("session.") + (options ? options->projectId : QString());
}

std::optional<AuthenticationClient::User> HostedAuthenticationClient::userLocked() const
{
    if (!session_)
        return std::nullopt;
    return User{session_->uid, session_->email};
}

std::optional<AuthenticationClient::User> HostedAuthenticationClient::currentUser() const
{
    std::lock_guard lock(mutex_);
    return userLocked();
}

quint64 HostedAuthenticationClient::addStateListener(StateListener listener)
{
    quint64 handle = 0;
    bool restored = false;
    bool startRestore = false;
    std::optional<User> user;
    {
        std::lock_guard lock(mutex_);
        handle = nextListener_++;
        listeners_.insert(handle, listener);
        restored = restored_;
        user = userLocked();
        if (!restored_ && !restoreStarted_) {
            restoreStarted_ = true;
            startRestore = true;
        }
    }
    if (restored) {
        listener(user);
    } else if (startRestore) {
        // Reading the Secret Service may wait for the keyring to open: never on the caller's thread.
        const std::weak_ptr<HostedAuthenticationClient> weak = weak_from_this();
        if (weak.expired())
            restore();
        else
            runDetached([weak] {
                if (const auto self = weak.lock())
                    self->restore();
            });
    }
    return handle;
}

void HostedAuthenticationClient::removeStateListener(quint64 handle)
{
    std::lock_guard lock(mutex_);
    listeners_.remove(handle);
}

void HostedAuthenticationClient::restore()
{
    {
        std::lock_guard lock(mutex_);
        if (restored_)
            return;
        restoreStarted_ = true;
    }
    std::optional<Session> kept;
    try {
        if (const std::optional<QByteArray> secret = settings_.credentials->read(account())) {
            const KeptSession session = json::decodeBytes<KeptSession>(*secret);
            // The ID token is minted at the first request: the session opens without the network.
            kept = Session{session.uid, session.email, QString(), session.refreshToken, QDateTime()};
        }
    } catch (const CredentialStoreUnavailable&) {
        Log::error(QStringLiteral("auth.credentials.readFailed"));
    } catch (const std::exception&) {
        Log::error(QStringLiteral("auth.credentials.unreadable"));
    }
    QList<StateListener> listeners;
    std::optional<User> user;
    {
        std::lock_guard lock(mutex_);
        if (restored_)
            return;
        restored_ = true;
        // A sign-in that finished meanwhile wins over what was kept.
        if (!session_)
            session_ = kept;
        user = userLocked();
        listeners = listeners_.values();
    }
    for (const StateListener& listener : listeners)
        listener(user);
}

void HostedAuthenticationClient::persist(const Session& session)
{
    // A store that did not answer once is not asked again this run: each try may wait for its
    // time-out, and the sign-in waits with it.
    if (notRememberedSaid_.load())
        return;
    const QByteArray secret = json::toCompactJson(KeptSession{session.uid, session.email, session.refreshToken}.toJson());
    try {
        settings_.credentials->write(account(), secret);
    } catch (const CredentialStoreUnavailable&) {
        // The session stays in memory for this run.
        if (!notRememberedSaid_.exchange(true))
            Log::error(QStringLiteral("auth.credentials.notRemembered"),
                       {{QStringLiteral("reason"), QStringLiteral("secret_service_unavailable")}});
    }
}

void HostedAuthenticationClient::forget()
{
    try {
        settings_.credentials->remove(account());
    } catch (const CredentialStoreUnavailable&) {
        Log::error(QStringLiteral("auth.credentials.removeFailed"));
    }
}

void HostedAuthenticationClient::report(const std::optional<User>& user)
{
    QList<StateListener> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_.values();
    }
    for (const StateListener& listener : listeners)
        listener(user);
}

void HostedAuthenticationClient::establish(const AuthenticationTokens& tokens)
{
    Session session{tokens.uid, tokens.email, tokens.idToken, tokens.refreshToken,
                    settings_.clock->now().addSecs(tokens.expiresIn.count())};
    persist(session);
    {
        std::lock_guard lock(mutex_);
        session_ = session;
        restored_ = true;
    }
    report(User{session.uid, session.email});
}

QStringList HostedAuthenticationClient::fetchSignInMethods(const QString& email) { return protocol().fetchSignInMethods(email); }

void HostedAuthenticationClient::signIn(const QString& email, const QString& password)
{
    establish(protocol().signInWithPassword(email, password));
}

void HostedAuthenticationClient::createUser(const QString& email, const QString& password)
{
    establish(protocol().signUp(email, password));
}

void HostedAuthenticationClient::signInWithGoogleCredential(const QString& idToken, const QString& accessToken)
{
    establish(protocol().signInWithIdp(QStringLiteral("google.com"), idToken, accessToken, std::nullopt));
}

void HostedAuthenticationClient::signInWithOAuthCredential(const QString& providerId, const QString& idToken,
                                                           const QString& rawNonce)
{
    establish(protocol().signInWithIdp(providerId, idToken, std::nullopt, rawNonce));
}

void HostedAuthenticationClient::signOut()
{
    {
        std::lock_guard lock(mutex_);
        session_.reset();
        restored_ = true;
    }
    forget();
    report(std::nullopt);
}

std::optional<QString> HostedAuthenticationClient::idToken(bool forceRefresh)
{
    const auto fresh = [&](const Session& session) {
        return !session.idToken.isEmpty() && settings_.clock->now().addSecs(settings_.refreshMargin.count()) < session.expiresAt;
    };
    std::optional<Session> before;
    {
        std::lock_guard lock(mutex_);
        if (!session_)
            return std::nullopt;
        if (!forceRefresh && fresh(*session_))
            return session_->idToken;
        before = session_;
    }
    std::lock_guard refreshing(refreshMutex_);
    {
        // Another caller may have refreshed while this one waited.
        std::lock_guard lock(mutex_);
        if (!session_ || session_->uid != before->uid)
            return std::nullopt;
        if (session_->idToken != before->idToken && fresh(*session_))
            return session_->idToken;
        before = session_;
    }
    AuthenticationTokens tokens;
    try {
        tokens = protocol().refresh(before->refreshToken);
    } catch (const AuthenticationError& error) {
        if (!error.endsSession())
            throw;
        bool ended = false;
        {
            std::lock_guard lock(mutex_);
            if (session_ && session_->refreshToken == before->refreshToken) {
                session_.reset();
                ended = true;
            }
        }
        if (ended) {
            Log::info(QStringLiteral("auth.session.ended"), {{QStringLiteral("code"), QString::number(error.code())}});
            forget();
            report(std::nullopt);
        }
        throw;
    }
    Session updated = *before;
    updated.idToken = tokens.idToken;
    updated.refreshToken = tokens.refreshToken;
    updated.expiresAt = settings_.clock->now().addSecs(tokens.expiresIn.count());
    {
        std::lock_guard lock(mutex_);
        if (!session_ || session_->refreshToken != before->refreshToken)
            return std::nullopt; // signed out or signed in anew meanwhile
        session_ = updated;
    }
    if (updated.refreshToken != before->refreshToken)
        persist(updated);
    return updated.idToken;
}

void HostedAuthenticationClient::setLanguageCode(const QString& languageCode)
{
    std::lock_guard lock(mutex_);
    languageCode_ = languageCode;
}

void HostedAuthenticationClient::sendPasswordReset(const QString& email)
{
    QString language;
    {
        std::lock_guard lock(mutex_);
        language = languageCode_;
    }
    protocol().sendPasswordReset(email, language.isEmpty() ? std::nullopt : std::optional<QString>(language));
}

} // namespace sorvel
