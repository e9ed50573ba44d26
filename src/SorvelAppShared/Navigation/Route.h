#pragma once

#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace sorvel {

// One destination of the signed-in window, and the target of every link that opens the app.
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
        std::optional<SubjectTabPayload> payload;
        bool operator==(const Subject&) const = default;
    };
    struct Assessment {
        QString setId;
        AssessmentLaunchRequest request;
        bool operator==(const Assessment&) const = default;
    };
    using Value = std::variant<QuizResults, Dashboard, Library, Subject, Assessment>;

    Route(Value value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }
    template <class Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value_);
    }

    // The route of a link in the app's own scheme ("sorvel://dashboard", "sorvel://subjects/<set
    // id>", also with an empty host and "subjects" as the first path word), or nothing. A subject link
    // opens its documents tab with an empty payload. Query keys, quiz results and web links come with
    // the full link vocabulary.
    static std::optional<Route> parse(const QUrl& url);

    // A short text for logs ("subject(abc, documents)").
    QString description() const;

    bool operator==(const Route&) const = default;

private:
    Value value_;
};

} // namespace sorvel
