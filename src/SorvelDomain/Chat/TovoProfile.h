#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Chat/TovoRecords.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The learner's tutor profile, the bootstrap read at the start of a session, and the rules that
// turn the server's option lists into what the tutor settings offer. Strict, except the option
// records, which never fail. Timestamps are the server's text and never parsed.
namespace sorvel {

namespace json {
class Value;
}

// The agent's bot settings; only `tone` means something to the client.
struct TovoBotConfig {
    QString emoji;
    QString tone;
    QString teachingStyle;
    QList<QString> capabilities;
    QString standingInstructions;
    QString proactiveEagerness;

    static TovoBotConfig fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoBotConfig&) const = default;
};

struct TovoReminderConfig {
    bool webEnabled = false;
    std::optional<bool> pushEnabled{};
    std::optional<qint64> quietHoursStart{};
    std::optional<qint64> quietHoursEnd{};
    std::optional<qint64> reminderHourLocal{};

    static TovoReminderConfig fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoReminderConfig&) const = default;
};

struct TovoAutonomyGrant {
    QString subjectId;
    QString mode;
    QString updatedAt;

    static TovoAutonomyGrant fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoAutonomyGrant&) const = default;
};

// A named text block of the bootstrap; identified by `name`.
struct TovoProjection {
    QString name;
    QString title;
    QString description;
    QString content;

    static TovoProjection fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoProjection&) const = default;
};

// The choices the server allows. Read leniently: a wrong shape is an absent field, never a failure.
struct TovoProfileOptions {
    struct Tone {
        std::optional<QList<QString>> values{};
        // Under the key "default".
        std::optional<QString> defaultValue{};

        static Tone fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Tone&) const = default;
    };
    struct CustomInstructions {
        std::optional<qint64> maxLength{};

        static CustomInstructions fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const CustomInstructions&) const = default;
    };

    std::optional<Tone> tone{};
    std::optional<CustomInstructions> customInstructions{};

    static constexpr qint64 defaultCustomInstructionsLimit = 4000;
    static QList<QString> defaultTones();

    static TovoProfileOptions fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoProfileOptions&) const = default;

    // The server's tones among "friendly", "pragmatic" and "brutally_honest", in its order, each
    // once; the three when none is left. Never empty.
    static QList<QString> allowedTones(const std::optional<TovoProfileOptions>& options);
    // The saved tone when it is offered, else the server's default when offered, else
    // "pragmatic" when offered, else the first offered.
    static QString resolveTone(const QString& savedTone, const std::optional<TovoProfileOptions>& options);
    // The server's limit on the standing instructions when above 0, else 4000.
    static qint64 customInstructionsLimit(const std::optional<TovoProfileOptions>& options);
};

struct TovoProfile {
    QString userId{};
    QString createdAt{};
    QString updatedAt{};
    QString defaultAgentId{};
    TovoBotConfig bot{};
    TovoReminderConfig reminders{};
    QList<TovoAutonomyGrant> autonomyGrants{};
    // Missing or null: none; any other value gives a record.
    std::optional<TovoProfileOptions> options{};
    std::optional<QString> chatFileChoice{};

    static TovoProfile fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoProfile&) const = default;
};

struct TovoBootstrapGates {
    bool onboardingComplete = false;
    bool webReady = false;

    static TovoBootstrapGates fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoBootstrapGates&) const = default;
};

// The reply of the bootstrap read.
struct TovoBootstrapResponse {
    TovoProfile profile{};
    std::optional<TovoThread> defaultThread{};
    QList<TovoProjection> projections{};
    TovoBootstrapGates gates{};
    std::optional<ChatScopeCapabilities> capabilities{};

    static TovoBootstrapResponse fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoBootstrapResponse&) const = default;
};

// The body of a profile update; an absent part is left out (neither gives "{}").
struct TovoProfileUpdate {
    std::optional<TovoBotConfig> bot{};
    std::optional<TovoReminderConfig> reminders{};

    static TovoProfileUpdate fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoProfileUpdate&) const = default;
};

} // namespace sorvel
