#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// Pages of one uploaded file left out of a subject's plan.
struct OnboardingPageRange {
    QString fileHash;
    qint64 start = 0;
    qint64 end = 0;

    static OnboardingPageRange fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingPageRange&) const = default;
};

size_t qHash(const OnboardingPageRange& range, size_t seed = 0);

// Whether a subject's material fits before the exam, as the server lays it out. Read only: the
// client decodes and compares it and never sends it.
struct OnboardingPlanPreview {
    struct Part {
        QString id;
        QString title;
        qint64 pageStart = 0;
        qint64 pageEnd = 0;
        qint64 minutes = 0;
        // The part stays in the plan.
        bool included = false;

        static Part fromJson(const QJsonValue& value);
        bool operator==(const Part&) const = default;
    };

    struct File {
        QString fileHash;
        QString fileName;
        QList<Part> parts;

        static File fromJson(const QJsonValue& value);
        bool operator==(const File&) const = default;
    };

    // The computed preview. The server's figures are taken as sent; none is derived from another.
    struct Ready {
        QString examDate;
        QString reviewDate;
        qint64 minutesPerDay = 0;
        std::optional<qint64> capMinutes;
        bool fits = false;
        std::optional<QString> finishDate;
        bool finishesAfterExam = false;
        qint64 overMinutes = 0;
        qint64 keptMinutes = 0;
        qint64 totalMinutes = 0;
        QList<File> files;

        // The parts left out, one range each, in file and part order; nothing merged or sorted.
        QList<OnboardingPageRange> excludedPageRanges() const;

        static Ready fromJson(const QJsonValue& value);
        bool operator==(const Ready&) const = default;
    };

    // Still being prepared: ask again after the delay.
    struct Pending {
        qint64 retryAfterMs = 0;
        bool operator==(const Pending&) const = default;
    };

    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };

    std::variant<Ready, Pending, Unavailable> state = Unavailable{};

    const Ready* ready() const { return std::get_if<Ready>(&state); }
    std::optional<qint64> pendingRetryAfterMs() const;

    // By "status": "ready" (its fields beside the status), "pending" (with a whole "retryAfterMs"),
    // anything else unavailable.
    static OnboardingPlanPreview fromJson(const QJsonValue& value);
    bool operator==(const OnboardingPlanPreview&) const = default;
};

size_t qHash(const OnboardingPlanPreview::Part& part, size_t seed = 0);
size_t qHash(const OnboardingPlanPreview::File& file, size_t seed = 0);
size_t qHash(const OnboardingPlanPreview::Ready& ready, size_t seed = 0);
size_t qHash(const OnboardingPlanPreview& preview, size_t seed = 0);

} // namespace sorvel
