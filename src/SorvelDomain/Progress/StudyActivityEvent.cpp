#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <array>

namespace sorvel {

namespace {

// Each tool's keys besides "tool" and "setId": required ones, then the optional one (null: none).
struct ItemKeys {
    const char* tool;
    std::array<const char*, 2> required;
    const char* optional;
};

constexpr ItemKeys itemKeys[] = {
    {"flashcards", {}, nullptr},
    {"quizzes", {"quizId"}, "quizName"},
    {"chat", {"conversationId"}, "title"},
    {"pdfs", {"fileHash"}, "fileName"},
    {"study_guides", {"fileHash", "documentId"}, "title"},
};

} // namespace

StudyActivityItem StudyActivityItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString tool = in.required<QString>(QStringLiteral("tool"));
    for (const ItemKeys& keys : itemKeys) {
        if (tool != QLatin1String(keys.tool))
            continue;
        QJsonObject item{{QStringLiteral("tool"), tool}, {QStringLiteral("setId"), in.required<QString>(QStringLiteral("setId"))}};
        for (const char* key : keys.required) {
            if (key)
                item.insert(QLatin1String(key), in.required<QString>(QLatin1String(key)));
        }
        if (keys.optional) {
            if (auto optional = in.optional<QString>(QLatin1String(keys.optional)))
                item.insert(QLatin1String(keys.optional), *optional);
        }
        return {item};
    }
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown value \"%1\"").arg(tool)).prependKey(QStringLiteral("tool"));
}

namespace {
constexpr auto studyActivityEventFields = json::fields(
    json::required("id", &StudyActivityEvent::id),
    json::required("at", &StudyActivityEvent::at),
    json::required("type", &StudyActivityEvent::type),
    json::required("item", &StudyActivityEvent::item),
    json::optional("meta", &StudyActivityEvent::meta));
} // namespace

StudyActivityEvent StudyActivityEvent::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyActivityEventFields, value);
}

QJsonValue StudyActivityEvent::toJson() const
{
    return json::encodeFields(studyActivityEventFields, *this);
}

} // namespace sorvel
