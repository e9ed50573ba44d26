/*
 * Loads the model from state placed in the fakes and turns its callback calls into ones that
 * return when the work is done. A test starts with given(), which loads and then forgets the calls
 * recorded so far, and goes on with commit() and place(), all of which run through await() and its
 * event loop. Tests then compare the fakes' recorded calls and the model's notice.
 */
#pragma once

// A library view model over fake repositories and a manual clock, with the learner's subjects and
// folders written as short lists.

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSubjects/Library/LibraryViewModel.h"
#include "SubjectsFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace sorvel::testing {

inline LibraryFolder folderNamed(const QString& id, const QString& name, std::optional<QString> parent = std::nullopt,
                                 double order = 0)
{
    return {id, name, std::move(parent), order, std::nullopt};
}

inline FlashcardSet subjectNamed(const QString& id, const QString& name, std::optional<QString> folderId = std::nullopt,
                                 std::optional<double> order = std::nullopt)
{
    FlashcardSet set;
    set.id = id;
    set.name = name;
    set.libraryFolderId = std::move(folderId);
    set.libraryOrder = order;
    return set;
}

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    void given(QList<LibraryFolder> folders, QList<FlashcardSet> sets)
    {
        library->state.folders = std::move(folders);
        subjects->sets = std::move(sets);
        load(false);
        // Cleared after the load, so the calls a test compares are those it caused itself.
        library->clear();
        subjects->clear();
    }

    // Runs a call that takes a `done` and waits for it.
    template <class Call>
    void await(Call call)
    {
        bool done = false;
        call([&done](auto&&...) { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }

    void load(bool includeToday)
    {
        await([&](auto done) { model.load(includeToday, done); });
    }

    std::optional<QString> commit(const QString& name)
    {
        std::optional<QString> sentence;
        await([&](auto done) {
            // The result is stored before done() ends the wait, so it is in place when commit()
            // returns. An empty result means there is nothing to tell the user.
            model.commitEditing(name, [&, done](const std::optional<QString>& result) {
                sentence = result;
                done();
            });
        });
        return sentence;
    }

    void place(LibraryPlaceInput input)
    {
        await([&](auto done) { model.place(input, done); });
    }

    // Gives an empty string when there is no notice; tests that care about its absence compare
    // notice() itself.
    QString noticeText() const { return model.notice() ? model.notice()->text : QString(); }

    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::shared_ptr<FakeSubjects> subjects = std::make_shared<FakeSubjects>();
    std::shared_ptr<FakePlanner> planner = std::make_shared<FakePlanner>();
    std::shared_ptr<FakeDocuments> documents = std::make_shared<FakeDocuments>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared last, because it is built from the fakes and the clock above.
    LibraryViewModel model{LibraryDependencies{library, subjects, planner, documents}, clock};
};

} // namespace sorvel::testing
