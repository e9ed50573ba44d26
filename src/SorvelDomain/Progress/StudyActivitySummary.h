#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// The server's summary of the learner's study across subjects, computed for one time zone. The
// client derives nothing from it: streak, risk and days are shown as sent. Read strictly: every key
// is required, integers are whole JSON numbers, and one bad day fails the summary.
namespace sorvel {

struct StudyActivityResponse {
    struct Streak {
        qint64 current = 0;
        qint64 best = 0;
        // Today already counts, so `current` includes it; otherwise the streak ends yesterday.
        bool activeToday = false;
        // The streak breaks at the end of today unless today becomes active.
        bool atRisk = false;
        qint64 missesLeftInWindow = 0;

        static Streak fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Streak&) const = default;
    };

    struct Day {
        // "yyyy-MM-dd", the same form as `today`.
        QString date{};
        double effortPoints = 0;
        qint64 minutes = 0;
        bool active = false;

        static Day fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Day&) const = default;
    };

    // Today's day key in `timeZone`.
    QString today{};
    QString timeZone{};
    // Study days a week the learner's plan asks for.
    qint64 weeklyTarget = 0;
    Streak streak{};
    // Each day at most once; the newest is expected last.
    QList<Day> days{};

    static StudyActivityResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyActivityResponse&) const = default;
};

size_t qHash(const StudyActivityResponse::Streak& streak, size_t seed = 0);
size_t qHash(const StudyActivityResponse::Day& day, size_t seed = 0);
size_t qHash(const StudyActivityResponse& response, size_t seed = 0);

} // namespace sorvel
