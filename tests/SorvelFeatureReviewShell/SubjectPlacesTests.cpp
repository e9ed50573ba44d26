/*
 * Checks the plain value types behind the workspace's places, with no widget or repository
 * involved. Tables of inputs and expected values fix how a tab or a saved word becomes a landing,
 * how a landing and a stored side give the opening state, and how further landings move that
 * state. The state is then mapped back to a word and a tab. The last test covers the chat
 * placement, which has its own equality and a restore step that hands its result over once.
 */
#include "SorvelFeatureReviewShell/Places/SubjectPlaces.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using P = SubjectPlace;
using S = PracticeSide;
// Stands for an absent word, landing or side alike, since nullopt converts to each of these
// optionals.
constexpr auto none = std::nullopt;

// The arguments follow the member order of the state. The last two have the same type, so swapping
// them still compiles and quietly changes what a row claims.
SubjectPlaceState state(P place, S side, std::optional<S> stored, std::optional<S> lastShown)
{
    return {place, side, stored, lastShown};
}

// Labels a failed row. An absent side prints as a dash, so it can be told from a side that is
// present.
std::string describe(const SubjectPlaceState& s)
{
    const auto side = [](std::optional<S> value) { return value ? toRaw(*value).toStdString() : std::string("-"); };
    return toRaw(s.place).toStdString() + "/" + toRaw(s.side).toStdString() + "/" + side(s.storedSide) + "/" +
           side(s.lastShown);
}

} // namespace

TEST(SubjectPlacesTest, LandingsOfTabsAndPlaceWords)
{
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::home), SubjectLanding::at(P::plan));
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::documents), SubjectLanding::at(P::documents));
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::chat), SubjectLanding::chat());
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::flashcards), SubjectLanding::at(P::practice, S::flashcards));
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::quizzes), SubjectLanding::at(P::practice, S::quizzes));
    EXPECT_EQ(SubjectLanding::fromTab(SubjectTab::settings), SubjectLanding::settings());

    // Words match exactly, so a capital letter or a leading space gives no landing. "chat" lands
    // on the documents although the chat tab has a landing of its own, and "practice" names no
    // side, which leaves the choice to the state.
    const struct {
        std::optional<QString> word;
        std::optional<SubjectLanding> landing;
    } words[] = {
        {none, none},
        {"home", SubjectLanding::at(P::plan)},
        {"documents", SubjectLanding::at(P::documents)},
        {"practice", SubjectLanding::at(P::practice)},
        {"quizzes", SubjectLanding::at(P::practice, S::quizzes)},
        {"flashcards", SubjectLanding::at(P::practice, S::flashcards)},
        {"chat", SubjectLanding::at(P::documents)},
        {"settings", none},
        {"Quizzes", none},
        {" home", none},
    };
    for (const auto& w : words)
        EXPECT_EQ(SubjectLanding::fromPlaceWord(w.word), w.landing) << w.word.value_or("(absent)").toStdString();

    // An absent side never equals a present one; chat and settings differ from every place.
    EXPECT_NE(SubjectLanding::at(P::practice), SubjectLanding::at(P::practice, S::quizzes));
    EXPECT_NE(SubjectLanding::chat(), SubjectLanding::settings());
}

TEST(SubjectPlacesTest, OpeningStates)
{
    // Inside practice the side comes from the landing, then from the stored side, then falls back
    // to quizzes. Outside practice the landing's side is dropped: plan with flashcards and nothing
    // stored opens with quizzes. The last member is filled only when practice itself is opened.
    const struct {
        SubjectLanding landing;
        std::optional<S> stored;
        SubjectPlaceState expected;
    } cases[] = {
        {SubjectLanding::at(P::plan, S::flashcards), none, state(P::plan, S::quizzes, none, none)},
        {SubjectLanding::at(P::documents), S::flashcards, state(P::documents, S::flashcards, S::flashcards, none)},
        {SubjectLanding::at(P::practice), S::flashcards, state(P::practice, S::flashcards, S::flashcards, S::flashcards)},
        {SubjectLanding::at(P::practice), none, state(P::practice, S::quizzes, none, S::quizzes)},
        {SubjectLanding::at(P::practice, S::flashcards), S::quizzes, state(P::practice, S::flashcards, S::quizzes, S::flashcards)},
        {SubjectLanding::chat(), S::flashcards, state(P::plan, S::flashcards, S::flashcards, none)},
        {SubjectLanding::settings(), S::flashcards, state(P::plan, S::flashcards, S::flashcards, none)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubjectPlaceState::opening(c.landing, c.stored), c.expected) << describe(c.expected);
}

TEST(SubjectPlacesTest, MovesRememberTheSideShownLast)
{
    // A landing without a side takes the side last shown, then the stored one, then quizzes. With
    // quizzes stored and flashcards shown, going to the plan and back therefore gives flashcards.
    // The stored side leaves each row as it entered.
    const struct {
        SubjectPlaceState from;
        QList<SubjectLanding> moves;
        SubjectPlaceState expected;
    } cases[] = {
        // Nothing shown yet: the stored side decides.
        {state(P::documents, S::quizzes, S::flashcards, none), {SubjectLanding::at(P::practice)},
         state(P::practice, S::flashcards, S::flashcards, S::flashcards)},
        // The side shown last wins over the stored side.
        {state(P::practice, S::flashcards, S::quizzes, S::flashcards), {SubjectLanding::at(P::plan)},
         state(P::plan, S::flashcards, S::quizzes, S::flashcards)},
        {state(P::practice, S::flashcards, S::quizzes, S::flashcards),
         {SubjectLanding::at(P::plan), SubjectLanding::at(P::practice)},
         state(P::practice, S::flashcards, S::quizzes, S::flashcards)},
        {state(P::practice, S::flashcards, none, S::flashcards), {SubjectLanding::at(P::practice, S::quizzes)},
         state(P::practice, S::quizzes, none, S::quizzes)},
        // Neither stored nor shown: quizzes.
        {state(P::plan, S::flashcards, none, none), {SubjectLanding::at(P::practice)},
         state(P::practice, S::quizzes, none, S::quizzes)},
        // The landing's side is ignored outside practice; chat and settings change nothing.
        {state(P::plan, S::quizzes, none, none), {SubjectLanding::at(P::documents, S::flashcards)},
         state(P::documents, S::quizzes, none, none)},
        {state(P::practice, S::flashcards, S::quizzes, S::flashcards), {SubjectLanding::chat(), SubjectLanding::settings()},
         state(P::practice, S::flashcards, S::quizzes, S::flashcards)},
    };
    for (const auto& c : cases) {
        // Works on a copy, because the failure message still needs the row's starting state.
        SubjectPlaceState s = c.from;
        for (const SubjectLanding& move : c.moves)
            s.apply(move);
        EXPECT_EQ(s, c.expected) << describe(c.from) << " -> " << describe(s);
    }
}

TEST(SubjectPlacesTest, PlaceWordsAndTabs)
{
    // Outside practice the side has no say in the word or the tab: plan with flashcards is still
    // "home". Inside practice the side alone decides between the two.
    const struct {
        P place;
        S side;
        QString word;
        SubjectTab tab;
    } cases[] = {
        {P::plan, S::flashcards, "home", SubjectTab::home},
        {P::documents, S::flashcards, "documents", SubjectTab::documents},
        {P::practice, S::quizzes, "quizzes", SubjectTab::quizzes},
        {P::practice, S::flashcards, "flashcards", SubjectTab::flashcards},
    };
    for (const auto& c : cases) {
        const SubjectPlaceState s = state(c.place, c.side, none, c.side);
        EXPECT_EQ(s.placeWord(), c.word);
        EXPECT_EQ(s.currentTab(), c.tab);
    }
}

TEST(SubjectPlacesTest, ChatPlacementEqualityAndRestore)
{
    const SubjectChatOpening a;
    // The copy differs from its source only in the payload, and the placements still compare
    // equal. Code that has to notice a new payload cannot rely on comparing placements.
    SubjectChatOpening sameIdOtherPayload = a;
    sameIdOtherPayload.payload = SubjectTabPayload{.quizId = QStringLiteral("q")};
    const SubjectChatOpening b;
    EXPECT_EQ((SubjectChatPlacement{.panel = a}), (SubjectChatPlacement{.panel = sameIdOtherPayload}));
    EXPECT_NE((SubjectChatPlacement{.panel = a}), SubjectChatPlacement{});

    // Restoring with nothing pending returns nothing and leaves the placement as it was.
    SubjectChatPlacement empty;
    EXPECT_EQ(empty.restoreAfterPop(), std::nullopt);
    EXPECT_EQ(empty, SubjectChatPlacement{});

    const SubjectChatLeave leave{SubjectTab::quizzes, SubjectTabPayload{}};
    SubjectChatPlacement pending{.pushed = a, .panel = a, .panelAfterPop = b, .afterPop = leave};
    EXPECT_EQ(pending.restoreAfterPop(), leave);
    // The restore moved b from panelAfterPop into panel and cleared both pending members, while
    // pushed stayed. With afterPop gone, the next call has nothing to return, so a leave is acted
    // on once.
    EXPECT_EQ(pending, (SubjectChatPlacement{.pushed = a, .panel = b}));
    EXPECT_EQ(pending.restoreAfterPop(), std::nullopt);
}
