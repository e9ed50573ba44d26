#pragma once

#include "SorvelDomain/Onboarding/AcademicSchedule.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// What the learner is working on right now, as onboarding asks it. Days are date keys and are
// only compared as strings, which for date keys is date order; "today" is always the caller's.
namespace sorvel {

struct SetFile;

// One file, or one page range of it. Without `start` it stands for the whole file.
struct OnboardingFocusMember {
    QString fileHash;
    std::optional<qint64> start;
    std::optional<qint64> end;

    static OnboardingFocusMember fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingFocusMember&) const = default;
};

// The chosen members in the order they were added, and the day to finish them by. An absent
// day is written as null.
struct OnboardingCurrentFocus {
    // The most members a toggle adds up to; decoding does not enforce it.
    static constexpr qsizetype maxMembers = 200;

    QList<OnboardingFocusMember> members;
    std::optional<QString> finishBy;

    bool containsMember(const OnboardingFocusMember& member) const;
    // The earliest exam day on or after today, trimmed of spaces and tabs; blank days are ignored.
    static std::optional<QString> earliestExamDateKey(const QList<OnboardingExam>& exams, const QString& today);
    // `finishBy` kept only when it lies from today up to the earliest exam ahead.
    OnboardingCurrentFocus withValidFinishBy(const QString& today, const QList<OnboardingExam>& exams) const;

    static OnboardingCurrentFocus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingCurrentFocus&) const = default;
};

// A focus, or skip: the material in its own order. Held as an optional, absence means the question
// is unanswered. Skip travels as JSON null, a focus as its object.
struct OnboardingCurrentFocusAnswer {
    struct Skip {
        bool operator==(const Skip&) const = default;
    };

    std::variant<OnboardingCurrentFocus, Skip> value;

    static OnboardingCurrentFocusAnswer skip() { return {Skip{}}; }
    bool isSkip() const { return std::holds_alternative<Skip>(value); }
    const OnboardingCurrentFocus* focus() const { return std::get_if<OnboardingCurrentFocus>(&value); }

    // The picker's tap on a file or a part. A whole file replaces the chosen parts of that file and
    // a part replaces its whole file; a full focus is left as it was; no member left gives no answer.
    static std::optional<OnboardingCurrentFocusAnswer> toggleMember(const OnboardingFocusMember& member,
                                                                    const std::optional<OnboardingCurrentFocusAnswer>& answer);
    OnboardingCurrentFocusAnswer withValidFinishBy(const QString& today, const QList<OnboardingExam>& exams) const;
    // Drops only a `finishBy` after the earliest exam ahead; one in the past survives.
    OnboardingCurrentFocusAnswer droppingFinishByAfterFirstExam(const QString& today,
                                                                const QList<OnboardingExam>& exams) const;
    // Drops the members of hashed files that left the batch; no member left gives no answer.
    std::optional<OnboardingCurrentFocusAnswer> removingMembers(const QList<OnboardingMaterialFile>& oldBatch,
                                                                const QList<OnboardingMaterialFile>& newBatch) const;
    OnboardingCurrentFocusAnswer settingFinishBy(const std::optional<QString>& finishBy) const;

    static OnboardingCurrentFocusAnswer fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingCurrentFocusAnswer&) const = default;
};

// One file row of the current-focus picker. A screen model: it has no JSON form.
struct OnboardingFocusChoice {
    QString fileHash;
    QString title;
    QList<OnboardingPlanPreview::Part> parts;

    const QString& id() const { return fileHash; }

    // The ready preview's files when it has any; otherwise the hashed materials, each hash once,
    // and when set files are known only those that are study sources.
    static QList<OnboardingFocusChoice> makeChoices(const OnboardingPlanPreview::Ready* preview,
                                                    const QList<OnboardingMaterialFile>& materials,
                                                    const QList<SetFile>& setFiles);

    bool operator==(const OnboardingFocusChoice&) const = default;
};

size_t qHash(const OnboardingFocusMember& member, size_t seed = 0);
size_t qHash(const OnboardingCurrentFocus& focus, size_t seed = 0);
size_t qHash(const OnboardingCurrentFocusAnswer& answer, size_t seed = 0);
size_t qHash(const OnboardingFocusChoice& choice, size_t seed = 0);

} // namespace sorvel
