#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QHash>
#include <QString>
#include <optional>

namespace sorvel {

// The three places of a subject workspace; the raw values are the saved place words.
enum class SubjectPlace { plan, documents, practice };
SORVEL_ENUM_STRINGS(SubjectPlace, {SubjectPlace::plan, "home"}, {SubjectPlace::documents, "documents"},
                    {SubjectPlace::practice, "practice"})

// What practice shows.
enum class PracticeSide { quizzes, flashcards };
SORVEL_ENUM_STRINGS(PracticeSide, {PracticeSide::quizzes, "quizzes"}, {PracticeSide::flashcards, "flashcards"})

inline size_t qHash(SubjectPlace place, size_t seed = 0) { return ::qHash(toRaw(place), seed); }
inline size_t qHash(PracticeSide side, size_t seed = 0) { return ::qHash(toRaw(side), seed); }

// A request to land somewhere in the workspace: a place (for practice optionally a side), the chat
// or the subject settings.
struct SubjectLanding {
    enum class Kind { place, chat, settings };

    Kind kind = Kind::place;
    SubjectPlace place = SubjectPlace::plan;
    std::optional<PracticeSide> side{};

    static SubjectLanding at(SubjectPlace place, std::optional<PracticeSide> side = std::nullopt)
    {
        return {Kind::place, place, side};
    }
    static SubjectLanding chat() { return {Kind::chat, SubjectPlace::plan, std::nullopt}; }
    static SubjectLanding settings() { return {Kind::settings, SubjectPlace::plan, std::nullopt}; }

    // Where a workspace opened on `tab` lands.
    static SubjectLanding fromTab(SubjectTab tab);
    // The landing of a saved place word (exact text); nothing for an absent or unknown word.
    // "chat" lands on the documents, where the chat is shown.
    static std::optional<SubjectLanding> fromPlaceWord(const std::optional<QString>& word);

    bool isPlace() const { return kind == Kind::place; }
    bool operator==(const SubjectLanding& other) const;
};

// Where the workspace is, and what it remembers of practice sides. While `place` is practice,
// `lastShown` equals `side`.
struct SubjectPlaceState {
    SubjectPlace place = SubjectPlace::plan;
    // The side in force; kept while another place shows.
    PracticeSide side = PracticeSide::quizzes;
    // The saved side, read when the workspace opened.
    std::optional<PracticeSide> storedSide{};
    // The side this workspace showed last; absent until it has shown practice.
    std::optional<PracticeSide> lastShown{};

    // The state a workspace opens with.
    static SubjectPlaceState opening(const SubjectLanding& landing, std::optional<PracticeSide> storedSide);
    // Moves to a place landing; chat and settings landings change nothing.
    void apply(const SubjectLanding& landing);

    // "home", "documents", "quizzes" or "flashcards".
    QString placeWord() const;
    SubjectTab currentTab() const;

    bool operator==(const SubjectPlaceState&) const = default;
};

// Where the workspace screen holds a subject chat, and what it does when it comes into view again.
struct SubjectChatPlacement {
    std::optional<SubjectChatOpening> pushed{};
    std::optional<SubjectChatOpening> panel{};
    std::optional<SubjectChatOpening> panelAfterPop{};
    std::optional<SubjectChatLeave> afterPop{};

    // Moves a pending panel into place and takes out the pending leave (returned).
    std::optional<SubjectChatLeave> restoreAfterPop();

    bool operator==(const SubjectChatPlacement&) const = default;
};

} // namespace sorvel
