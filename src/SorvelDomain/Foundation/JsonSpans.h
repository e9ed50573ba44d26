#pragma once

#include <QByteArrayView>
#include <QList>
#include <optional>
#include <utility>

// Where the parts of a JSON text lie, for stores that keep the text of what they wrote and splice
// new text from it: the elements of an array, the members of an object. Only the nesting and the
// strings are followed; the values themselves are for a decoder to judge.
namespace sorvel::json {

// [begin, end) in the text, white space left out.
using TextSpan = std::pair<qsizetype, qsizetype>;

// The elements of the array the text is; nothing when it is not one array.
std::optional<QList<TextSpan>> arrayElementSpans(QByteArrayView text);

struct MemberSpan {
    TextSpan member; // from the key's opening quote to the value's end
    TextSpan key;    // the key's text between its quotes, as written (escapes kept)
    TextSpan value;
};

// The members of the object the text is, in text order; nothing when it is not one object.
std::optional<QList<MemberSpan>> objectMemberSpans(QByteArrayView text);

} // namespace sorvel::json
