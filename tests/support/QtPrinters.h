#pragma once

#include <iosfwd>

class QByteArray;
class QJsonArray;
class QJsonObject;
class QJsonValue;
class QJsonValueRef;
class QString;

// GoogleTest printers for Qt values, so that failures show text instead of lists of bytes or
// characters. They live in the global namespace because GoogleTest finds them by argument-dependent
// lookup and Qt's types live there.
//
// QString: a quoted string with JSON escapes ("a\"b\n", lone surrogates as \ud800).
// QByteArray: a quoted string, bytes outside printable ASCII as \xHH.
// JSON values: compact JSON in the container's key order; NaN and infinities appear as nan / inf
// (JSON cannot carry them, but a failing test may well hold one), an undefined value as undefined.
void PrintTo(const QString& value, std::ostream* out);
void PrintTo(const QByteArray& value, std::ostream* out);
void PrintTo(const QJsonValue& value, std::ostream* out);
void PrintTo(const QJsonValueRef& value, std::ostream* out);
void PrintTo(const QJsonObject& value, std::ostream* out);
void PrintTo(const QJsonArray& value, std::ostream* out);
