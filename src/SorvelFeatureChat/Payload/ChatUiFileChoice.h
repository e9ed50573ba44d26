#pragma once

#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Core/AnyCodable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel {

// The tutor's question which files to search, or its offer under an answer to search others: the
// card's dictionary as the server shaped it. Every key is optional and a value of another JSON type
// counts as absent: "choiceId", "state" ("open" when absent; "confirmed", or "superseded" as drawn),
// "offerKind" ("change", "switch", "pick"), "options" and "searched" (file records), "chosen" (the
// server's record of the pick, its "files" a list of file records), "confidence" ("close" when
// absent), "forMessageId", "max".
struct ChatUiFileChoice {
    // One offered or searched file. A record without a text "subjectId" or a non-empty text
    // "fileHash" is skipped.
    struct Option {
        ChatFileRef ref;
        // The file hash when the record has no text label.
        QString label;
        std::optional<QString> subjectName{};
        std::optional<QString> reason{};
        // Only JSON true.
        bool preselected = false;
        // "ready" when absent.
        QString state;
        std::optional<qint64> pct{};

        QString id() const { return ref.subjectId + u'/' + ref.fileHash; }
        static std::optional<Option> fromValue(const AnyCodable& value);
        bool operator==(const Option&) const = default;
    };

    AnyCodable::Object raw;

    // "choiceId", or the empty text.
    QString id() const;
    std::optional<QString> offerKind() const;
    QList<Option> options() const;
    QString state() const;
    QString confidence() const;
    // The pick's "files" when "chosen" is an object holding "files", else the searched files.
    QList<Option> chosenFiles() const;
    // The labels of chosenFiles, in order.
    QStringList searchedFiles() const;

    // The usable file records of a list, in order; none for anything but a list.
    static QList<Option> decodeOptions(const std::optional<AnyCodable>& value);
    // A JSON whole number, or a floating value without fraction inside the 64-bit range.
    static std::optional<qint64> intValue(const AnyCodable& value);
    // The card of an offer under an answer: open, its kind ("change" when absent), and for a
    // change the searched files first, preselected; every file once. Nothing without a choice id.
    static std::optional<AnyCodable::Object> fromFileOffer(const std::optional<ChatMessagePayload>& offer);

    bool operator==(const ChatUiFileChoice&) const = default;
};

} // namespace sorvel
