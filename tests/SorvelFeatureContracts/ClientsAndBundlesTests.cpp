/*
 * Tests the small closure-based clients and dependency bundles that features are built from: what
 * they do when nothing is wired in, which input they pass on, and how they ask a provider.
 * Recording lambdas sit behind the stores and providers, so a test can see both the answer and
 * whether the closure was reached. The scroll anchor test checks that a subject id and a tab
 * together form the key.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Stores/TabScrollAnchorStore.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(ClosureClientsTest, ReadyMadeClientsDoNothing)
{
    const ClipboardClient clipboard = ClipboardClient::noop();
    // False tells the caller that nothing was copied.
    EXPECT_FALSE(clipboard.copyString(""));
    EXPECT_FALSE(clipboard.copyString("codes"));
    // Even ../x does not throw here, unlike in a store built around a closure, which checks the
    // hash first.
    EXPECT_NO_THROW(LocalDocumentStore::noop().storeLocalPdf(QUrl("file:///tmp/a.pdf"), "../x", std::nullopt));
    const ReadingActivityClient activity = ReadingActivityClient::noop();
    activity.startActivity("s", "t", "Read", std::nullopt, std::chrono::minutes(3));
    activity.updateActivity("Read", std::nullopt, std::nullopt, std::nullopt, {}, {}, true, true);
    activity.endActivity();

    // A bundle that is not told otherwise holds the ready-made clients.
    EXPECT_FALSE(PlanFeatureDependencies().clipboard.copyString("x"));
}

// The hash names a file in the cache: only a content hash reaches the platform store.
TEST(ClosureClientsTest, LocalCopiesAreKeyedByContentHashesOnly)
{
    QStringList stored;
    const LocalDocumentStore store([&](const QUrl&, const QString& hash, const std::optional<QString>&) {
        stored.append(hash);
    });
    const QString hash = QString(64, QChar('a'));
    // A hash passes with 64 ASCII hex digits in either case. The second entry pads 22 digits with
    // 42 zeros; the ../ entry is 3 + 61 = 64 characters long, so it is the characters that refuse
    // it, not the length. U+FF21 counts as a letter in Unicode but is no hex digit.
    const struct {
        QString fileHash;
        bool accepted;
    } cases[] = {
        {hash, true},
        {QString("0123456789ABCDEFabcdef").leftJustified(64, QChar('0')), true},
        {hash.left(63), false},
        {hash + "a", false},
        {QString("../") + hash.left(61), false},
        {hash.left(63) + "/", false},
        {hash.left(63) + "g", false},
        {"", false},
        {QString(64, QChar(0xFF21)), false}, // full-width letters
    };
    for (const auto& c : cases) {
        stored.clear();
        if (c.accepted) {
            store.storeLocalPdf(QUrl("file:///tmp/a.pdf"), c.fileHash, QString("a.pdf"));
            // The hash arrives unchanged, with upper case kept.
            EXPECT_EQ(stored, QStringList{c.fileHash});
        } else {
            EXPECT_THROW(store.storeLocalPdf(QUrl("file:///tmp/a.pdf"), c.fileHash, std::nullopt), SorvelError)
                << c.fileHash.toStdString();
            // The check comes before the closure, so a refused hash leaves no trace in the store.
            EXPECT_TRUE(stored.isEmpty());
        }
    }
}

TEST(FeatureDependenciesTest, IsReadingFileLooksForOcrOfThatFileInThatSubject)
{
    auto generation = [](QString set, QString hash, QString type) {
        ProcessingGeneration g;
        g.flashcardSetId = std::move(set);
        g.fileHash = std::move(hash);
        g.generationType = std::move(type);
        return g;
    };
    // Subject and file hash must match exactly, case included (H is not h), while the type ocr
    // matches in any case. One match among several is enough.
    const struct {
        QList<ProcessingGeneration> running;
        bool reading;
    } cases[] = {
        {{}, false},
        {{generation("other", "h", "ocr")}, false},
        {{generation("s", "other", "ocr")}, false},
        {{generation("s", "h", "flashcard")}, false},
        {{generation("s", "H", "ocr")}, false},
        {{generation("s", "h", "OCR")}, true},
        {{generation("s", "h", "quiz"), generation("s", "h", "Ocr")}, true},
    };
    for (const auto& c : cases) {
        int calls = 0;
        ScopeSelectionDependencies scope{.processingGenerationsProvider = [&] {
            ++calls;
            return c.running;
        }};
        EXPECT_EQ(scope.isReadingFile("s", "h"), c.reading);
        // One question asks the provider once; this is checked before the second bundle uses the
        // same closure and raises the count.
        EXPECT_EQ(calls, 1);
        const DocumentsFeatureDependencies documents{.processingGenerationsProvider = scope.processingGenerationsProvider};
        EXPECT_EQ(documents.isReadingFile("s", "h"), c.reading);
    }
    EXPECT_FALSE(ScopeSelectionDependencies().isReadingFile("s", "h")) << "no provider: nothing running";
}

TEST(FeatureDependenciesTest, OnboardingDestinationsCompareBySetAndTab)
{
    const OnboardingCompletionDestination home{"set", SubjectTab::home};
    EXPECT_NE(home, (OnboardingCompletionDestination{"set", SubjectTab::chat}));
    EXPECT_EQ(home, (OnboardingCompletionDestination{"set", SubjectTab::home}));
    EXPECT_EQ(qHash(home, 5), qHash(OnboardingCompletionDestination{"set", SubjectTab::home}, 5));
}

TEST(TabScrollAnchorStoreTest, AnchorsAreKeptPerSubjectAndTab)
{
    TabScrollAnchorStore store;
    EXPECT_FALSE(store.anchor("a", "flashcards"));
    store.setAnchor(QString("card-1"), "a", "flashcards");
    store.setAnchor(QString("quiz-1"), "a", "quizzes");
    store.setAnchor(QString("card-9"), "b", "flashcards");
    EXPECT_EQ(store.anchor("a", "flashcards"), "card-1");
    EXPECT_EQ(store.anchor("a", "quizzes"), "quiz-1");
    EXPECT_EQ(store.anchor("b", "flashcards"), "card-9");
    store.setAnchor(QString("card-2"), "a", "flashcards");
    EXPECT_EQ(store.anchor("a", "flashcards"), "card-2");
    // An empty anchor clears the entry.
    store.setAnchor(std::nullopt, "a", "flashcards");
    EXPECT_FALSE(store.anchor("a", "flashcards"));

    // A set id holding "::" cannot reach another set's anchors.
    store.setAnchor(QString("x"), "a::quizzes", "flashcards");
    // Joined with ::, both keys would read a::quizzes::flashcards, and y would overwrite x.
    store.setAnchor(QString("y"), "a", "quizzes::flashcards");
    EXPECT_EQ(store.anchor("a", "quizzes"), "quiz-1");
    EXPECT_EQ(store.anchor("a::quizzes", "flashcards"), "x");
    EXPECT_EQ(store.anchor("a", "quizzes::flashcards"), "y");
    // Comparing addresses shows that shared() hands out one instance.
    EXPECT_EQ(&TabScrollAnchorStore::shared(), &TabScrollAnchorStore::shared());
}
