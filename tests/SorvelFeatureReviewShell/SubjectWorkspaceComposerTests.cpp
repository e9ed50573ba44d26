/*
 * Builds six workspace inputs with one composer and checks that each holds its own route, its own
 * payload and working copies of the action and tab bundles. The callbacks write to a shared list
 * of strings, so the list shows which copied callbacks ran and in what order. Each pass also
 * empties a repository pointer in its input, and the composer must still hold that repository
 * after the loop.
 */
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceComposer.h"
#include "WorkspaceFakes.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

TEST(SubjectWorkspaceComposerTest, InputsCarryTheirOwnRouteOverCopiesOfTheOneSetOfBundles)
{
    WorkspaceRepositories repositories;
    SubjectWorkspaceComposer composer(SubjectWorkspaceDependencies{.reviewDependencies = repositories.review()});
    // The callbacks capture this list by reference, so it has to outlive the inputs that carry
    // copies of them.
    QStringList calls;
    const SubjectWorkspaceNavigationActions actions{
        .onOpenQuizResults = {},
        .onGoDashboard = [&calls] { calls << "dashboard"; },
        .onOpenSubject = [&calls](const QString& setId, SubjectTab, const std::optional<SubjectTabPayload>&) {
            calls << "subject " + setId;
        },
    };
    const SubjectTabFactories factories{
        .makeHome = [&calls](const SubjectHomeTabContext& context) -> QWidget* {
            calls << "home " + context.setId;
            return nullptr;
        },
    };

    const struct {
        const char* setId;
        SubjectTab tab;
        std::optional<SubjectTabPayload> payload;
    } routes[] = {
        {"set-1", SubjectTab::home, std::nullopt},
        {"", SubjectTab::documents, SubjectTabPayload{}},
        {"set-2", SubjectTab::chat, SubjectTabPayload{.chatDraft = QStringLiteral("Hi"), .chatTeaching = true}},
        {"set-3", SubjectTab::flashcards, SubjectTabPayload{.review = true}},
        {"set-4", SubjectTab::quizzes, SubjectTabPayload{.quizId = QStringLiteral(" q ")}},
        {" set 5 ", SubjectTab::settings, std::nullopt},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.setId);
        // A separate variable, so that the later write to it leaves route.payload fit to be the
        // expected value.
        std::optional<SubjectTabPayload> payload = route.payload;
        SubjectWorkspaceInput input =
            composer.makeInput(QString::fromUtf8(route.setId), route.tab, payload, actions, factories);
        EXPECT_EQ(input.setId, QString::fromUtf8(route.setId));
        EXPECT_EQ(input.initialTab, route.tab);
        EXPECT_EQ(input.payload, route.payload);
        // The input's payload is its own: changing the caller's leaves it.
        if (payload)
            payload->planTaskId = QStringLiteral("changed");
        EXPECT_EQ(input.payload, route.payload);
        EXPECT_EQ(input.dependencies.reviewDependencies.flashcardSetsRepository, repositories.sets);
        EXPECT_EQ(input.dependencies.reviewDependencies.tabPreferencesRepository, repositories.preferences);
        EXPECT_FALSE(input.actions.onOpenQuizResults) << "an absent action stays absent";
        input.actions.onOpenSubject(input.setId, input.initialTab, input.payload);
        input.tabFactories.makeHome(SubjectHomeTabContext{.setId = input.setId});
        EXPECT_FALSE(input.tabFactories.makeChat);
        // Changing an input's bundles leaves the composer's as they were.
        input.dependencies.reviewDependencies.flashcardSetsRepository.reset();
    }
    EXPECT_EQ(composer.dependencies().reviewDependencies.flashcardSetsRepository, repositories.sets);
    // Six routes write two entries each, the subject first and then the home, so route i fills 2i
    // and 2i + 1. The size is asserted because the lines below index the list.
    ASSERT_EQ(calls.size(), 12);
    EXPECT_EQ(calls[0], QStringLiteral("subject set-1"));
    EXPECT_EQ(calls[1], QStringLiteral("home set-1"));
    EXPECT_EQ(calls[2], QStringLiteral("subject "));
    // The id keeps its outer spaces, so "home " and " set 5 " join with two spaces between the
    // words.
    EXPECT_EQ(calls[11], QStringLiteral("home  set 5 "));
}

} // namespace
