#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The quiz documents of a subject, read straight from the document database: metadata, settings,
// scope and import state, never the questions. Every document gives a quiz; unreadable fields are
// absent or take their defaults. A plain value; calls block and throw the client's error
// (DocumentDatabaseError) or SorvelError.notConfigured("Firebase").
class QuizzesStore {
public:
    static constexpr int listLimit = 100;

    explicit QuizzesStore(QString uid, const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }

    // At most listLimit quizzes: those whose "settings.intent" equals `intent`, or without one the
    // newest first.
    QList<Quiz> listQuizzes(const QString& setId, const std::optional<QString>& intent = std::nullopt) const;
    // Every quiz document of the subject, counted by the server.
    qint64 countQuizzes(const QString& setId) const;

    // decodeQuiz, then the import fields of the whole document when they decode.
    static Quiz quizFromDocument(const DocumentSnapshot& document);
    static Quiz decodeQuiz(const DocumentFields& fields, const QString& documentId);
    static QuizSettings decodeSettings(const DocumentValue* value, std::optional<qint64> fallbackCount);
    static std::optional<QuizGeneration> decodeGeneration(const DocumentValue* value);
    // Only a map whose every value is a number.
    static std::optional<CognitiveMix> decodeCognitiveMix(const DocumentValue* value);

    // A number (doubles cut toward zero), or a decimal integer text.
    static std::optional<qint64> readInt(const DocumentValue* value);
    // The elements readInt reads; nothing for no such element or no array.
    static std::optional<QList<qint64>> readIntArray(const DocumentValue* value);
    // A Boolean, or a number (true unless zero).
    static std::optional<bool> readBool(const DocumentValue* value);
    // A timestamp's moment only.
    static std::optional<QDateTime> readDate(const DocumentValue* value);

private:
    CollectionPath quizzes(const QString& setId) const;
    QString loggedPath(const QString& setId) const;

    QString uid_;
    const HostedServices* app_;
};

} // namespace sorvel
