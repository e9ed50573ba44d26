/*
 * Checks how log events become text, which attribute values are shown, and which category each
 * event goes to. The fixture installs a Qt message handler that copies the app's own messages and
 * their categories into two shared lists, and puts the previous handler back when the test ends. A
 * mutex guards the lists, because the handler runs on whichever thread logs. The formatting tests
 * compare the formatter's result directly and do not read the lists.
 */
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Task.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <mutex>

using namespace sorvel;

namespace {

QStringList gCaptured;
QList<QByteArray> gCategories;
std::mutex gCapturedMutex;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // A null category is read as empty text and fails the prefix test, so only the app's root
    // category and those of its modules are kept.
    if (!QByteArrayView(context.category ? context.category : "").startsWith("app.sorvel.desktop.app"))
        return;
    std::lock_guard lock(gCapturedMutex);
    gCaptured.append(message);
    gCategories.append(context.category);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied before the handler goes in, so leftovers from an earlier test are not counted
        // and nothing logged afterwards is lost.
        gCaptured.clear();
        gCategories.clear();
        previous_ = qInstallMessageHandler(capture);
        Log::setVerbose(false);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        // Verbosity is a static setting that outlives the fixture; left on, later tests in this
        // process would run with attributes unredacted.
        Log::setVerbose(false);
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST_F(LogTest, MetadataIsSortedByKey)
{
    EXPECT_EQ(Log::formatMetadata({{QStringLiteral("status"), QStringLiteral("500")},
                                   {QStringLiteral("endpoint"), QStringLiteral("plan")}}),
              QStringLiteral("endpoint=plan status=500"));
    EXPECT_EQ(Log::formatMetadata({}), QString());
}

TEST_F(LogTest, ValuesCannotForgeAttributesOrLines)
{
    struct Case {
        QString value;
        QString written;
    };
    // A space, quote, line break or invisible format character puts the whole value in quotes, so
    // "x status=200" stays one value and does not read as a second attribute. Quotes, backslashes
    // and line breaks are escaped, while format characters are kept as they are inside the quotes.
    // An empty value is written as a pair of quotes.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a b"), QStringLiteral("\"a b\"")},
        {QStringLiteral("x status=200"), QStringLiteral("\"x status=200\"")},
        {QStringLiteral("one\ntwo"), QStringLiteral("\"one\\ntwo\"")},
        {QStringLiteral("say \"hi\" \\"), QStringLiteral("\"say \\\"hi\\\" \\\\\"")},
        {QStringLiteral("\r\u2028"), QStringLiteral("\"\\r\\u2028\"")},
        // Invisible format characters mark a value as not plain, above U+FFFF (tag letters) too.
        {QStringLiteral("a\u200Eb"), QStringLiteral("\"a\u200Eb\"")},
        {QStringLiteral("ok\U000E0041"), QStringLiteral("\"ok\U000E0041\"")},
        {QStringLiteral("\U0001D400\U0001F44D"), QStringLiteral("\U0001D400\U0001F44D")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(Log::formatMetadata({{QStringLiteral("k"), c.value}}), QStringLiteral("k=") + c.written);
    }
    // Keys follow the same quoting, so an equals sign within a key is not taken for the separator.
    EXPECT_EQ(Log::formatMetadata({{QStringLiteral("a=b"), QStringLiteral("1")}}), QStringLiteral("\"a=b\"=1"));
}

TEST_F(LogTest, AttributesAreRedactedUnlessVerbose)
{
    Log::error(QStringLiteral("planner.watch.refetch.failed"), {{QStringLiteral("setId"), QStringLiteral("s-1")}});
    Log::info(QStringLiteral("account.bootstrap.started"));
    Log::setVerbose(true);
    Log::error(QStringLiteral("planner.watch.refetch.failed"), {{QStringLiteral("setId"), QStringLiteral("s-1")}});

    // Held to the end of the test. The handler locks this same non-recursive mutex, so nothing may
    // log on this thread from here on.
    std::lock_guard lock(gCapturedMutex);
    ASSERT_EQ(gCaptured.size(), 3);
    EXPECT_EQ(gCaptured[0], QStringLiteral("planner.watch.refetch.failed setId=<private>"));
    EXPECT_EQ(gCaptured[1], QStringLiteral("account.bootstrap.started"));
    EXPECT_EQ(gCaptured[2], QStringLiteral("planner.watch.refetch.failed setId=s-1"));
}

// A module's events go to its own category, so the logging rules can switch one module on.
TEST_F(LogTest, EachModuleWritesToACategoryOfItsOwn)
{
    // The module is the directory right below a path part named exactly "src", without its Sorvel
    // prefix and in lower case: src/SorvelData/Rest gives "data". "mysrc", a tests directory, or a
    // path that ends at the module name falls back to the root category.
    const std::pair<const char*, const char*> cases[] = {
        {"/work/app/src/SorvelData/Rest/HttpTransport.cpp", "app.sorvel.desktop.app.data"},
        {"../../src/SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.cpp", "app.sorvel.desktop.app.featurequizzes"},
        {"src/SorvelDomain/Foundation/BestEffort.h", "app.sorvel.desktop.app.domain"},
        {"/work/app/tests/SorvelData/JournalTests.cpp", "app.sorvel.desktop.app"},
        {"/work/app/mysrc/SorvelData/Other.cpp", "app.sorvel.desktop.app"},
        {"/work/app/src/SorvelData", "app.sorvel.desktop.app"},
        {"", "app.sorvel.desktop.app"},
    };
    for (const auto& [file, category] : cases)
        EXPECT_EQ(Log::categoryName(file), QByteArray(category)) << file;

    // A failure that a module's own code logs arrives under that module's name; the test's own under the root.
    bestEffort("log.test.step", [] { throw std::runtime_error("refused"); });
    Log::info(QStringLiteral("log.test.direct"));
    std::lock_guard lock(gCapturedMutex);
    ASSERT_EQ(gCategories.size(), 2);
    EXPECT_EQ(gCategories[0], "app.sorvel.desktop.app.domain");
    EXPECT_EQ(gCategories[1], "app.sorvel.desktop.app");
}

TEST_F(LogTest, ATaskWhoseFailureNobodyWaitsForLogsItUnderItsEventName)
{
    sorvel::testing::ensureCoreApplication();
    Log::setVerbose(true);
    QObject owner;
    runTask(
        &owner, []() -> int { throw std::runtime_error("refused"); }, [](int) { FAIL(); }, "log.test.task");
    // Takes the lock for one look at a time, so the handler can append between polls; value(0)
    // gives empty text until the event arrives.
    const auto logged = [] {
        std::lock_guard lock(gCapturedMutex);
        return gCaptured.filter(QStringLiteral("log.test.task.failed")).value(0);
    };
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return !logged().isEmpty(); }));
    EXPECT_TRUE(logged().contains(QStringLiteral("refused"))) << logged().toStdString();
}
