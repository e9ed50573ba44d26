#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// An objective sentence split around its command word, which may open the sentence or close it
// before its final punctuation. Scripts written without spaces between words get no joiner.
struct ObjectiveParts {
    std::optional<QString> lead; // the command word as written at the start
    QString body;
    std::optional<QString> tail; // the command word as written at the end, before the terminator
    QString joiner;              // " " or empty, between the command word and the body
    QString terminator;          // closing punctuation and white space cut off in the tail form

    bool operator==(const ObjectiveParts&) const = default;

    static ObjectiveParts split(const QString& text, const std::optional<QString>& commandWord);

    // The sentence as shown: lead, joiner, body, joiner, tail, terminator.
    QString displayed() const;
};

} // namespace sorvel
