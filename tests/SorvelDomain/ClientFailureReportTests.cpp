#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace sorvel;

namespace {

// Collects the reports delivered while it lives.
struct ReportCollector {
    ReportCollector()
    {
        clientFailureReportSink().install([this](const ClientFailureReport& report) { reports.append(report); });
    }
    ~ReportCollector() { clientFailureReportSink().clear(); }
    QList<ClientFailureReport> reports;
};

template <class E>
std::exception_ptr errorOf(E error)
{
    return std::make_exception_ptr(std::move(error));
}

TEST(ClientFailureReport, BuildsTheReportFromTheErrorAndCleansItsTexts)
{
    ReportCollector collector;
    ClientFailureReport::report(QStringLiteral("plan-home.open-task"), QStringLiteral("PlanHomeView"),
                                errorOf(ServerRejectionError(409, QStringLiteral("line\none\t\ttwo"))),
                                QString(500, u'x'), QStringLiteral("set-1"), QStringLiteral("task-1"));
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"),
                                errorOf(CodedError(QStringLiteral("app.sorvel.test"), -7, QStringLiteral("coded"))),
                                QStringLiteral("shown"));
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), errorOf(CancellationError()), QStringLiteral("shown"));
    ASSERT_EQ(collector.reports.size(), 2) << "a cancellation is no failure";

    const ClientFailureReport& rejection = collector.reports[0];
    EXPECT_EQ(rejection.message, QStringLiteral("line one  two"));
    EXPECT_EQ(rejection.userMessage, QString(300, u'x'));
    EXPECT_EQ(rejection.status, 409);
    EXPECT_EQ(rejection.setId, QStringLiteral("set-1"));
    EXPECT_EQ(rejection.taskId, QStringLiteral("task-1"));
    EXPECT_EQ(rejection.severity, QStringLiteral("warn"));

    const ClientFailureReport& coded = collector.reports[1];
    EXPECT_EQ(coded.name, QStringLiteral("app.sorvel.test"));
    EXPECT_EQ(coded.code, QStringLiteral("-7"));
    EXPECT_EQ(coded.status, std::nullopt);
    EXPECT_EQ(coded.toJson().toObject().keys().size(), 7);
}

TEST(ClientFailureReport, ReportsAFeaturesOnceKeyOnlyOnceAndNothingWithoutASink)
{
    const QString key = QUuid::createUuid().toString();
    const auto report = [&](const QString& feature) {
        ClientFailureReport::report(feature, QStringLiteral("r"), errorOf(std::runtime_error("down")), QStringLiteral("shown"),
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, key);
    };
    report(QStringLiteral("a")); // no sink yet: dropped, and the key is not used up
    ReportCollector collector;
    report(QStringLiteral("a"));
    report(QStringLiteral("a"));
    report(QStringLiteral("b"));
    ASSERT_EQ(collector.reports.size(), 2);
    EXPECT_EQ(collector.reports[0].feature, QStringLiteral("a"));
    EXPECT_EQ(collector.reports[1].feature, QStringLiteral("b"));
}

} // namespace
