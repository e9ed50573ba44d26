#pragma once

#include <QString>

namespace sorvel {

// Hides what must never leave the device or reach a log in the clear: bearer tokens, JWTs,
// secrets after a key such as "token=" or "password:", e-mail addresses, and long opaque runs of
// key-like characters. Each becomes "<redacted>".
QString redactSecrets(const QString& text);

// A field whose value is a secret whatever it looks like ("idToken", "password", "cookie", ...).
bool isSecretFieldName(const QString& name);

} // namespace sorvel
