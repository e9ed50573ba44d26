/*
 * Checks how the view model turns a typed name into a new subject, with a mocked repository and a
 * manual clock. Each test sets its expectation on the mock first, then the name, and runs
 * create(), which processes events until the completion arrives. The result is then read together
 * with the model's own state, and two tests go on to report the sheet's disappearance to see what
 * is kept.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Return;
using ::testing::Throw;

namespace {

class NewSubjectViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // The outer optional is empty when the completion never came; the inner one is empty when it
    // came without an outcome. Tests must check the outer one before looking inside.
    std::optional<std::optional<NewSubjectViewModel::Outcome>> create()
    {
        std::optional<std::optional<NewSubjectViewModel::Outcome>> result;
        model.create([&](const std::optional<NewSubjectViewModel::Outcome>& outcome) { result = outcome; });
        processEventsUntil([&] { return result.has_value(); });
        return result;
    }

    std::shared_ptr<MockFlashcardSetsRepository> sets = std::make_shared<MockFlashcardSetsRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared after the mock and the clock because it is built from both.
    NewSubjectViewModel model{SubjectsFeatureDependencies{sets, nullptr}, clock};
};

} // namespace

TEST_F(NewSubjectViewModelTest, ABlankNameCreatesNothing)
{
    EXPECT_CALL(*sets, createFlashcardSet).Times(0);
    model.setName(QStringLiteral(" \n\t"));
    const auto result = create();
    ASSERT_TRUE(result.has_value()) << "the completion is called";
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Please enter a subject name"));
    EXPECT_FALSE(model.isCreating());
}

TEST_F(NewSubjectViewModelTest, TheOutcomeCarriesTheServersSubjectUnderTheTrimmedName)
{
    // The mock accepts only the trimmed name, so passing on the spaces or line break set below
    // would fail the test.
    EXPECT_CALL(*sets, createFlashcardSet(QStringLiteral("Organic chemistry")))
        .WillOnce(Return(CreatedFlashcardSet{QStringLiteral("s7"), true}));
    model.setName(QStringLiteral("  Organic chemistry \n"));
    const auto result = create();
    ASSERT_TRUE(result && *result);
    const NewSubjectViewModel::Outcome& outcome = **result;
    EXPECT_EQ(outcome.subject.id, QStringLiteral("s7"));
    EXPECT_EQ(outcome.subject.name, QStringLiteral("Organic chemistry"));
    // The clock is never advanced, so both stamps must equal its present time exactly.
    EXPECT_EQ(outcome.subject.createdAt, clock->now());
    EXPECT_EQ(outcome.subject.updatedAt, clock->now());
    EXPECT_EQ(outcome.subject.cardCount, 0);
    EXPECT_EQ(outcome.subject.path, QString());
    EXPECT_TRUE(outcome.reused);
    EXPECT_EQ(outcome.basisNotice, std::nullopt);

    // Passing true clears the name; the failure test passes false, which keeps the name and drops
    // only the error.
    model.sheetDidDisappear(true);
    EXPECT_TRUE(model.name().isEmpty());
}

TEST_F(NewSubjectViewModelTest, AFailedCreationKeepsTheNameAndSaysWhy)
{
    EXPECT_CALL(*sets, createFlashcardSet).WillOnce(Throw(SorvelError::network()));
    model.setName(QStringLiteral("Physics"));
    const auto result = create();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(model.errorMessage().has_value());
    EXPECT_FALSE(model.isCreating());
    model.sheetDidDisappear(false);
    EXPECT_EQ(model.name(), QStringLiteral("Physics"));
    EXPECT_FALSE(model.errorMessage().has_value());
}
