/*
 * Checks that the in-memory credential store replaces, separates and deletes credentials by
 * account, also under concurrent use, and that NoBackgroundTime grants no time.
 */
#include "SorvelData/Uploads/UploadCredentialStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace sorvel;

TEST(InMemoryUploadCredentialStore, KeepsOneCredentialPerAccount)
{
    InMemoryUploadCredentialStore store;
    EXPECT_EQ(store.readCredential("A"), std::nullopt);
    // Deleting an account that has no credential must do nothing.
    store.deleteCredential("A");
    store.saveCredential("first", "A");
    store.saveCredential(QString::fromUtf8("zweite Überweisung ✓"), "A");
    store.saveCredential("other", "B");
    EXPECT_EQ(store.readCredential("A"), QString::fromUtf8("zweite Überweisung ✓"));
    store.deleteCredential("A");
    EXPECT_EQ(store.readCredential("A"), std::nullopt);
    EXPECT_EQ(store.readCredential("B"), "other");

    // Transfers save and read from several threads at once.
    std::vector<std::thread> threads;
    // Threads share the store but not accounts: thread 1 reuses 1000 to 1009. A read must
    // therefore return that thread's own last write.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 500; ++i) {
                const QString account = QString::number(t * 1000 + i % 10);
                store.saveCredential(account, account);
                EXPECT_EQ(store.readCredential(account), account);
            }
        });
    for (auto& thread : threads)
        thread.join();
}

TEST(NoBackgroundTime, GrantsNothing)
{
    NoBackgroundTime vendor;
    // 0 is the answer when no time is granted; ending 0 or an id never handed out, such as 42,
    // must be harmless.
    EXPECT_EQ(vendor.beginBackgroundTime("durable-upload-enqueue"), 0);
    EXPECT_EQ(vendor.beginBackgroundTime(""), 0);
    vendor.endBackgroundTime(0);
    vendor.endBackgroundTime(42);
}
