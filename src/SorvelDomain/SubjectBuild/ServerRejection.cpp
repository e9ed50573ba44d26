/*
 * Turns a refused server reply into an error that carries the server's own sentence, reads the
 * reply to creating a subject, and hashes these values. A refusal is tested for status, JSON
 * object and message in turn, and the first test that fails ends it with nothing. The sentence is
 * held both here and as the base class's description, so the two must change together.
 */
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>

namespace sorvel {

// The base is initialised before the members, so it copies the text before the move empties the
// parameter.
ServerRejectionError::ServerRejectionError(qint64 statusCode, QString message)
    : Error(message), statusCode_(statusCode), message_(std::move(message))
{
}

void ServerRejectionError::setMessage(QString message)
{
    message_ = std::move(message);
    setDescription(message_);
}

std::optional<ServerRejectionError> ServerRejectionError::fromRefusal(std::optional<qint64> statusCode,
                                                                      const std::optional<QByteArray>& body)
{
    // A 404 with a body goes on; a 302 or an absent status stops here.
    if (!statusCode || *statusCode < 400 || !body)
        return std::nullopt;
    const auto parsed = json::parse(*body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const QJsonValue message = parsed->toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    const QString sentence = text::trimmed(message.toString());
    if (sentence.isEmpty())
        return std::nullopt;
    return ServerRejectionError(*statusCode, sentence);
}

std::optional<ServerRejectionError> ServerRejectionError::fromRefusal(const HTTPResponseProviding& error)
{
    return fromRefusal(error.httpStatusCode(), error.httpResponseBody());
}

size_t qHash(const ServerRejectionError& error, size_t seed)
{
    return qHashMulti(seed, error.statusCode(), error.message());
}

CreatedFlashcardSet CreatedFlashcardSet::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // An absent "reused" compares unequal to true and so becomes false.
    return {.setId = in.required<QString>("setId"), .reused = in.lenient<bool>("reused") == true};
}

size_t qHash(const CreatedFlashcardSet& created, size_t seed) { return qHashMulti(seed, created.setId, created.reused); }

size_t qHash(const LearningPlanBasis& basis, size_t seed)
{
    // Exam is the variant's one alternative, so this get needs no check.
    const auto& exam = std::get<LearningPlanBasis::Exam>(basis.basis);
    return qHashMulti(seed, 0, exam.examDate, hashOptional(exam.reviewStartDate),
                      exam.curriculumInput);
}

} // namespace sorvel
