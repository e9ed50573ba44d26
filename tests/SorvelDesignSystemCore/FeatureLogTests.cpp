#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace sorvel {
namespace {

// Stand-ins for the data layer's errors, seen only through the domain ports.
class FakeHTTPError : public Error, public HTTPExchangeFailure {
public:
    FakeHTTPError(QString message, std::optional<qint64> status, std::optional<QByteArray> body = std::nullopt)
        : Error(std::move(message)), status_(status), body_(std::move(body))
    {
    }
    std::optional<qint64> httpStatusCode() const override { return status_; }
    std::optional<QByteArray> httpResponseBody() const override { return body_; }

private:
    std::optional<qint64> status_;
    std::optional<QByteArray> body_;
};

class FakeTransportError : public Error, public TransportErrorProviding {
public:
    explicit FakeTransportError(TransportErrorCode kind) : Error(QStringLiteral("transport")), kind_(kind) {}
    TransportErrorCode transportErrorCode() const override { return kind_; }

private:
    TransportErrorCode kind_;
};

class FakeAuthenticationError : public Error, public AuthenticationErrorProviding {
public:
    explicit FakeAuthenticationError(qint64 code) : Error(QStringLiteral("auth")), code_(code) {}
    qint64 authenticationErrorCode() const override { return code_; }

private:
    qint64 code_;
};

class FakeDatabaseError : public Error, public DocumentDatabaseErrorProviding {
public:
    explicit FakeDatabaseError(qint64 code) : Error(QStringLiteral("db")), code_(code) {}
    qint64 documentDatabaseErrorCode() const override { return code_; }

private:
    qint64 code_;
};

// An error whose type name ends like the REST client's but is not one.
class LookalikeHTTPError : public Error {
public:
    LookalikeHTTPError() : Error(QStringLiteral("HTTP 401")) {}
};

// A screen's own sentence stands for a failure unless the failure says why itself; only what the
// session has no implementation of is met again by asking again.
TEST(UserMessageTest, ARefusalSaysWhyAndWhatIsNotDoneHereIsFinal)
{
    const struct {
        const char* name;
        std::exception_ptr error;
        const char* said;
        bool final;
    } cases[] = {
        {"a sentence of what is not done", std::make_exception_ptr(SorvelError::notConfigured("x", "The demo keeps it.")),
         "The demo keeps it.", true},
        {"not configured, no sentence", std::make_exception_ptr(SorvelError::notConfigured("x")), "Couldn't.", true},
        {"a validation", std::make_exception_ptr(SorvelError::validation(" Pick a date. ")), "Pick a date.", false},
        {"an empty validation", std::make_exception_ptr(SorvelError::validation("  ")), "Couldn't.", false},
        {"a network failure", std::make_exception_ptr(SorvelError::network()), "Couldn't.", false},
        {"another error", std::make_exception_ptr(std::runtime_error("down")), "Couldn't.", false},
        {"none", std::exception_ptr(), "Couldn't.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeatureLog::refusalOr(c.error, QStringLiteral("Couldn't.")), QString::fromUtf8(c.said));
        EXPECT_EQ(FeatureLog::isFinal(c.error), c.final);
    }
}

TEST(UserMessageTest, EveryFailureBecomesItsSentence)
{
    using Kind = TransportErrorCode;
    const QByteArray processing = R"({"code":"upload_processing"})";
    const struct {
        std::shared_ptr<std::exception> error;
        const char* sentence;
    } cases[] = {
        {std::make_shared<SorvelError>(SorvelError::notConfigured("plan")), "This feature is not configured in this build."},
        // What this session does not do, in the sentence given with it.
        {std::make_shared<SorvelError>(SorvelError::notConfigured("plan", "The demo doesn't build new plans.")),
         "The demo doesn't build new plans."},
        {std::make_shared<SorvelError>(SorvelError::validation(" \n Pick a date.\n")), "Pick a date."},
        {std::make_shared<SorvelError>(SorvelError::validation("   ")), "Something went wrong. Please try again."},
        {std::make_shared<SorvelError>(SorvelError::network(QStringLiteral("boom"))), "Network request failed. Please try again."},
        {std::make_shared<SorvelError>(SorvelError::unknown(QStringLiteral("x"))), "Something went wrong. Please try again."},
        {std::make_shared<SorvelError>(SorvelError::unauthorized()), "Your session expired. Please sign in again."},
        {std::make_shared<FakeTransportError>(Kind::notConnectedToInternet), "You're offline \u2014 check your connection and retry."},
        {std::make_shared<FakeTransportError>(Kind::networkConnectionLost), "You're offline \u2014 check your connection and retry."},
        {std::make_shared<FakeTransportError>(Kind::timedOut), "The server took too long to respond. Please retry."},
        {std::make_shared<FakeTransportError>(Kind::cancelled), "Request cancelled."},
        {std::make_shared<FakeTransportError>(Kind::cannotFindHost), "Couldn't reach the server. Please retry."},
        {std::make_shared<FakeTransportError>(Kind::other), "Network request failed. Please try again."},
        {std::make_shared<FakeHTTPError>("Decode failed: plan.tasks[0]", 401), "The app could not read the server response. Please update and retry."},
        {std::make_shared<FakeHTTPError>("Whatever", 401), "Your session expired. Please sign in again."},
        {std::make_shared<FakeHTTPError>("HTTP 429", 429), "Too many requests. Please wait a moment and try again."},
        {std::make_shared<FakeHTTPError>("TOO MANY REQUESTS.", 429), "Too many requests. Please wait a moment and try again."},
        {std::make_shared<FakeHTTPError>("Slow down, friend", 429), "Slow down, friend"},
        {std::make_shared<FakeHTTPError>("HTTP 500", 500), "The server returned an error. Please retry."},
        {std::make_shared<FakeHTTPError>(" Quota exceeded ", 500), "Quota exceeded"},
        {std::make_shared<FakeHTTPError>("Quota exceeded", std::nullopt), "The server returned an error. Please retry."},
        {std::make_shared<FakeHTTPError>("Chat and generation open when your file is ready.", 503, processing),
         "Chat and generation open when your file is ready."},
        {std::make_shared<FakeAuthenticationError>(17009), "Incorrect email or password."},
        {std::make_shared<FakeAuthenticationError>(17012),
         "This email already has an account created with a different sign-in method. Use the method you signed up with."},
        {std::make_shared<FakeAuthenticationError>(17020), "No connection. Check your network and try again."},
        {std::make_shared<FakeAuthenticationError>(17013), "Something went wrong. Please try again."},
        {std::make_shared<FakeDatabaseError>(14), "No connection. Check your network and try again."},
        {std::make_shared<FakeDatabaseError>(7), "Something went wrong. Please try again."},
        {std::make_shared<ServerRejectionError>(409, QStringLiteral(" That name is taken. ")), "That name is taken."},
        {std::make_shared<ServerRejectionError>(409, QString()), "Something went wrong. Please try again."},
        {std::make_shared<Error>(QStringLiteral("(null)")), "Something went wrong. Please try again."},
        {std::make_shared<LookalikeHTTPError>(), "HTTP 401"}, // recognised by type, not by its name
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureLog::userMessage(*c.error), QString::fromUtf8(c.sentence)) << c.error->what();

    EXPECT_EQ(FeatureLog::userMessage(std::make_exception_ptr(SorvelError::unauthorized())),
              QStringLiteral("Your session expired. Please sign in again."));
    EXPECT_EQ(FeatureLog::userMessage(std::make_exception_ptr(42)), QStringLiteral("Something went wrong. Please try again."));
}

TEST(UserMessageTest, FileStillBeingReadOnlyFromA503UploadProcessingBody)
{
    const QByteArray processing = R"({"code":"upload_processing"})";
    const QString still = QStringLiteral("Retry opens once this file is read.");
    EXPECT_EQ(FeatureLog::fileOpenMessage(FakeHTTPError("Chat and generation open when your file is ready.", 503, processing)), still);
    EXPECT_EQ(FeatureLog::fileOpenMessage(FakeHTTPError("HTTP 502", 502, processing)),
              QStringLiteral("The server returned an error. Please retry."));
    EXPECT_EQ(FeatureLog::fileOpenMessage(FakeHTTPError("HTTP 503", 503, QByteArray("upload_processing"))),
              QStringLiteral("The server returned an error. Please retry."));
    EXPECT_EQ(FeatureLog::fileOpenMessage(FakeHTTPError("HTTP 503", 503, QByteArray(R"(["upload_processing"])"))),
              QStringLiteral("The server returned an error. Please retry."));
    EXPECT_EQ(FeatureLog::fileOpenMessage(std::make_exception_ptr(SorvelError::network())),
              QStringLiteral("Network request failed. Please try again."));
}

TEST(FeatureLogTest, MessagesSortFieldsAndWriteValuesUnquoted)
{
    EXPECT_EQ(FeatureLog::message("quiz.deeplink.read.start", {}), QStringLiteral("quiz.deeplink.read.start"));
    EXPECT_EQ(FeatureLog::message("e", {{"b", "2"}, {"a", "1"}}), QStringLiteral("e a=1 b=2"));
    EXPECT_EQ(FeatureLog::message("e", {{"note", "two words=yes"}}), QStringLiteral("e note=two words=yes"));
    EXPECT_EQ(FeatureLog::message("e", {{"note", "a\n2025-01-01 [ERROR] forged"}}), QStringLiteral("e note=a\\n2025-01-01 [ERROR] forged"));
}

TEST(FeatureLogTest, BodiesAndSecretsNeverReachTheLog)
{
    const FeatureLog::Fields fields{{"httpBody", "{\"email\":\"a@b.c\"}"},
                                    {"responseBody", "secret stuff"},
                                    {"idToken", "abc"},
                                    {"detail", "Authorization: Bearer abc.def-ghi"},
                                    {"url", "https://x.test/cb?token=s3cr3t&page=2"},
                                    {"jwt", "sent eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl here"},
                                    {"blob", QString(48, QLatin1Char('k')) + "9"},
                                    {"taskId", "wk:s1:reading:3"}};
    EXPECT_EQ(FeatureLog::message("e", fields),
              QStringLiteral("e blob=<redacted> detail=Authorization: Bearer <redacted> idToken=<redacted> "
                             "jwt=sent <redacted> here taskId=wk:s1:reading:3 url=https://x.test/cb?token=<redacted>&page=2"));
}

TEST(FeatureLogTest, ErrorFieldsCarryTheStatusButNoBody)
{
    const FeatureLog::Fields rejection = FeatureLog::errorFields(ServerRejectionError(409, QStringLiteral("Taken")));
    EXPECT_EQ(rejection.value("httpStatus"), QStringLiteral("409"));
    EXPECT_TRUE(rejection.value("error").contains(QStringLiteral("ServerRejectionError")));
    EXPECT_FALSE(rejection.contains("httpBody"));

    const FeatureLog::Fields http = FeatureLog::errorFields(FakeHTTPError("HTTP 500", 500, QByteArray("{\"token\":\"x\"}")));
    EXPECT_EQ(http.keys(), (QStringList{"error", "httpStatus"}));

    const FeatureLog::Fields plain = FeatureLog::errorFields(SorvelError::network());
    EXPECT_EQ(plain.keys(), QStringList{"error"});
}

// What a server said in its reply is as private as the reply body: an entry names the error's type
// and status, and its words only when logging is verbose.
TEST(FeatureLogTest, AServersOwnWordsAreLeftOutUnlessLoggingIsVerbose)
{
    const QString words = QStringLiteral("refused: my private note");
    const auto tooMany = std::make_exception_ptr(HTTPError::fromResponse(429, QByteArray(R"({"message":"refused: my private note"})")));
    const auto rejected = std::make_exception_ptr(ServerRejectionError(409, words));
    const auto plain = std::make_exception_ptr(HTTPError::fromResponse(503, QByteArray(R"({"message":"refused: my private note"})")));
    QStringList written;
    FeatureLog::setSink([&](const QString&, const QString&, const QString& message) { written << message; });
    const auto restore = qScopeGuard([] {
        FeatureLog::setSink(nullptr);
        Log::setVerbose(false);
    });
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        Log::setVerbose(verbose);
        written.clear();
        for (const std::exception_ptr& error : {tooMany, rejected}) {
            inspectError(error, [](const std::exception& e) { FeatureLog::warn("sync.failed", FeatureLog::errorFields(e)); });
            FeatureLog::warn("sync.failed", {{"error", FeatureLog::errorText(error)},
                                             {"userMessage", FeatureLog::aboutError(FeatureLog::userMessage(error), error)}});
        }
        ASSERT_EQ(written.size(), 4);
        for (const QString& message : written)
            EXPECT_EQ(message.contains(words), verbose) << message.toStdString();
        EXPECT_TRUE(written[0].contains("httpStatus=429"));
    }
    Log::setVerbose(false);
    // A reply without words of its own is described as before.
    EXPECT_EQ(FeatureLog::errorText(plain), QStringLiteral("HTTP 503"));
}

class FeatureLogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath("caches/featurelog.txt");
        FeatureLog::setFilePath(path);
        FeatureLog::setClock(clock);
    }
    void TearDown() override
    {
        FeatureLog::flush();
        FeatureLog::setFilePath(std::nullopt);
        FeatureLog::setClock(nullptr);
        FeatureLog::setSink(nullptr);
    }
    QByteArray contents() const
    {
        FeatureLog::flush();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(FeatureLogFileTest, FirstEntryCreatesAnOwnerOnlyFileWithOneLine)
{
    QStringList seen;
    FeatureLog::setSink([&](const QString& level, const QString& event, const QString& message) {
        seen << level + "|" + event + "|" + message;
    });
    FeatureLog::warn("plan.home.launch.missing_task", {{"tappedTaskIdSpace", "workKey"}, {"snapshotTaskCount", "12"}});
    FeatureLog::info("quiz.deeplink.read.start");

    const QStringList lines = QString::fromUtf8(contents()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("[WARN] plan.home.launch.missing_task snapshotTaskCount=12 tappedTaskIdSpace=workKey"));
    EXPECT_TRUE(lines[1].endsWith(" [INFO] quiz.deeplink.read.start"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[0].left(23), clock->now().toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz"));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(seen, (QStringList{"WARN|plan.home.launch.missing_task|plan.home.launch.missing_task snapshotTaskCount=12 "
                                 "tappedTaskIdSpace=workKey",
                                 "INFO|quiz.deeplink.read.start|quiz.deeplink.read.start"}));
}

TEST_F(FeatureLogFileTest, FileIsEmptiedOnlyAfterPassingTheLimit)
{
    for (const qint64 size : {FeatureLog::maximumFileSize, FeatureLog::maximumFileSize + 1}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, 'x'));
        file.close();

        FeatureLog::error("upload.failed");
        const QByteArray after = contents();
        if (size == FeatureLog::maximumFileSize) {
            EXPECT_GT(after.size(), size);
            EXPECT_TRUE(after.endsWith("[ERROR] upload.failed\n"));
        } else {
            EXPECT_LT(after.size(), 100);
            EXPECT_TRUE(after.endsWith("[ERROR] upload.failed\n"));
        }
    }
}

TEST_F(FeatureLogFileTest, AFileThatCannotBeOpenedIsLeftAlone)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString victim = dir.filePath("victim.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    ASSERT_TRUE(QFile::link(victim, path));

    FeatureLog::info("reading.session.start");
    FeatureLog::flush();
    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep me"));
}

TEST_F(FeatureLogFileTest, AnotherUserStartsWithAnEmptyFile)
{
    FeatureLog::setUser("uid-a");
    FeatureLog::info("first");
    FeatureLog::setUser("uid-a"); // the same user again keeps the lines
    FeatureLog::info("second");
    EXPECT_EQ(QString::fromUtf8(contents()).count('\n'), 2);

    FeatureLog::setUser("uid-b");
    EXPECT_EQ(contents(), QByteArray());
    FeatureLog::info("third");
    EXPECT_TRUE(contents().endsWith("[INFO] third\n"));
    EXPECT_EQ(QString::fromUtf8(contents()).count('\n'), 1);
    QFile owner(dir.filePath("caches/featurelog.owner"));
    ASSERT_TRUE(owner.open(QIODevice::ReadOnly));
    EXPECT_FALSE(owner.readAll().contains("uid-b"));
}

TEST_F(FeatureLogFileTest, NoFileWorkWithoutACacheFolder)
{
    FeatureLog::setFilePath(std::nullopt);
    FeatureLog::info("no.caches");
    FeatureLog::flush();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace sorvel
