#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QHash>
#include <QString>
#include <optional>

namespace sorvel {

// The six places of a subject's workspace. Raw values are exact and case-sensitive (fromRaw); JSON
// is the raw value as a string, and anything else fails to decode.
enum class SubjectTab { home, documents, chat, flashcards, quizzes, settings };
SORVEL_ENUM_STRINGS(SubjectTab, {SubjectTab::home, "home"}, {SubjectTab::documents, "documents"},
                    {SubjectTab::chat, "chat"}, {SubjectTab::flashcards, "flashcards"},
                    {SubjectTab::quizzes, "quizzes"}, {SubjectTab::settings, "settings"})

// The viewer a navigation opens among the subject's material: a file's PDF, or the study guides.
enum class SubjectOpenTarget { pdf, studyGuides };
SORVEL_ENUM_STRINGS(SubjectOpenTarget, {SubjectOpenTarget::pdf, "pdf"},
                    {SubjectOpenTarget::studyGuides, "study_guides"})

// Both hash like their raw value text.
inline size_t qHash(SubjectTab tab, size_t seed = 0) { return ::qHash(toRaw(tab), seed); }
inline size_t qHash(SubjectOpenTarget target, size_t seed = 0) { return ::qHash(toRaw(target), seed); }

// The forgiving reading of a link's value: trimmed, lower-cased, and "study-guides" accepted beside
// the raw values. Nothing for no text, a blank text or any other word.
std::optional<SubjectOpenTarget> parseSubjectOpenTarget(const std::optional<QString>& text);

} // namespace sorvel
