/*
 * Turns app and web links into routes, and gives routes a description and a hash. parse() first
 * checks scheme and host, then the stricter shape asked of web links, and then tries quiz results,
 * the dashboard and a subject in that order. Path and query are split while still percent-encoded
 * and decoded piece by piece, so an escaped separator stays inside its value. A link that fits no
 * form gives no route.
 */
#include "SorvelAppShared/Navigation/Route.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QHashFunctions>
#include <type_traits>

namespace sorvel {

namespace {

const QLatin1String appScheme("sorvel");
const QLatin1String subjectsWord("subjects");
const QLatin1String dashboardWord("dashboard");
const QLatin1String quizResultsWord("quiz-results");
constexpr qsizetype longestCompletionId = 500;

bool isAppScheme(const QUrl& url) { return url.scheme().toLower() == appScheme; }

QString decoded(QStringView encoded) { return QUrl::fromPercentEncoding(encoded.toUtf8()); }

// Decoding can put a slash into a single component: "a%2Fb" arrives here as "a/b" and is refused.
bool isUsableId(const QString& id) { return !text::trimmed(id).isEmpty() && !id.contains(u'/'); }

// Expects subjects, set id, quiz-results, completion id, so the ids stand at 1 and 3. A missing or
// extra component gives no route.
std::optional<Route> quizResults(const QStringList& effective)
{
    if (effective.size() != 4)
        return std::nullopt;
    const QString& setId = effective.at(1);
    const QString& completionId = effective.at(3);
    if (!isUsableId(setId) || !isUsableId(completionId) || text::graphemeCount(completionId) > longestCompletionId)
        return std::nullopt;
    return Route(Route::QuizResults{{setId, completionId}});
}

// A file hash names files on the device (the PDF cache's among them), so one that could reach
// outside their folder once trimmed is not taken.
std::optional<QString> fileHashValue(const QList<Route::QueryItem>& items)
{
    std::optional<QString> value = Route::queryValue(QStringLiteral("fileHash"), items);
    if (value && !text::isBlank(*value) && !text::isPlainFileName(text::trimmed(*value)))
        return std::nullopt;
    return value;
}

// The tab of a subject link; `review` already decided.
SubjectTab subjectTab(const QList<Route::QueryItem>& items, bool review, bool webLink)
{
    // The order of the tests sets the precedence. With tab=mastery and libraryTool=chat the result
    // is home, but any tab word other than "mastery" or "tasks" loses to libraryTool=chat. A
    // conversation id counts only without a tab value, and an unknown tab word falls through to
    // the default at the end.
    if (review)
        return SubjectTab::flashcards;
    const std::optional<QString> tab = Route::queryValue(QStringLiteral("tab"), items);
    if (tab == QLatin1String("mastery") || tab == QLatin1String("tasks"))
        return SubjectTab::home;
    if (Route::queryValue(QStringLiteral("libraryTool"), items) == QLatin1String("chat"))
        return SubjectTab::chat;
    // An empty conversation id still asks for the chat.
    if (!tab && Route::queryValue(QStringLiteral("conversationId"), items))
        return SubjectTab::chat;
    if (tab) {
        if (const auto known = fromRaw<SubjectTab>(*tab))
            return *known;
    }
    return webLink ? SubjectTab::home : SubjectTab::documents;
}

} // namespace

std::optional<QString> Route::setId() const
{
    if (const auto* results = as<QuizResults>())
        return results->reference.setId;
    if (const auto* subject = as<Subject>())
        return subject->setId;
    if (const auto* assessment = as<Assessment>())
        return assessment->setId;
    return std::nullopt;
}

bool Route::isAcceptedDeepLinkOrigin(const QUrl& url, const ProductWebHosts& webHosts)
{
    if (isAppScheme(url))
        return true;
    return url.scheme().toLower() == QLatin1String("https") && webHosts.accepts(url.host().toLower());
}

bool Route::hasAcceptedDeepLinkHost(const QUrl& url)
{
    if (!isAppScheme(url))
        return true;
    const QString host = url.host().toLower();
    return host.isEmpty() || host == subjectsWord || host == dashboardWord;
}

QStringList Route::pathComponents(const QUrl& url)
{
    QStringList components;
    // Kept in a named local because the pieces are views into it. Empty parts are skipped, so
    // doubled and trailing slashes make no component.
    const QString path = url.path(QUrl::FullyEncoded);
    for (const QStringView piece : QStringView(path).split(u'/', Qt::SkipEmptyParts))
        components << decoded(piece);
    return components;
}

// The query "a&b=&c=x=y" gives a without a value, b with an empty one and c with "x=y", as the
// first equals sign splits. A plus sign stays a plus.
QList<Route::QueryItem> Route::queryItems(const QUrl& url)
{
    QList<QueryItem> items;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    for (const QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            items.append({decoded(item), std::nullopt});
        else
            items.append({decoded(item.left(equals)), decoded(item.mid(equals + 1))});
    }
    return items;
}

// The first item of that name decides, even without a value: "tab&tab=home" gives nothing, the
// same as no tab at all.
std::optional<QString> Route::queryValue(const QString& name, const QList<QueryItem>& items)
{
    for (const QueryItem& item : items) {
        if (item.first == name)
            return item.second;
    }
    return std::nullopt;
}

std::optional<qint64> Route::integerQueryValue(const QString& name, const QList<QueryItem>& items)
{
    const std::optional<QString> value = queryValue(name, items);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> number = text::parseDecimalInt64(*value);
    if (!number || *number < 0)
        return std::nullopt;
    return number;
}

std::optional<QString> Route::subjectIdFromPath(const QStringList& components, const QUrl& url)
{
    if (components.size() >= 2 && components.first().toLower() == subjectsWord)
        return components.at(1);
    if (isAppScheme(url) && url.host().toLower() == subjectsWord && !components.isEmpty())
        return components.first();
    return std::nullopt;
}

std::optional<Route> Route::parse(const QUrl& url) { return parse(url, ProductWebHosts::build()); }

std::optional<Route> Route::parse(const QUrl& url, const ProductWebHosts& webHosts)
{
    if (!isAcceptedDeepLinkOrigin(url, webHosts) || !hasAcceptedDeepLinkHost(url))
        return std::nullopt;
    const bool webLink = !isAppScheme(url);
    const QStringList components = pathComponents(url);
    if (webLink) {
        // Web links must spell "subjects" in lower case, while app links may use any case. Four
        // components are let through here for quiz results alone; other links of that length are
        // turned away further down.
        const bool shaped = (components.size() == 2 || components.size() == 4) && components.first() == subjectsWord;
        if (!shaped || !url.userName().isEmpty() || !url.password().isEmpty() || (url.port() != -1 && url.port() != 443))
            return std::nullopt;
    }

    QStringList effective = components;
    if (!webLink && url.host().toLower() == subjectsWord)
        effective.prepend(subjectsWord);
    // The answer is final: a malformed results link gives no route instead of falling back to its
    // subject.
    if (effective.size() >= 3 && effective.first().toLower() == subjectsWord && effective.at(2) == quizResultsWord)
        return quizResults(effective);
    if (webLink && components.size() != 2)
        return std::nullopt;

    const QList<QueryItem> items = queryItems(url);
    const std::optional<QString> id = subjectIdFromPath(components, url);
    if (!id) {
        const bool dashboard =
            components.isEmpty() || (components.size() == 1 && components.first().toLower() == dashboardWord);
        return dashboard ? std::optional<Route>(Route(Dashboard{})) : std::nullopt;
    }
    const QString setId = text::trimmed(*id);
    if (setId.isEmpty())
        return std::nullopt;

    const std::optional<QString> reviewWord = queryValue(QStringLiteral("review"), items);
    const bool review = reviewWord && QStringList{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes")}
                                          .contains(reviewWord->toLower());
    // A review link is exempt because review overrides the tab word in subjectTab().
    if (webLink && !review && queryValue(QStringLiteral("tab"), items) == QLatin1String("exhibits"))
        return std::nullopt;

    SubjectTabPayload payload;
    if (review)
        payload.review = true;
    payload.conversationId = queryValue(QStringLiteral("conversationId"), items);
    payload.quizId = queryValue(QStringLiteral("quizId"), items);
    payload.questionId = queryValue(QStringLiteral("questionId"), items);
    payload.answerMode = queryValue(QStringLiteral("answerMode"), items);
    payload.planTaskId = queryValue(QStringLiteral("planTaskId"), items);
    payload.observedProgressResetGeneration = integerQueryValue(QStringLiteral("planResetGeneration"), items);
    payload.fileHash = fileHashValue(items);
    if (const auto page = queryValue(QStringLiteral("page"), items))
        payload.page = text::parseDecimalInt64(*page);
    payload.documentId = queryValue(QStringLiteral("documentId"), items);
    payload.open = parseSubjectOpenTarget(queryValue(QStringLiteral("open"), items));
    return Route(Subject{setId, subjectTab(items, review, webLink), payload});
}

// Leaves out the payload and the assessment request, so different routes can share a description;
// it does not serve as a key.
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

// Equal routes must hash alike, so a field added here has to be one that Route's equality compares
// too. The case index goes in first, which sets a subject apart from an assessment with the same
// set id. The 0 or 1 before the payload does the same for a missing payload and an empty one.
// Dashboard and library hash by index alone.
size_t qHash(const Route& route, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, route.value().index());
    return std::visit(
        [&](const auto& target) -> size_t {
            using Case = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Case, Route::QuizResults>) {
                return combine(seed, target.reference);
            } else if constexpr (std::is_same_v<Case, Route::Subject>) {
                seed = combine(seed, target.setId);
                seed = combine(seed, toRaw(target.tab));
                if (!target.payload)
                    return combine(seed, 0);
                seed = combine(seed, 1);
                return combine(seed, target.payload.value());
            } else if constexpr (std::is_same_v<Case, Route::Assessment>) {
                seed = combine(seed, target.setId);
                return combine(seed, target.request);
            } else {
                return seed;
            }
        },
        route.value());
}

} // namespace sorvel
