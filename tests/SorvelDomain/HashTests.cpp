/*
 * Checks that hashing keeps an absent optional apart from one holding the default value, and that
 * map hashes ignore iteration order.
 */
#include "SorvelDomain/Foundation/Hash.h"

#include "SorvelDomain/Flashcards/QuickStats.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {
enum class Shade { light, dark };

template <class T>
size_t hashed(const std::optional<T>& value)
{
    return qHashMulti(11, hashOptional(value));
}
} // namespace

TEST(Hash, AbsentDiffersFromTheDefaultValue)
{
    EXPECT_NE(hashed<QString>(std::nullopt), hashed<QString>(QString()));
    EXPECT_NE(hashed<qint64>(std::nullopt), hashed<qint64>(0));
    EXPECT_NE(hashed<Shade>(std::nullopt), hashed<Shade>(Shade::light));
    EXPECT_NE(hashed<Shade>(Shade::light), hashed<Shade>(Shade::dark));
    EXPECT_NE(hashed<QuickStats>(std::nullopt), hashed<QuickStats>(QuickStats()));
    EXPECT_EQ(hashed<double>(-0.0), hashed<double>(0.0)); // equal values hash alike

    // QMap iterates by key and QHash in no set order. Swapping the values keeps the same keys and
    // values, so the last check needs each key hashed together with its value.
    const QMap<QString, int> forward{{"a", 1}, {"b", 2}};
    const QHash<QString, int> unordered{{"b", 2}, {"a", 1}};
    EXPECT_EQ(hashUnordered(forward, 3), hashUnordered(unordered, 3));
    EXPECT_NE(hashUnordered(forward, 3), hashUnordered(QMap<QString, int>{{"a", 2}, {"b", 1}}, 3));
}
