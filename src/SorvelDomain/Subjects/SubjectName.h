#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The rules applied wherever a learner types a subject name, before it is saved.
namespace SubjectName {

// Longest name, in user-perceived characters (extended grapheme clusters).
inline constexpr qsizetype maxLength = 60;

// Splits at every white-space character (line breaks included), drops empty pieces and joins
// the rest with single spaces.
QString normalized(const QString& name);

// Why the name cannot be saved, or nothing when it can. Normalises the name itself.
std::optional<QString> validationMessage(const QString& name);

} // namespace SubjectName

} // namespace sorvel
