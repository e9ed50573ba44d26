/*
 * Turns study events and the items they are about into JSON and back, and hashes both. An event
 * goes through one field table that drives reading, writing and hashing, and its item member is
 * handled by the item's own functions. The item is a variant, so its code is written by hand:
 * reading branches on the "tool" text, while writing and hashing visit the alternative held. The
 * tool names stand in both fromJson and toJson and have to agree, or an item written here could
 * not be read again.
 */
#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Overloaded.h"

namespace sorvel {

const QString& StudyActivityItem::setId() const
{
    // The spelled-out return type matters: without it the lambda would return a copy, and the
    // reference handed to the caller would dangle. The reference is good until the item is
    // destroyed or assigned another value.
    return std::visit([](const auto& item) -> const QString& { return item.setId; }, value);
}

StudyActivityItem StudyActivityItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString tool = in.required<QString>("tool");
    // These helpers put off the lookup, so a key is demanded only in the branch that calls for it:
    // a flashcards item needs "setId" but no "quizId".
    const auto setId = [&] { return in.required<QString>("setId"); };
    const auto text = [&](const char* key) { return in.required<QString>(json::Key(QLatin1StringView(key))); };
    const auto optionalText = [&](const char* key) { return in.optional<QString>(json::Key(QLatin1StringView(key))); };
    if (tool == QLatin1String("flashcards"))
        return flashcards(setId());
    if (tool == QLatin1String("quizzes")) {
        // The required keys are read into locals because C++ leaves the evaluation order of
        // function arguments open. With both "setId" and "quizId" missing, the error is thus
        // reliably about "setId".
        QString id = setId();
        QString quizId = text("quizId");
        return quizzes(std::move(id), std::move(quizId), optionalText("quizName"));
    }
    if (tool == QLatin1String("chat")) {
        QString id = setId();
        QString conversationId = text("conversationId");
        return chat(std::move(id), std::move(conversationId), optionalText("title"));
    }
    if (tool == QLatin1String("pdfs")) {
        QString id = setId();
        QString fileHash = text("fileHash");
        return pdfs(std::move(id), std::move(fileHash), optionalText("fileName"));
    }
    if (tool == QLatin1String("study_guides")) {
        QString id = setId();
        QString fileHash = text("fileHash");
        QString documentId = text("documentId");
        return studyGuides(std::move(id), std::move(fileHash), std::move(documentId), optionalText("title"));
    }
    // Tool names match exactly, so "Chat" ends up here just as an unknown tool does. The key is
    // prepended so that the error's path leads to "tool" and not merely to the item.
    throw DecodingError::dataCorrupted(QStringLiteral("Unknown value \"%1\"").arg(tool)).prependKey(QStringLiteral("tool"));
}

QJsonValue StudyActivityItem::toJson() const
{
    json::Writer out;
    std::visit(Overloaded{
                   [&](const Flashcards& item) { out.set("tool", QStringLiteral("flashcards")).set("setId", item.setId); },
                   [&](const Quizzes& item) {
                       out.set("tool", QStringLiteral("quizzes")).set("setId", item.setId).set("quizId", item.quizId);
                       // An absent name leaves its key out, which optionalText reads back as
                       // absent, so the item survives the round trip.
                       out.setIfPresent("quizName", item.quizName);
                   },
                   [&](const Chat& item) {
                       out.set("tool", QStringLiteral("chat")).set("setId", item.setId).set("conversationId", item.conversationId);
                       out.setIfPresent("title", item.title);
                   },
                   [&](const Pdfs& item) {
                       out.set("tool", QStringLiteral("pdfs")).set("setId", item.setId).set("fileHash", item.fileHash);
                       out.setIfPresent("fileName", item.fileName);
                   },
                   [&](const StudyGuides& item) {
                       out.set("tool", QStringLiteral("study_guides"))
                           .set("setId", item.setId)
                           .set("fileHash", item.fileHash)
                           .set("documentId", item.documentId);
                       out.setIfPresent("title", item.title);
                   },
               },
               value);
    return out.value();
}

size_t qHash(const StudyActivityItem& item, size_t seed)
{
    // The alternative's index goes in first to keep tools apart whose texts agree: a chat (index
    // 2) and a PDF (index 3) with the same set id and second id are unequal and should rarely
    // share a hash. Reordering the variant changes hashes but not the JSON, which uses names.
    seed = qHashMulti(seed, item.value.index());
    return std::visit(Overloaded{
                          [&](const StudyActivityItem::Flashcards& i) { return qHashMulti(seed, i.setId); },
                          [&](const StudyActivityItem::Quizzes& i) {
                              return qHashMulti(seed, i.setId, i.quizId, hashOptional(i.quizName));
                          },
                          [&](const StudyActivityItem::Chat& i) {
                              return qHashMulti(seed, i.setId, i.conversationId, hashOptional(i.title));
                          },
                          [&](const StudyActivityItem::Pdfs& i) {
                              return qHashMulti(seed, i.setId, i.fileHash, hashOptional(i.fileName));
                          },
                          [&](const StudyActivityItem::StudyGuides& i) {
                              return qHashMulti(seed, i.setId, i.fileHash, i.documentId, hashOptional(i.title));
                          },
                      },
                      item.value);
}

namespace {
// A member added to the struct also needs a line here. Without one it would be neither read nor
// written, yet the defaulted operator== would still compare it, so an event could differ from its
// own round trip.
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

size_t qHash(const StudyActivityEvent& event, size_t seed)
{
    return json::hashFields(studyActivityEventFields, event, seed);
}

} // namespace sorvel
