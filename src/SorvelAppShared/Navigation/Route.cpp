#include "SorvelAppShared/Navigation/Route.h"

#include "SorvelDomain/Foundation/Text.h"

#include <type_traits>

namespace sorvel {

namespace {
// The path split at "/", empty pieces dropped, each piece percent-decoded (so an encoded slash stays
// inside its piece).
QStringList pathComponents(const QUrl& url)
{
    QStringList components;
    for (const QString& piece : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        components << QUrl::fromPercentEncoding(piece.toUtf8());
    return components;
}
} // namespace

std::optional<Route> Route::parse(const QUrl& url)
{
    if (url.scheme().toLower() != QLatin1String("sorvel"))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (!host.isEmpty() && host != QLatin1String("subjects") && host != QLatin1String("dashboard"))
        return std::nullopt;

    const QStringList path = pathComponents(url);
    std::optional<QString> id;
    if (path.size() >= 2 && path.first().toLower() == QLatin1String("subjects"))
        id = path.at(1);
    else if (host == QLatin1String("subjects") && !path.isEmpty())
        id = path.first();
    if (!id) {
        const bool dashboard = path.isEmpty() || (path.size() == 1 && path.first().toLower() == QLatin1String("dashboard"));
        return dashboard ? std::optional<Route>(Route(Dashboard{})) : std::nullopt;
    }
    const QString setId = text::trimmed(*id);
    if (setId.isEmpty())
        return std::nullopt;
    return Route(Subject{setId, SubjectTab::documents, SubjectTabPayload{}});
}

QString Route::description() const
{
    return std::visit(
        [](const auto& route) -> QString {
            using Case = std::decay_t<decltype(route)>;
            if constexpr (std::is_same_v<Case, QuizResults>)
                return QStringLiteral("quizResults(%1, %2)").arg(route.reference.setId, route.reference.completionEventId);
            else if constexpr (std::is_same_v<Case, Dashboard>)
                return QStringLiteral("dashboard");
            else if constexpr (std::is_same_v<Case, Library>)
                return QStringLiteral("library");
            else if constexpr (std::is_same_v<Case, Subject>)
                return QStringLiteral("subject(%1, %2)").arg(route.setId, toRaw(route.tab));
            else
                return QStringLiteral("assessment(%1)").arg(route.setId);
        },
        value_);
}

} // namespace sorvel
