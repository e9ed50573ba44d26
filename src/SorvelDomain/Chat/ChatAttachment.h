#pragma once

#include "SorvelDomain/Chat/ChatScopeRecord.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

namespace json {
class Value;
}

// Something sent with a chat message: a photo, a file of the learner's material (whole, a chapter,
// a page range, a set document), or a scope of several subjects. `query` narrows a file to the
// passages that match it.
struct ChatAttachment {
    struct Image {
        QString fileHash;
        QString label;
        bool operator==(const Image&) const = default;
    };
    struct Corpus {
        QString fileHash;
        QString label;
        std::optional<QString> query{};
        bool operator==(const Corpus&) const = default;
    };
    struct Pdf {
        QString fileHash;
        QString label;
        std::optional<QString> query{};
        bool operator==(const Pdf&) const = default;
    };
    struct StudyDoc {
        QString fileHash;
        QString label;
        std::optional<QString> query{};
        bool operator==(const StudyDoc&) const = default;
    };
    struct SetDocument {
        QString fileHash;
        QString documentId;
        QString label;
        std::optional<QString> query{};
        bool operator==(const SetDocument&) const = default;
    };
    struct PdfChapter {
        QString fileHash;
        QString chapterId;
        std::optional<QString> outlineSource{};
        QString label;
        qint64 startPage = 0;
        qint64 endPage = 0;
        std::optional<QString> query{};
        bool operator==(const PdfChapter&) const = default;
    };
    struct PdfPages {
        QString fileHash;
        qint64 startPage = 0;
        qint64 endPage = 0;
        QString label;
        std::optional<QString> query{};
        bool operator==(const PdfPages&) const = default;
    };
    // Travels with the scope's fields spread over the attachment's own keys; its `subjectId` and
    // `fileHash` are not written.
    struct Subjects {
        ChatScopeRecord scope;
        bool operator==(const Subjects&) const = default;
    };

    std::variant<Image, Corpus, Pdf, StudyDoc, SetDocument, PdfChapter, PdfPages, Subjects> value;

    // Strict: an unknown "kind", a missing key of the case or a "query" that is not text fails
    // (an image reads "query" and drops it).
    static ChatAttachment fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatAttachment&) const = default;
};

} // namespace sorvel
