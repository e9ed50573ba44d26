#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// The server refused a request and told the learner why. Its description is the server's sentence,
// unchanged; it offers no failure reason or recovery suggestion of its own.
class ServerRejectionError : public Error, public HTTPStatusProviding, public ServerWordingProviding {
public:
    ServerRejectionError(qint64 statusCode, QString message);

    qint64 statusCode() const { return statusCode_; }
    const QString& message() const { return message_; }
    void setStatusCode(qint64 statusCode) { statusCode_ = statusCode; }
    void setMessage(QString message);

    std::optional<qint64> httpStatusCode() const override { return statusCode_; }
    bool isDescribedInServerWords() const override { return true; }

    // The rejection a refused reply stands for: a status of 400 or more and a JSON object body
    // whose "message" is text that is not blank (it is trimmed). Nothing otherwise, and the caller
    // passes its transport error on unchanged.
    static std::optional<ServerRejectionError> fromRefusal(std::optional<qint64> statusCode,
                                                           const std::optional<QByteArray>& body);
    static std::optional<ServerRejectionError> fromRefusal(const HTTPResponseProviding& error);

    bool operator==(const ServerRejectionError& other) const
    {
        return statusCode_ == other.statusCode_ && message_ == other.message_;
    }

private:
    qint64 statusCode_;
    QString message_;
};

size_t qHash(const ServerRejectionError& error, size_t seed = 0);

// The reply to creating a subject.
struct CreatedFlashcardSet {
    QString setId;
    // The server answered with a subject that already existed.
    bool reused = false;

    // "setId" is required text; "reused" counts only when it is present and true.
    static CreatedFlashcardSet fromJson(const QJsonValue& value);
    bool operator==(const CreatedFlashcardSet&) const = default;
};

size_t qHash(const CreatedFlashcardSet& created, size_t seed = 0);

// What a subject's learning plan is anchored on. The dates are calendar days as text.
struct LearningPlanBasis {
    struct Exam {
        QString examDate;
        std::optional<QString> reviewStartDate;
        QString curriculumInput;
        bool operator==(const Exam&) const = default;
    };
    std::variant<Exam> basis;

    static LearningPlanBasis exam(QString examDate, std::optional<QString> reviewStartDate, QString curriculumInput)
    {
        return {Exam{std::move(examDate), std::move(reviewStartDate), std::move(curriculumInput)}};
    }
    bool operator==(const LearningPlanBasis&) const = default;
};

size_t qHash(const LearningPlanBasis& basis, size_t seed = 0);

} // namespace sorvel
