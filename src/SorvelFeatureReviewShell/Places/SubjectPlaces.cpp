/*
 * Turns tabs and saved place words into landings, and landings into the state of the workspace. A
 * landing comes from fromTab or fromPlaceWord; opening builds the first state from one and apply
 * moves that state on, while currentTab and placeWord lead back from the state to a tab and its
 * word. The practice side is carried along while other places show, so a landing without a side
 * can return to it.
 */
#include "SorvelFeatureReviewShell/Places/SubjectPlaces.h"

namespace sorvel {

SubjectLanding SubjectLanding::fromTab(SubjectTab tab)
{
    switch (tab) {
    case SubjectTab::home:
        return at(SubjectPlace::plan);
    case SubjectTab::documents:
        return at(SubjectPlace::documents);
    case SubjectTab::chat:
        return chat();
    case SubjectTab::flashcards:
        return at(SubjectPlace::practice, PracticeSide::flashcards);
    case SubjectTab::quizzes:
        return at(SubjectPlace::practice, PracticeSide::quizzes);
    case SubjectTab::settings:
        break;
    }
    return settings();
}

std::optional<SubjectLanding> SubjectLanding::fromPlaceWord(const std::optional<QString>& word)
{
    if (!word)
        return std::nullopt;
    if (*word == QLatin1String("home"))
        return at(SubjectPlace::plan);
    if (*word == QLatin1String("documents") || *word == QLatin1String("chat"))
        return at(SubjectPlace::documents);
    if (*word == QLatin1String("practice"))
        return at(SubjectPlace::practice);
    // The words placeWord gives for practice, "quizzes" and "flashcards", come back with their
    // side; plain "practice" carries none and leaves the choice to the state.
    if (const auto side = fromRaw<PracticeSide>(*word))
        return at(SubjectPlace::practice, side);
    return std::nullopt;
}

bool SubjectLanding::operator==(const SubjectLanding& other) const
{
    if (kind != other.kind)
        return false;
    // Place and side count only for place landings, so two chat landings are equal whatever those
    // fields hold.
    return kind != Kind::place || (place == other.place && side == other.side);
}

SubjectPlaceState SubjectPlaceState::opening(const SubjectLanding& landing, std::optional<PracticeSide> storedSide)
{
    const PracticeSide fallback = storedSide.value_or(PracticeSide::quizzes);
    SubjectPlaceState state{SubjectPlace::plan, fallback, storedSide, std::nullopt};
    if (landing.isPlace()) {
        state.place = landing.place;
        if (landing.place == SubjectPlace::practice) {
            state.side = landing.side.value_or(fallback);
            // Set only when practice opens first; otherwise it stays absent and apply still falls
            // back on the stored side.
            state.lastShown = state.side;
        }
    }
    return state;
}

void SubjectPlaceState::apply(const SubjectLanding& landing)
{
    if (!landing.isPlace())
        return;
    if (landing.place == SubjectPlace::practice) {
        // With flashcards stored and the plan opened first, a practice landing without a side
        // shows flashcards; once quizzes have been shown, the next such landing shows quizzes.
        const PracticeSide next = landing.side ? *landing.side
                                  : lastShown  ? *lastShown
                                               : storedSide.value_or(PracticeSide::quizzes);
        side = next;
        lastShown = next;
    }
    place = landing.place;
}

QString SubjectPlaceState::placeWord() const { return toRaw(currentTab()); }

SubjectTab SubjectPlaceState::currentTab() const
{
    switch (place) {
    case SubjectPlace::plan:
        return SubjectTab::home;
    case SubjectPlace::documents:
        return SubjectTab::documents;
    case SubjectPlace::practice:
        break;
    }
    return side == PracticeSide::flashcards ? SubjectTab::flashcards : SubjectTab::quizzes;
}

std::optional<SubjectChatLeave> SubjectChatPlacement::restoreAfterPop()
{
    // Without a pending panel the current one stays. Both pending values are emptied as they are
    // taken, so a second call returns nothing.
    if (panelAfterPop)
        panel = std::exchange(panelAfterPop, std::nullopt);
    return std::exchange(afterPop, std::nullopt);
}

} // namespace sorvel
