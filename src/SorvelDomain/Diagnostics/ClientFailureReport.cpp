/*
 * Turns a caught exception into a failure report and delivers it to the installed sink. Before
 * anything is built, a report is dropped when there is no error or sink, when the failure is a
 * cancellation, or when its once-key was already used. The message then loses any quoted reply
 * body, has its secrets hidden and is cut to length. Name, code and status come from whichever
 * interfaces the exception implements.
 */
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"

#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/SecretRedaction.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QSet>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace sorvel {

namespace {
// Ties each JSON key to its member for toJson(); a member left out here would not be written.
constexpr auto clientFailureReportFields = json::fields(
    json::required("feature", &ClientFailureReport::feature),
    json::required("route", &ClientFailureReport::route),
    json::required("message", &ClientFailureReport::message),
    json::required("userMessage", &ClientFailureReport::userMessage),
    json::required("name", &ClientFailureReport::name),
    json::required("code", &ClientFailureReport::code),
    json::optional("status", &ClientFailureReport::status),
    json::optional("setId", &ClientFailureReport::setId),
    json::optional("taskId", &ClientFailureReport::taskId),
    json::optional("quizId", &ClientFailureReport::quizId),
    json::optional("extra", &ClientFailureReport::extra),
    json::required("severity", &ClientFailureReport::severity));
} // namespace

QJsonValue ClientFailureReport::toJson() const
{
    return json::encodeFields(clientFailureReportFields, *this);
}

namespace {

// Applies to the message and the user message; the values of extra are redacted but not cut.
constexpr qsizetype maximumTextLength = 300;

// Secrets are hidden before the cut, so none is left half shown. Control and format characters
// become spaces, one each; nothing is trimmed.
QString clean(const QString& text)
{
    return text::prefixGraphemes(text::controlsAsSpaces(redactSecrets(text)), maximumTextLength);
}

// Names the exception's dynamic type, because typeid is applied to a reference to a polymorphic
// class. The raw name is used when demangling fails.
QString typeName(const std::exception& error)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : typeid(error).name());
    // The demangler allocates its result with malloc, so it is freed here once copied; freeing
    // null does nothing.
    std::free(demangled);
    return name;
}

// A description that quotes the reply body (a server's page or JSON) loses the body: it can carry
// the learner's data.
QString withoutBody(QString description, const std::exception& error)
{
    const auto* response = dynamic_cast<const HTTPResponseProviding*>(&error);
    const std::optional<QByteArray> body = response ? response->httpResponseBody() : std::nullopt;
    if (body) {
        // Trimmed so that a description quoting the body without its outer whitespace still
        // matches. The removal is by exact text, and takes out every occurrence.
        const QString text = QString::fromUtf8(*body).trimmed();
        if (!text.isEmpty())
            description.remove(text);
    }
    return description;
}

// Absent extra stays absent rather than becoming an empty map. A value under a secret-looking key
// is replaced whole, while other values lose just the secrets found inside them.
std::optional<QMap<QString, QString>> redacted(const std::optional<QMap<QString, QString>>& extra)
{
    if (!extra)
        return std::nullopt;
    QMap<QString, QString> result;
    for (auto it = extra->cbegin(); it != extra->cend(); ++it)
        result.insert(it.key(), isSecretFieldName(it.key()) ? QStringLiteral("<redacted>") : redactSecrets(it.value()));
    return result;
}

// A cancellation comes in two forms, the caller's own CancellationError and a transfer cancelled
// by the transport; neither is reported as a failure.
bool isCancellation(const std::exception& error)
{
    if (dynamic_cast<const CancellationError*>(&error))
        return true;
    const auto* transport = dynamic_cast<const TransportErrorProviding*>(&error);
    return transport && transport->transportErrorCode() == TransportErrorCode::cancelled;
}

// Pairs of (feature, once-key) already reported; they stay for the life of the process.
bool claimOnce(const QString& feature, const QString& onceKey)
{
    // The check and the insert happen under one lock, so of two threads with the same pair just
    // one gets true. The feature is part of the pair: the key "load" can be claimed once for
    // "cards" and once more for "quiz".
    static std::mutex mutex;
    static QSet<std::pair<QString, QString>> reported;
    std::lock_guard lock(mutex);
    const auto pair = std::make_pair(feature, onceKey);
    if (reported.contains(pair))
        return false;
    reported.insert(pair);
    return true;
}

} // namespace

void ClientFailureReport::report(const QString& feature, const QString& route, const std::exception_ptr& error,
                                 const QString& userMessage, const std::optional<QString>& setId,
                                 const std::optional<QString>& taskId, const std::optional<QString>& quizId,
                                 const std::optional<QMap<QString, QString>>& extra,
                                 const std::optional<QString>& onceKey)
{
    // Checked before the once-key is claimed, so a failure met while no sink is installed does not
    // use up its key.
    if (!error || !clientFailureReportSink().isInstalled())
        return;
    inspectError(error, [&](const std::exception& failure) {
        // Comes before the claim as well: a cancelled first attempt leaves the key free for a real
        // failure later.
        if (isCancellation(failure))
            return;
        if (onceKey && !claimOnce(feature, *onceKey))
            return;
        ClientFailureReport built;
        built.feature = feature;
        built.route = route;
        const auto* own = dynamic_cast<const Error*>(&failure);
        // The body is removed before the text is redacted and cut, since after those changes it
        // might no longer match what the description quotes.
        built.message = clean(withoutBody(own ? own->description() : QString::fromUtf8(failure.what()), failure));
        built.userMessage = clean(userMessage);
        if (const auto* coded = dynamic_cast<const CodedError*>(&failure)) {
            built.name = coded->domain();
            built.code = QString::number(coded->code());
        } else {
            // Without a coded error the type name stands in for the domain and the code is "0", so
            // both required fields are filled.
            built.name = typeName(failure);
            built.code = QStringLiteral("0");
        }
        if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure)) {
            // The status stays unset when no reply came, even if the error can provide one.
            if (const auto code = status->httpStatusCode())
                built.status = int(*code);
        }
        built.setId = setId;
        built.taskId = taskId;
        built.quizId = quizId;
        built.extra = redacted(extra);
        clientFailureReportSink().deliver(built);
    });
}

} // namespace sorvel
