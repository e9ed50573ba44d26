/*
 * Turns errors and the sentences shown to the user into failure reports and checks what reaches
 * the sink: which errors are dropped, where a status comes from, and how texts are cleaned, cut
 * and redacted. The tests install a collector as the sink, call ClientFailureReport::report and
 * read the collected list. That sink is shared by the whole program, so a collector has to exist
 * before the call, and the tests keep one alive at a time. Errors travel as std::exception_ptr,
 * with small local types supplying the transport code, status or reply body.
 */
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace sorvel;

namespace {

// Collects the reports delivered while it lives.
struct ReportCollector {
    ReportCollector()
    {
        // The callback keeps this, so a collector must stay where it was built; a moved or copied
        // one would leave the sink writing to the old object.
        clientFailureReportSink().install([this](const ClientFailureReport& report) { reports.append(report); });
    }
    // A destructor's body runs before the members go, so the sink is cleared while reports still
    // exists.
    ~ReportCollector() { clientFailureReportSink().clear(); }
    QList<ClientFailureReport> reports;
};

// Two failures of this type differ in their code alone, so a case can show that the code, not the
// type or the text, tells a cancelled transfer from a failed one.
struct TransportFailure : Error, TransportErrorProviding {
    explicit TransportFailure(TransportErrorCode code) : Error(QStringLiteral("The request failed.")), code(code) {}
    TransportErrorCode transportErrorCode() const override { return code; }
    TransportErrorCode code;
};

// The status is given in every case, while the body may be nullopt. The description is free text,
// so a test can quote the body inside it and see whether the quote gets out.
struct ResponseFailure : Error, HTTPResponseProviding {
    ResponseFailure(QString description, qint64 status, std::optional<QByteArray> body)
        : Error(std::move(description)), status(status), body(std::move(body))
    {
    }
    std::optional<qint64> httpStatusCode() const override { return status; }
    std::optional<QByteArray> httpResponseBody() const override { return body; }
    qint64 status;
    std::optional<QByteArray> body;
};

template <class E>
std::exception_ptr errorOf(E error)
{
    // The stored exception has exactly the type E deduced at the call. An error handed over as its
    // base class would be sliced and lose its status or code.
    return std::make_exception_ptr(std::move(error));
}

TEST(ClientFailureReport, BuildsTheReportFromTheErrorAndCleansItsTexts)
{
    // The sentence has 33 characters, so 16 repeats give 528. The cut at 300 falls after nine
    // repeats (297) and "You", thus inside a word and not at a space.
    const QString longSentence = QStringLiteral("Your answers could not be saved. ").repeated(16);
    ASSERT_GT(longSentence.size(), 500);
    ReportCollector collector;
    ClientFailureReport::report(QStringLiteral("plan-home.open-task"), QStringLiteral("PlanHomeView"),
                                errorOf(ServerRejectionError(409, QStringLiteral("line\none\t\ttwo"))),
                                longSentence, QStringLiteral("set-1"), QStringLiteral("task-1"));
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"),
                                errorOf(CodedError(QStringLiteral("app.sorvel.test"), -7, QStringLiteral("coded"))),
                                QStringLiteral("shown"));
    // Has the same shape as the calls before it, but the size check below still expects two
    // reports.
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), errorOf(CancellationError()), QStringLiteral("shown"));
    ASSERT_EQ(collector.reports.size(), 2) << "a cancellation is no failure";

    const ClientFailureReport& rejection = collector.reports[0];
    // One control character gives one space and runs are not joined: the line feed becomes one
    // space, the two tabs become two.
    EXPECT_EQ(rejection.message, QStringLiteral("line one  two"));
    EXPECT_EQ(rejection.userMessage, longSentence.left(300));
    EXPECT_EQ(rejection.status, 409);
    EXPECT_EQ(rejection.setId, QStringLiteral("set-1"));
    EXPECT_EQ(rejection.taskId, QStringLiteral("task-1"));
    EXPECT_EQ(rejection.severity, QStringLiteral("warn"));

    const ClientFailureReport& coded = collector.reports[1];
    EXPECT_EQ(coded.name, QStringLiteral("app.sorvel.test"));
    // The code is kept as text, and a coded error's number is not taken for an HTTP status, which
    // stays empty.
    EXPECT_EQ(coded.code, QStringLiteral("-7"));
    EXPECT_EQ(coded.status, std::nullopt);
    // No status, set or task was given here. A field written as null instead of being left out
    // would raise the count above seven.
    EXPECT_EQ(coded.toJson().toObject().keys().size(), 7);
}

TEST(ClientFailureReport, CleaningTurnsWholeControlCharactersIntoSpacesAndCutsWholeCharacters)
{
    struct Case {
        const char* name;
        QString shown;
        QString sent;
    };
    // Both code points are surrogate pairs. In the cut case below, 301 copies are 1204 units and
    // the 300 kept are 1200; a limit counted in units would keep only 75 emoji.
    const QString emoji = QStringLiteral("\U0001F44D\U0001F3FD"); // one character, four units
    // The replacement works on whole code points: U+E0001 takes two units but leaves one space,
    // and two such characters in a row leave two. A carriage return with its line feed also leaves
    // two. U+200D joins emoji, yet it counts as a format character, so the joined pair falls apart
    // around a space.
    const Case cases[] = {
        {"a language tag above U+FFFF", QStringLiteral("a\U000E0001b"), QStringLiteral("a b")},
        {"two astral format characters in a row", QStringLiteral("a\U0001BCA0\U0001D173b"), QStringLiteral("a  b")},
        {"a format character of the basic plane", QStringLiteral("a\u200Eb\uFEFFc"), QStringLiteral("a b c")},
        {"controls", QStringLiteral("line\r\nnext\u0085end"), QStringLiteral("line  next end")},
        {"astral letters and emoji stay", QStringLiteral("\U0001D400 \U0001F1EB\U0001F1F7") + emoji,
         QStringLiteral("\U0001D400 \U0001F1EB\U0001F1F7") + emoji},
        {"a joiner is a format character too", QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("\U0001F469 \U0001F4BB")},
        {"the cut keeps whole emoji", emoji.repeated(301), emoji.repeated(300)},
        {"the cut keeps a letter with its mark", QStringLiteral("e\u0301").repeated(301), QStringLiteral("e\u0301").repeated(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector collector;
        // The same text goes in as the error's message and as the user's sentence, so both must be
        // cleaned by the same rules. The error carries it as UTF-8 bytes, which have to be decoded
        // before characters can be counted.
        ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), errorOf(std::runtime_error(c.shown.toStdString())),
                                    c.shown);
        ASSERT_EQ(collector.reports.size(), 1);
        EXPECT_EQ(collector.reports[0].userMessage, c.sent);
        EXPECT_EQ(collector.reports[0].message, c.sent);
    }
}

TEST(ClientFailureReport, ReportsAFeaturesOnceKeyOnlyOnceAndNothingWithoutASink)
{
    // A fresh key keeps this test apart from keys that other calls in the same process may have
    // used.
    const QString key = QUuid::createUuid().toString();
    const auto report = [&](const QString& feature) {
        ClientFailureReport::report(feature, QStringLiteral("r"), errorOf(std::runtime_error("down")), QStringLiteral("shown"),
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, key);
    };
    report(QStringLiteral("a")); // no sink yet: dropped, and the key is not used up
    ReportCollector collector;
    report(QStringLiteral("a"));
    report(QStringLiteral("a"));
    // The key counts per feature: the second "a" is dropped, while "b" passes with the same key.
    // Four calls therefore leave two reports.
    report(QStringLiteral("b"));
    ASSERT_EQ(collector.reports.size(), 2);
    EXPECT_EQ(collector.reports[0].feature, QStringLiteral("a"));
    EXPECT_EQ(collector.reports[1].feature, QStringLiteral("b"));
}

TEST(ClientFailureReport, CancellationsAreNoFailuresAndStatusesComeFromTheError)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool sent;
        std::optional<int> status;
    };
    // Cancellation is recognised in two forms, as an error type and as a transport code. A timeout
    // is a real failure, but no reply came, so it has no status. The 503 and the 409 come from
    // unrelated error types and must both be found.
    const Case cases[] = {
        {"task cancellation", errorOf(CancellationError()), false, std::nullopt},
        {"cancelled transfer", errorOf(TransportFailure(TransportErrorCode::cancelled)), false, std::nullopt},
        {"timed out transfer", errorOf(TransportFailure(TransportErrorCode::timedOut)), true, std::nullopt},
        {"HTTP 503", errorOf(ResponseFailure(QStringLiteral("HTTP 503"), 503, std::nullopt)), true, 503},
        {"rejection 409", errorOf(ServerRejectionError(409, QStringLiteral("Name taken"))), true, 409},
        {"plain error", errorOf(std::runtime_error("down")), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector collector;
        ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), c.error, QStringLiteral("shown"));
        // Has to be an ASSERT: without a report, the index below would run past the end of the
        // list.
        ASSERT_EQ(collector.reports.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(collector.reports[0].status, c.status);
            EXPECT_EQ(collector.reports[0].toJson().toObject().contains(QStringLiteral("status")), c.status.has_value());
        }
    }
}

TEST(ClientFailureReport, RepliesTokensAndAddressesNeverLeaveInTheReport)
{
    const QByteArray body = R"({"error":"denied","message":"no"})";
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString userMessage;
        QMap<QString, QString> extra;
        QString message;
        QString shown;
        QMap<QString, QString> sentExtra;
    };
    // The reply is removed where the description repeats the body exactly, and the text before it
    // stays, down to its trailing space. Of a token only the secret part is replaced: the word
    // Bearer, the name before the equals sign and the later page=2 remain. The value r-1 looks
    // harmless by itself, so its key, refreshToken, has to be what hides it.
    const Case cases[] = {
        {"a quoted reply body", errorOf(ResponseFailure(QStringLiteral("Refused: ") + QString::fromUtf8(body), 403, body)),
         QStringLiteral("Couldn't save."), {}, QStringLiteral("Refused: "), QStringLiteral("Couldn't save."), {}},
        {"addresses", errorOf(std::runtime_error("no account for ada@example.com")),
         QStringLiteral("Write to help@sorvel.app"), {{"who", "bob.smith+x@mail.example.co.uk"}},
         QStringLiteral("no account for <redacted>"), QStringLiteral("Write to <redacted>"), {{"who", "<redacted>"}}},
        {"tokens", errorOf(std::runtime_error("Authorization: Bearer abc.def-ghi refused")),
         QStringLiteral("password=hunter2"), {{"refreshToken", "r-1"}, {"url", "https://x.test/cb?token=t-9&page=2"}},
         QStringLiteral("Authorization: Bearer <redacted> refused"), QStringLiteral("password=<redacted>"),
         {{"refreshToken", "<redacted>"}, {"url", "https://x.test/cb?token=<redacted>&page=2"}}},
        // Hidden before the cut at 300 characters, so no part of it is left.
        {"a JWT across the cut",
         errorOf(std::runtime_error(QStringLiteral("word ").repeated(58).toStdString() + "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln")),
         QStringLiteral("shown"), {}, QStringLiteral("word ").repeated(58) + QStringLiteral("<redacted>"),
         QStringLiteral("shown"), {}},
        {"plain facts stay", errorOf(std::runtime_error("HTTP 500")), QStringLiteral("Couldn't start the next task."),
         {{"clientSource", "iosQuizCompletionNavigation"}}, QStringLiteral("HTTP 500"),
         QStringLiteral("Couldn't start the next task."), {{"clientSource", "iosQuizCompletionNavigation"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector collector;
        // An empty map is passed as no extra at all, and the comparison below reads a missing
        // extra as an empty map, so cases without extras need no separate check.
        ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), c.error, c.userMessage, std::nullopt,
                                    std::nullopt, std::nullopt,
                                    c.extra.isEmpty() ? std::nullopt : std::optional(c.extra));
        ASSERT_EQ(collector.reports.size(), 1);
        // In the JWT case 58 repeats of five characters make 290, and the ten characters of the
        // marker fill the limit of 300 exactly. Cutting first would have left ten characters of
        // the token, perhaps too few to be recognised.
        EXPECT_EQ(collector.reports[0].message, c.message);
        EXPECT_EQ(collector.reports[0].userMessage, c.shown);
        EXPECT_EQ(collector.reports[0].extra.value_or(QMap<QString, QString>()), c.sentExtra);
    }
}

} // namespace
