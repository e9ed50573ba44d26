/*
 * Checks how links become routes and how the router turns requests into a path and a selected tab.
 * The link tests go through small helpers: parse applies one fixed list of web hosts, summary
 * shortens a route to a string for the table, and payloadOf takes out what the query filled in.
 * Equality and hashing of routes are tested on their own, as the router tests compare whole paths
 * with them. No window or session is needed, and signals are observed by direct connections.
 */
#include "SorvelAppShared/Navigation/AppRouter.h"

#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const ProductWebHosts webHosts{{QStringLiteral("sorvel.app")}};

// Gives no value for a refused link, so callers have to test the result before they use it.
std::optional<Route> parse(const QString& url) { return Route::parse(QUrl(url), webHosts); }

// "none", "dashboard", "results <set>|<completion>" or "<set id>/<tab>".
QString summary(const QString& url)
{
    // as<>() gives null when the route holds another kind, so the kinds are tried in turn.
    // Whatever is neither a subject nor quiz results, such as the dashboard, falls through to its
    // own description.
    const auto route = parse(url);
    if (!route)
        return QStringLiteral("none");
    if (const auto* s = route->as<Route::Subject>())
        return s->setId + "/" + toRaw(s->tab);
    if (const auto* r = route->as<Route::QuizResults>())
        return "results " + r->reference.setId + "|" + r->reference.completionEventId;
    return route->description();
}

SubjectTabPayload payloadOf(const QString& url)
{
    const auto route = parse(url);
    // A missing payload is reported through chatDraft, a field the parser does not fill from these
    // links. It can therefore not be mistaken for an empty payload, which compares equal to
    // SubjectTabPayload{}.
    if (!route || !route->as<Route::Subject>() || !route->as<Route::Subject>()->payload)
        return SubjectTabPayload{.chatDraft = QStringLiteral("no subject payload")};
    return *route->as<Route::Subject>()->payload;
}

// Without a time the request carries a null QDateTime, so two calls with the same quiz give equal
// requests.
AssessmentLaunchRequest quizRequest(const QString& quizId, QDateTime tappedAt = {})
{
    return {AssessmentLaunchRequest::QuizTarget{quizId}, tappedAt, {}, {}};
}

} // namespace

TEST(RouteTest, ParsesEveryLinkFormIntoItsRouteOrNone)
{
    // Sits exactly on the length limit: 500 characters are accepted below, and the same id with
    // one more is refused.
    const QString id500(500, u'e');
    // The same subject opens on documents from the app's own scheme and on home from the web. For
    // the tab, a true review wins over `tab`, and `tab` wins over conversationId even when its
    // value is unknown: "tab=plan&conversationId=c1" stays on documents. Of two `tab` entries the
    // first counts.
    const struct {
        QString url;
        QString expected;
    } cases[] = {
        // Custom scheme: case folding, both subject forms, trimming, extra components.
        {"sorvel://subjects/abc", "abc/documents"},
        {"sorvel://SUBJECTS/abc", "abc/documents"},
        {"SORVEL://subjects/abc", "abc/documents"},
        {"sorvel:///subjects/abc", "abc/documents"},
        {"sorvel://dashboard/SUBJECTS/abc", "abc/documents"},
        {"sorvel://subjects/%20abc%20", "abc/documents"},
        {"sorvel://subjects/%20%20", "none"},
        {"sorvel://subjects/abc/other/more", "abc/documents"},
        // Dashboard forms and refused hosts.
        {"sorvel://dashboard", "dashboard"},
        {"sorvel://subjects", "dashboard"},
        {"sorvel://", "dashboard"},
        {"sorvel:///dashboard", "dashboard"},
        {"sorvel://dashboard/extra", "none"},
        {"sorvel://documents", "none"},
        {"sorvel://other/subjects/abc", "none"},
        // Quiz results: exactly four components, untrimmed ids, 500 characters at most, no slash.
        {"sorvel://subjects/abc/quiz-results/e1", "results abc|e1"},
        {"sorvel:///subjects/abc/quiz-results/e1", "results abc|e1"},
        {"sorvel://subjects/abc/quiz-results", "none"},
        {"sorvel://subjects/abc/quiz-results/e1/more", "none"},
        {"sorvel://subjects/abc/quiz-results/" + id500, "results abc|" + id500},
        {"sorvel://subjects/abc/quiz-results/" + id500 + "e", "none"},
        {"sorvel://subjects/abc/quiz-results/e%2F1", "none"},
        {"sorvel://subjects/a%2Fb/quiz-results/e1", "none"},
        {"sorvel://subjects/abc/quiz-results/%20e1", "results abc| e1"},
        {"sorvel://subjects/abc/quiz-results/%20", "none"},
        // Web links: the web host (also with www., any case), https only, port 443 only, no user.
        {"https://sorvel.app/subjects/abc", "abc/home"},
        {"https://WWW.SORVEL.APP/subjects/abc", "abc/home"},
        {"https://sorvel.app:443/subjects/abc", "abc/home"},
        {"https://sorvel.app:8443/subjects/abc", "none"},
        {"https://user@sorvel.app/subjects/abc", "none"},
        {"http://sorvel.app/subjects/abc", "none"},
        {"https://elsewhere.example/subjects/abc", "none"},
        {"https://sorvel.app/Subjects/abc", "none"},
        {"https://sorvel.app/subjects/abc/other/more", "none"},
        {"https://sorvel.app/subjects/abc/quiz-results/e1", "results abc|e1"},
        {"https://sorvel.app/subjects", "none"},
        {"https://sorvel.app/pricing", "none"},
        // Tabs.
        {"sorvel://subjects/abc?review=YES&tab=chat", "abc/flashcards"},
        {"sorvel://subjects/abc?review=no&tab=chat", "abc/chat"},
        {"sorvel://subjects/abc?tab=mastery", "abc/home"},
        {"sorvel://subjects/abc?tab=tasks", "abc/home"},
        {"sorvel://subjects/abc?tab=Chat", "abc/documents"},
        {"https://sorvel.app/subjects/abc?tab=Chat", "abc/home"},
        {"sorvel://subjects/abc?conversationId=c1", "abc/chat"},
        {"sorvel://subjects/abc?conversationId=", "abc/chat"},
        {"sorvel://subjects/abc?tab=plan&conversationId=c1", "abc/documents"},
        {"sorvel://subjects/abc?libraryTool=chat", "abc/chat"},
        {"sorvel://subjects/abc?tab&tab=chat", "abc/documents"},
        {"sorvel://subjects/abc?tab=quizzes&tab=chat", "abc/quizzes"},
        {"https://sorvel.app/subjects/abc?tab=exhibits", "none"},
        {"https://sorvel.app/subjects/abc?tab=exhibits&review=1", "abc/flashcards"},
        {"sorvel://subjects/abc?tab=exhibits", "abc/documents"},
    };
    // The url is printed with a failure, as many rows expect the same result and could not be told
    // apart otherwise.
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.url), c.expected) << c.url.toStdString();
}

TEST(RouteTest, FillsThePayloadFromTheQueryAndNothingElse)
{
    // Fills as many fields as a query can in one link, with values chosen to show decoding, signs
    // and letter case.
    const SubjectTabPayload full = payloadOf(
        "sorvel://subjects/abc?review=true&conversationId=c%201&quizId=q+1&questionId=x&answerMode=photo"
        "&planTaskId=t1&planResetGeneration=%2B7&fileHash=%20h%20&page=-2&documentId=d1&open=Study-Guides");
    EXPECT_EQ(full.review, true);
    EXPECT_EQ(full.conversationId, QStringLiteral("c 1"));
    EXPECT_EQ(full.quizId, QStringLiteral("q+1")) << "a plus is not a space";
    EXPECT_EQ(full.questionId, QStringLiteral("x"));
    EXPECT_EQ(full.answerMode, QStringLiteral("photo"));
    EXPECT_EQ(full.planTaskId, QStringLiteral("t1"));
    // "%2B7" decodes to "+7", and the sign is accepted.
    EXPECT_EQ(full.observedProgressResetGeneration, 7);
    EXPECT_EQ(full.fileHash, QStringLiteral(" h ")) << "values are not trimmed";
    // A page is any whole number, negative ones included, whereas the reset generation below
    // refuses "-3".
    EXPECT_EQ(full.page, -2);
    EXPECT_EQ(full.documentId, QStringLiteral("d1"));
    EXPECT_EQ(full.open, SubjectOpenTarget::studyGuides);
    // These fields have no counterpart in the query, so they must stay unset however full the link
    // is.
    EXPECT_FALSE(full.planLaunch || full.endPage || full.chatDraft || full.chatTeaching || full.chatAttachmentLabel ||
                 full.startNextTask);

    // A false review is dropped rather than stored as false, so the payload equals one from a link
    // that never mentioned it.
    EXPECT_EQ(payloadOf("sorvel://subjects/abc?review=no").review, std::nullopt);
    // In turn: a negative number, a leading space once "%20" is decoded, a number too large for 64
    // bits, and no number at all. Each leaves the field unset without refusing the link.
    for (const char* generation : {"-3", "%207", "99999999999999999999", "x"})
        EXPECT_EQ(payloadOf(QStringLiteral("sorvel://subjects/abc?planResetGeneration=%1").arg(generation))
                      .observedProgressResetGeneration,
                  std::nullopt)
            << generation;
    EXPECT_EQ(payloadOf("sorvel://subjects/abc?page=x").page, std::nullopt);
    EXPECT_EQ(payloadOf("sorvel://subjects/abc?open=pdf").open, SubjectOpenTarget::pdf);
    EXPECT_EQ(payloadOf("sorvel://subjects/abc?open=other").open, std::nullopt);
    // The widget's link: "topicId" is not read.
    const SubjectTabPayload widget =
        payloadOf("sorvel://subjects/abc?tab=quizzes&planTaskId=t&planResetGeneration=2&fileHash=h&page=3&topicId=x");
    // Compared as a whole, so any field not named here must be unset. The tab belongs to the route
    // and does not appear in the payload.
    EXPECT_EQ(widget, (SubjectTabPayload{.planTaskId = QStringLiteral("t"),
                                         .observedProgressResetGeneration = 2,
                                         .fileHash = QStringLiteral("h"),
                                         .page = 3}));
    // No query still gives a payload, which differs from no payload at all.
    EXPECT_EQ(payloadOf("sorvel://subjects/abc"), SubjectTabPayload{});
    EXPECT_NE(*parse("sorvel://subjects/abc"), Route(Route::Subject{"abc", SubjectTab::documents, std::nullopt}));
}

TEST(RouteTest, IdsWithPathCharactersStayWithinTheirOwnComponent)
{
    // Ids are taken as written: the encoded slash stays inside the id and a dot-dot is just text.
    EXPECT_EQ(summary("sorvel://subjects/..%2F..%2Fetc"), QStringLiteral("../../etc/documents"));
    // No path normalising takes place: the id is "..", the "x" after it is an extra component that
    // is ignored, and summary adds "/documents".
    EXPECT_EQ(summary("sorvel://subjects/../x"), QStringLiteral("../documents"));
    const SubjectTabPayload ids = payloadOf("sorvel://subjects/abc?quizId=a/b&planTaskId=..");
    EXPECT_EQ(ids.quizId, QStringLiteral("a/b"));
    EXPECT_EQ(ids.planTaskId, QStringLiteral(".."));
    // A file hash names files on the device (the PDF cache's among them): one that could reach
    // outside their folder is not taken, and the rest of the link still opens.
    for (const char* hash : {"..%2F..%2Fhome%2Fu%2FDocuments%2Ftax", "..", "%20..%20", ".", "a%5Cb", "a%00b", "a/b"}) {
        // Decoded, these hold a slash, a backslash or a null character, or are just dots, with or
        // without spaces around them.
        const std::optional<Route> route = parse(QStringLiteral("sorvel://subjects/abc?open=pdf&page=2&fileHash=") + hash);
        ASSERT_TRUE(route) << hash;
        // Only fileHash is dropped; page and open from the same link are kept.
        EXPECT_EQ(route->as<Route::Subject>()->payload,
                  (SubjectTabPayload{.page = 2, .open = SubjectOpenTarget::pdf}))
            << hash;
    }
    // Ordinary values pass through decoded and otherwise unchanged, so "%20h%20" comes back with
    // its spaces.
    for (const char* hash : {"0a1b", "%20h%20", ""})
        EXPECT_EQ(payloadOf(QStringLiteral("sorvel://subjects/abc?fileHash=") + hash).fileHash,
                  QUrl::fromPercentEncoding(hash))
            << hash;
}

TEST(RouteTest, EqualRoutesHashAlikeAndDistinctOnesApart)
{
    const QDateTime tapped = QDateTime::fromMSecsSinceEpoch(1000, QTimeZone::utc());
    // Many entries differ from another in a single part: the event id, the tab, an empty payload
    // against none, or one second in the tapped time. A part left out of the comparison or the
    // hash would make two of them coincide.
    const QList<Route> distinct = {
        Route(Route::Dashboard{}),
        Route(Route::Library{}),
        Route(Route::QuizResults{{"abc", "e1"}}),
        Route(Route::QuizResults{{"abc", "e2"}}),
        Route(Route::Subject{"abc", SubjectTab::home, std::nullopt}),
        Route(Route::Subject{"abc", SubjectTab::home, SubjectTabPayload{}}),
        Route(Route::Subject{"abc", SubjectTab::chat, SubjectTabPayload{}}),
        Route(Route::Subject{"abc", SubjectTab::home, SubjectTabPayload{.quizId = QStringLiteral("q")}}),
        Route(Route::Assessment{"abc", quizRequest("q", tapped)}),
        Route(Route::Assessment{"abc", quizRequest("q", tapped.addSecs(1))}),
    };
    QSet<size_t> hashes;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        // Compares every pair in both directions, and each route with itself, so a lopsided
        // equality is noticed too.
        for (qsizetype j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
        const Route copy = distinct[i];
        EXPECT_EQ(qHash(copy), qHash(distinct[i]));
        hashes.insert(qHash(distinct[i]));
    }
    // Stricter than a hash container needs, where unequal keys may share a hash. Here each route
    // must have its own.
    EXPECT_EQ(hashes.size(), distinct.size());
}

TEST(AppRouterTest, OperationsChangeTheTabAndPathAsDocumented)
{
    const Route results(Route::QuizResults{{"s", "e"}});
    const Route subject(Route::Subject{"abc", SubjectTab::home, std::nullopt});
    const Route quiz(Route::Assessment{"abc", quizRequest("q1")});
    // Builds a table entry's operation. The ids are captured by copy because the returned function
    // runs long after this call has ended.
    const auto show = [](const QString& setId, const QString& quizId) {
        return [=](AppRouter& router) { router.showAssessment(setId, quizRequest(quizId)); };
    };
    // Paths are written from bottom to top, so the last route is the one shown. Operations that
    // open something move to the study tab; dismissing, a repeat of the quiz on top and a pushed
    // dashboard leave the tab alone.
    const struct {
        const char* name;
        QList<Route> path;
        std::function<void(AppRouter&)> operation;
        QList<Route> expectedPath;
        AppMainTab expectedTab;
    } cases[] = {
        {"showSubject replaces a long path", {results, subject, quiz},
         [](AppRouter& r) { r.showSubject("x", SubjectTab::chat, std::nullopt); },
         {Route(Route::Subject{"x", SubjectTab::chat, std::nullopt})}, AppMainTab::study},
        {"push of the dashboard keeps the tab", {}, [](AppRouter& r) { r.push(Route(Route::Dashboard{})); },
         {Route(Route::Dashboard{})}, AppMainTab::you},
        {"push twice keeps both copies", {results}, [&](AppRouter& r) { r.push(results); }, {results, results},
         AppMainTab::study},
        {"the same quiz on top is not pushed again", {subject, quiz}, show("abc", "q1"), {subject, quiz}, AppMainTab::you},
        {"another quiz is pushed", {subject, quiz}, show("abc", "q2"),
         {subject, quiz, Route(Route::Assessment{"abc", quizRequest("q2")})}, AppMainTab::study},
        {"the same quiz of another subject is pushed", {quiz}, show("other", "q1"),
         {quiz, Route(Route::Assessment{"other", quizRequest("q1")})}, AppMainTab::study},
        {"a quiz below the top is pushed again", {quiz, subject}, show("abc", "q1"), {quiz, subject, quiz},
         AppMainTab::study},
        {"dismiss removes the quiz on top", {subject, quiz}, [](AppRouter& r) { r.dismissAssessment(); }, {subject},
         AppMainTab::you},
        {"dismiss keeps another top", {quiz, subject}, [](AppRouter& r) { r.dismissAssessment(); }, {quiz, subject},
         AppMainTab::you},
        {"dismiss on an empty path", {}, [](AppRouter& r) { r.dismissAssessment(); }, {}, AppMainTab::you},
        {"push replacing a quiz", {subject, quiz}, [&](AppRouter& r) { r.pushReplacingAssessment(results); },
         {subject, results}, AppMainTab::study},
        {"push replacing without a quiz on top", {subject}, [&](AppRouter& r) { r.pushReplacingAssessment(results); },
         {subject, results}, AppMainTab::study},
        {"return to the root", {subject, quiz}, [](AppRouter& r) { r.returnToRoot(); }, {}, AppMainTab::study},
    };
    for (const auto& c : cases) {
        AppRouter router;
        // Starts on a tab other than study, so a row that expects `you` proves the tab was left
        // alone. Setting the path afterwards does not change it.
        router.setSelectedMainTab(AppMainTab::you);
        router.setPath(c.path);
        c.operation(router);
        EXPECT_EQ(router.path(), c.expectedPath) << c.name;
        EXPECT_EQ(router.selectedMainTab(), c.expectedTab) << c.name;
    }
    // A link to the subject already shown, followed again (its quiz left meanwhile), leaves the path
    // and asks the shown workspace to follow it, payload and all.
    {
        AppRouter again;
        const SubjectTabPayload payload{.quizId = QStringLiteral("q1")};
        // Called before the signals are connected, so the lists below record the second call only.
        again.showSubject("abc", SubjectTab::quizzes, payload);
        QList<QList<Route>> seen;
        QList<Route> asked;
        // Keeps the path at each change, not just the final one. Clearing the path and filling it
        // again would end in the same place but leave an empty list here.
        QObject::connect(&again, &AppRouter::changed, [&] { seen.append(again.path()); });
        QObject::connect(&again, &AppRouter::subjectAskedAgain, [&](const Route& route) { asked.append(route); });
        again.showSubject("abc", SubjectTab::quizzes, payload);
        const Route shown(Route::Subject{"abc", SubjectTab::quizzes, payload});
        // One announcement is expected, and it carries the whole route with its payload.
        EXPECT_EQ(asked, QList<Route>{shown});
        EXPECT_EQ(again.path(), QList<Route>{shown});
        EXPECT_FALSE(seen.contains(QList<Route>{})) << "the workspace shown is kept";
    }
    // The tapped time of a repeated quiz does not replace the first request.
    AppRouter router;
    router.showAssessment("abc", quizRequest("q1"));
    router.showAssessment("abc", quizRequest("q1", QDateTime::currentDateTimeUtc()));
    // `quiz` has no tapped time and routes that differ in it are unequal, so this holds only if
    // the first request stayed. Whether a quiz is already on top is thus decided without regard to
    // the time.
    EXPECT_EQ(router.path(), QList<Route>{quiz});
}
