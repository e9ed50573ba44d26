#pragma once

#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>
#include <variant>

namespace sorvel {

// One destination of the signed-in window, and the target of every link that opens the app.
//
// Links: "sorvel://dashboard" (also "sorvel://", "sorvel:///dashboard", "sorvel://subjects"),
// "sorvel://subjects/<set id>[?query]" (also with an empty host and "subjects" as the first path
// word), "sorvel://subjects/<set id>/quiz-results/<completion id>", and the same subject and
// quiz-results forms over https on the product's web host. Ids are taken as the link writes them
// (percent-decoded per path piece, so "%2F" stays inside one id) and checked by nothing here: every
// consumer puts them into paths and keys through its own safe forms.
class Route {
public:
    struct QuizResults {
        QuizCompletionReference reference;
        bool operator==(const QuizResults&) const = default;
    };
    struct Dashboard {
        bool operator==(const Dashboard&) const = default;
    };
    // Treated exactly as the dashboard; no link yields it.
    struct Library {
        bool operator==(const Library&) const = default;
    };
    struct Subject {
        QString setId;
        SubjectTab tab = SubjectTab::home;
        // An absent payload never equals a present one, even an empty one.
        std::optional<SubjectTabPayload> payload;
        bool operator==(const Subject&) const = default;
    };
    struct Assessment {
        QString setId;
        AssessmentLaunchRequest request;
        bool operator==(const Assessment&) const = default;
    };
    using Value = std::variant<QuizResults, Dashboard, Library, Subject, Assessment>;

    // A query item: a name and, when the item had "=", a value.
    using QueryItem = std::pair<QString, std::optional<QString>>;

    Route(Value value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }
    template <class Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value_);
    }
    // The subject the route concerns: the set id of quiz results, a subject or an assessment.
    std::optional<QString> setId() const;

    // The route of a link, or nothing. Web links are accepted on `webHosts` only; the one-argument
    // form uses the build's hosts. Pure: no state, no logging.
    static std::optional<Route> parse(const QUrl& url);
    static std::optional<Route> parse(const QUrl& url, const ProductWebHosts& webHosts);

    // The scheme and host gate: the app's scheme, or https on one of the web hosts.
    static bool isAcceptedDeepLinkOrigin(const QUrl& url, const ProductWebHosts& webHosts);
    // The host gate of the app's scheme (no host, "subjects" or "dashboard"); web links pass.
    static bool hasAcceptedDeepLinkHost(const QUrl& url);
    static std::optional<QString> subjectIdFromPath(const QStringList& pathComponents, const QUrl& url);
    // The path split at "/", empty pieces dropped, each piece percent-decoded.
    static QStringList pathComponents(const QUrl& url);
    // The query split at "&" and each item at its first "="; both parts percent-decoded, "+" kept.
    static QList<QueryItem> queryItems(const QUrl& url);
    // The value of the first item called `name` (absent when that item has none).
    static std::optional<QString> queryValue(const QString& name, const QList<QueryItem>& items);
    // The first item's value as a decimal integer that is not negative.
    static std::optional<qint64> integerQueryValue(const QString& name, const QList<QueryItem>& items);

    // A short text for logs ("subject(abc, documents)").
    QString description() const;

    bool operator==(const Route&) const = default;

private:
    Value value_;
};

// The case's position (quiz results 0, dashboard 1, library 2, subject 3, assessment 4), then its
// values in order; an optional payload as 0, or 1 and the payload.
size_t qHash(const Route& route, size_t seed = 0);

} // namespace sorvel
