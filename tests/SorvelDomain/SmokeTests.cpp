/*
 * Confirms that the library links and a default AnyCodable is null.
 */
#include "SorvelDomain/Core/AnyCodable.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_TRUE(sorvel::AnyCodable().isNull()); }
