#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Creates and deletes subjects and binds a vertical's published study library to one. Each call
// is one POST; none is retried (the bodies carry no idempotency key).
struct FlashcardSetsAPI {
    // Every key is always sent, the empty ones included.
    struct CreateFlashcardSetInput {
        QString name{};
        bool isPublic = false;
        QString description{};
        QList<QString> tags{};
        QString path{};
        QJsonValue toJson() const;
    };
    struct CreateFlashcardSetResponse {
        QString setId;
        std::optional<bool> reused;
        static CreateFlashcardSetResponse fromJson(const QJsonValue& value);
    };
    struct DeleteFlashcardSetInput {
        QString setId;
        QJsonValue toJson() const;
    };
    struct CorpusAttachment {
        QString setId;
        // The catalogue vertical whose study library the subject is granted.
        QString vertical;
        QJsonValue toJson() const;
    };
    // Any JSON reply is accepted and ignored; an empty body is still a failure.
    struct DeleteFlashcardSetResponse {
        static DeleteFlashcardSetResponse fromJson(const QJsonValue&) { return {}; }
    };
    struct CorpusAttachmentResponse {
        static CorpusAttachmentResponse fromJson(const QJsonValue&) { return {}; }
    };

    RestService rest;

    // The name is sent as given. A refusal with a message becomes ServerRejectionError.
    CreatedFlashcardSet createSubject(const QString& name) const;
    void deleteSubject(const QString& setId) const;
    void attachCorpus(const QString& setId, const QString& vertical) const;
};

} // namespace sorvel
