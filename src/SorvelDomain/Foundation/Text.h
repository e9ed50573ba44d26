#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel::text {

// Trims Unicode white space and line breaks at both ends.
QString trimmed(QStringView text);

// True when the text is empty after trimming.
bool isBlank(QStringView text);

// Each run of white space (what a Unicode regular expression takes for \s: the separators, the
// line-break controls, U+0085 and U+180E) becomes one space; nothing is trimmed.
QString collapsedWhitespace(QStringView text);

// Equality by canonical equivalence: "é" precomposed equals "e" + combining acute.
bool canonicallyEqual(QStringView a, QStringView b);
// The canonical composition (NFC) of a text: two texts are canonically equal exactly when theirs
// are. Cheap for a text that is its own composition, as most are.
QString composed(QStringView text);

// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(QStringView text);

// The first `count` grapheme clusters; a cluster is never cut.
QString prefixGraphemes(QStringView text, qsizetype count);

// At most `maxUnits` UTF-16 code units, never ending inside a surrogate pair.
QString prefixUtf16(QStringView text, qsizetype maxUnits);

// Search key of a text: canonical decomposition (NFD) with every combining mark (Mn, Mc, Me)
// dropped, then lowercased, all by ICU's Unicode data, so "Élan" and "elan" fold alike.
QString foldedForSearch(QStringView text);

// 32-bit FNV-1a over the UTF-16 code units (each whole unit is mixed in at once).
quint32 fnv1a32Utf16(QStringView text);

// A decimal integer: an optional "+" or "-", then ASCII digits only, within the 64-bit range.
std::optional<qint64> parseDecimalInt64(QStringView text);

// One strict percent-decoding: every "%" takes two hex digits and the bytes must be UTF-8, with no
// replacement characters; "+" stays "+". Nothing when the text cannot be decoded. A byte order mark
// the decoded text begins with is dropped unless the caller keeps it as content.
enum class InitialByteOrderMark { dropped, kept };
std::optional<QString> percentDecoded(QStringView text, InitialByteOrderMark mark = InitialByteOrderMark::dropped);

// RFC 4648 section 5 alphabet, no padding.
QByteArray base64UrlEncode(const QByteArray& bytes);
// Strict: only the URL alphabet, no padding, no white space.
std::optional<QByteArray> base64UrlDecode(QByteArray text);

// Whether the text, as it is, names an entry inside a folder and nothing else: not empty, not "."
// or "..", and without "/", "\\" or NUL. For names kept as given (a content hash naming a cached
// file); outside text that becomes a name goes through safePathComponent instead.
bool isPlainFileName(QStringView text);

// One safe file-name component for outside text (user ids, set ids, hashes): base64url of its
// UTF-8 bytes, so "/", "." and ".." can never steer a path. The empty string maps to "_". Distinct
// texts give distinct names: a lone surrogate keeps its own bytes, and a name longer than
// `maxBytes` (a file name holds 255; callers that add to the name pass what is left) is cut and
// ends in "." and the SHA-256 of the whole text.
QString safePathComponent(QStringView text, qsizetype maxBytes = 255);

} // namespace sorvel::text
