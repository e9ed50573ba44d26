/*
 * Turns a caught exception into one sentence for the learner. userMessage tries the error's
 * interfaces in a fixed order: the domain error first, then transport, HTTP, authentication and
 * database, and last the error's own text. The first match decides, so an error offering several
 * interfaces gets the sentence of the earliest. The exception_ptr overloads unwrap the pointer and
 * call the reference ones, and fileOpenMessage puts one case ahead of userMessage.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/UploadProcessingRefusal.h"

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace sorvel {

namespace {

// The English text is both the lookup key in the "FeatureLog" context and the fallback, so a
// reworded sentence shows in English until its translation entry is updated too.
QString sentence(const char* english) { return QCoreApplication::translate("FeatureLog", english); }

QString somethingWentWrong() { return sentence("Something went wrong. Please try again."); }

QString transportSentence(TransportErrorCode code)
{
    using Kind = TransportErrorCode;
    switch (code) {
    case Kind::notConnectedToInternet:
    case Kind::networkConnectionLost: return sentence("You're offline \u2014 check your connection and retry.");
    case Kind::timedOut: return sentence("The server took too long to respond. Please retry.");
    case Kind::cancelled: return sentence("Request cancelled.");
    case Kind::cannotFindHost:
    case Kind::cannotConnectToHost: return sentence("Couldn't reach the server. Please retry.");
    // Leaves the switch for the general sentence below, which also covers a value outside the
    // enum.
    case Kind::other: break;
    }
    return sentence("Network request failed. Please try again.");
}

QString authenticationSentence(qint64 code)
{
    switch (code) {
    // Both codes share one sentence, which does not say whether the email or the password was
    // wrong.
    case 17004:
    case 17009: return sentence("Incorrect email or password.");
    case 17005: return sentence("This account is disabled. Contact support.");
    case 17006: return sentence("This sign-in method is turned off for this app.");
    case 17007: return sentence("That email is already in use.");
    case 17008: return sentence("Invalid email address.");
    case 17010: return sentence("Too many attempts. Wait a moment and try again.");
    case 17011: return sentence("No account uses this email.");
    case 17012:
        return sentence("This email already has an account created with a different sign-in method. Use the method "
                        "you signed up with.");
    case 17014: return sentence("Sign in again to continue.");
    case 17020: return sentence("No connection. Check your network and try again.");
    case 17026: return sentence("Password is too weak.");
    default: break;
    }
    return somethingWentWrong();
}

// An empty result compares unequal to 401 and 429, so httpSentence can test for them without first
// asking whether there is a status.
std::optional<qint64> statusOf(const std::exception& error)
{
    if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&error))
        return status->httpStatusCode();
    return std::nullopt;
}

QString httpSentence(const std::exception& error, const QString& message)
{
    // Anchored at both ends: "Too many requests." matches, while "Too many requests for this deck"
    // does not and is shown as it stands. Built once, on first use.
    static const QRegularExpression tooManyRequests(QStringLiteral("^too many requests\\.?$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    // Comes before the status tests, so a message starting "Decode failed" gets this sentence even
    // with status 401 or 429.
    if (message.startsWith(QLatin1String("Decode failed")))
        return sentence("The app could not read the server response. Please update and retry.");
    const std::optional<qint64> status = statusOf(error);
    if (status == 401)
        return sentence("Your session expired. Please sign in again.");
    if (status == 429) {
        if (message.startsWith(QLatin1String("HTTP ")) || tooManyRequests.match(message).hasMatch())
            return sentence("Too many requests. Please wait a moment and try again.");
        return message;
    }
    // The error's own message is shown only from status 400 up: 404 with "Deck not found" reads
    // "Deck not found", while "HTTP 404", a status of 302 or no status at all gives the general
    // sentence.
    if (!message.startsWith(QLatin1String("HTTP ")) && status && *status > 399)
        return message;
    return sentence("The server returned an error. Please retry.");
}

template <class Message>
QString fromPointer(const std::exception_ptr& error, Message message)
{
    // Rethrowing is how the object behind an exception_ptr is reached, and `message` runs inside
    // the handler, while `caught` is still alive. A null pointer throws nothing and reaches the
    // last return; a thrown value not derived from std::exception lands in the second handler.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return message(caught);
    } catch (...) {
        return somethingWentWrong();
    }
    return somethingWentWrong();
}

} // namespace

QString FeatureLog::userMessage(const std::exception& error)
{
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error)) {
        switch (domain->errorCase()) {
        case SorvelError::Case::notConfigured: return sentence("This feature is not configured in this build.");
        case SorvelError::Case::validation: {
            // The reason reaches the learner untranslated by this function, so whoever raises the
            // error words it for them; a blank one gives the general sentence.
            const QString reason = text::trimmed(domain->text());
            return reason.isEmpty() ? somethingWentWrong() : reason;
        }
        case SorvelError::Case::network: return sentence("Network request failed. Please try again.");
        case SorvelError::Case::unauthorized: return sentence("Your session expired. Please sign in again.");
        case SorvelError::Case::unknown: return somethingWentWrong(); // it has no sentence of its own
        }
    }
    if (const auto* transport = dynamic_cast<const TransportErrorProviding*>(&error))
        return transportSentence(transport->transportErrorCode());

    const auto* own = dynamic_cast<const Error*>(&error);
    const QString message = text::trimmed(own ? own->description() : QString::fromUtf8(error.what()));
    if (isHTTPError(error))
        return httpSentence(error, message);
    if (const auto* authentication = dynamic_cast<const AuthenticationErrorProviding*>(&error))
        return authenticationSentence(authentication->authenticationErrorCode());
    if (const auto* database = dynamic_cast<const DocumentDatabaseErrorProviding*>(&error)) {
        return database->documentDatabaseErrorCode() == 14 ? sentence("No connection. Check your network and try again.")
                                                            : somethingWentWrong();
    }
    // No interface matched, so the error's own text is the last resort, unless it would tell the
    // learner nothing.
    if (message.isEmpty() || message == QLatin1String("(null)"))
        return somethingWentWrong();
    return message;
}

QString FeatureLog::userMessage(const std::exception_ptr& error)
{
    return fromPointer(error, [](const std::exception& e) { return userMessage(e); });
}

QString FeatureLog::fileOpenMessage(const std::exception& error)
{
    // Has to come first, since userMessage has no case for this refusal.
    if (isUploadProcessingRefusal(error))
        return sentence("Retry opens once this file is read.");
    return userMessage(error);
}

QString FeatureLog::fileOpenMessage(const std::exception_ptr& error)
{
    return fromPointer(error, [](const std::exception& e) { return fileOpenMessage(e); });
}

} // namespace sorvel
