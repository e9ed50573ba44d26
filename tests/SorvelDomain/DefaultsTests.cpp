/*
 * Checks what a tutor and a failure report contain when little is chosen, and how they look as
 * JSON. A tutor made from a subject alone gets a full set of defaults, yet decoding one fills in
 * nothing and fails on a missing key. A report leaves unset optional fields out of its JSON.
 */
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(DomainDefaults, TutorMadeWithoutChoicesEncodesTheDefaults)
{
    const OnboardingTutor tutor = OnboardingTutor::focusing(QStringLiteral("Biology"));
    // The whole text can be compared because object keys are written in sorted order, not in the
    // order they were set.
    EXPECT_EQ(QString::fromUtf8(json::toCompactJson(tutor.toJson())),
              QStringLiteral(R"({"emoji":"🧠","firstFocusSubject":"Biology","mascot":{"extra":"none","hat":"none",)"
                             R"("palette":"mint","variant":"full"},"teachingStyle":"direct","tone":"pragmatic"})"));
    // Counts code points: this emoji takes two UTF-16 units, so size() on the string itself would
    // give 2.
    EXPECT_EQ(tutor.emoji.toUcs4().size(), 1);
}

TEST(DomainDefaults, TutorDecodingRequiresEveryKey)
{
    const OnboardingTutor tutor = OnboardingTutor::focusing(QStringLiteral("Law"));
    EXPECT_EQ(OnboardingTutor::fromJson(tutor.toJson()), tutor);

    // QJsonObject is a value, so removing a key changes this copy alone; it has to be inserted
    // into body again to take effect.
    QJsonObject mascot = tutor.mascot.toJson().toObject();
    mascot.remove(QStringLiteral("extra"));
    QJsonObject body = tutor.toJson().toObject();
    body.insert(QStringLiteral("mascot"), mascot);
    try {
        OnboardingTutor::fromJson(body);
        FAIL() << "a mascot without extra must not decode";
    } catch (const DecodingError& e) {
        // The path joins the outer and inner key with a dot, so the error names the nested key and
        // not just the mascot.
        EXPECT_EQ(e.codingPath(), QStringLiteral("mascot.extra"));
    }
}

TEST(DomainDefaults, FailureReportDefaultsToWarnAndOmitsAbsentFields)
{
    ClientFailureReport report;
    report.feature = QStringLiteral("quiz-complete.save");
    report.route = QStringLiteral("QuizAttemptView");
    report.code = QStringLiteral("-1001");
    const QJsonObject json = report.toJson().toObject();
    EXPECT_EQ(json.value(QStringLiteral("severity")).toString(), QStringLiteral("warn"));
    // Absent means that the key is missing; a null value would fail here.
    for (const char* absent : {"status", "setId", "taskId", "quizId", "extra"})
        EXPECT_FALSE(json.contains(QString::fromLatin1(absent))) << absent;

    report.status = 503;
    report.extra = QMap<QString, QString>{{QStringLiteral("attempt"), QStringLiteral("2")}};
    const QJsonObject full = report.toJson().toObject();
    // The status is a JSON number, whereas the attempt below stays text.
    EXPECT_EQ(full.value(QStringLiteral("status")), QJsonValue(503));
    EXPECT_EQ(full.value(QStringLiteral("extra")).toObject().value(QStringLiteral("attempt")).toString(), QStringLiteral("2"));
}
