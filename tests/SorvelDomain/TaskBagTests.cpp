/*
 * Checks that a TaskBag runs its cancel callbacks in the order added, once each, whether by
 * cancelAll() or on destruction.
 */
#include "SorvelDomain/Foundation/TaskBag.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace sorvel;

TEST(TaskBagTest, CancelsEverythingOnceInOrderAndKeepsLaterTasks)
{
    // Declared outside the block because the callbacks still write to it while the bag is
    // destroyed.
    QStringList cancelled;
    {
        TaskBag bag;
        bag.add([&] { cancelled << "first"; });
        bag.add([&] { cancelled << "second"; });
        bag.cancelAll();
        bag.cancelAll();
        EXPECT_EQ(cancelled, (QStringList{"first", "second"}));
        bag.add([&] { cancelled << "later"; });
        EXPECT_EQ(bag.count(), 1);
    } // freeing the bag cancels what it still holds
    EXPECT_EQ(cancelled, (QStringList{"first", "second", "later"}));
}
