#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A curriculum the server knows. The optional texts are kept as sent, placeholders and blanks too.
struct OnboardingCurriculum {
    QString id;
    QString displayName;
    // Required; may be empty.
    QList<QString> aliases;
    std::optional<QString> examBoard;
    std::optional<QString> track;
    std::optional<QString> level;
    std::optional<qint64> examYear;

    static OnboardingCurriculum fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingCurriculum&) const = default;
};

// A curriculum the server matched to what the learner typed.
struct OnboardingCurriculumMatch {
    OnboardingCurriculum curriculum;
    double confidence = 0;
    // How the server found it; only "alias-exact" carries weight here.
    QString source;
    std::optional<QString> reason;

    static OnboardingCurriculumMatch fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingCurriculumMatch&) const = default;
};

// The server's resolution of what the learner typed.
struct OnboardingCurriculumResolution {
    std::optional<OnboardingCurriculumMatch> autoMatch;
    // In the server's order; always written.
    QList<OnboardingCurriculumMatch> candidates;

    // The matches worth offering: the automatic match, then the candidates, each kept when its
    // source is exactly "alias-exact" or its confidence is at least 0.7, and only the first one
    // kept for each curriculum id.
    QList<OnboardingCurriculumMatch> viableMatches() const;

    static OnboardingCurriculumResolution fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingCurriculumResolution&) const = default;
};

size_t qHash(const OnboardingCurriculum& curriculum, size_t seed = 0);
size_t qHash(const OnboardingCurriculumMatch& match, size_t seed = 0);
size_t qHash(const OnboardingCurriculumResolution& resolution, size_t seed = 0);

} // namespace sorvel
