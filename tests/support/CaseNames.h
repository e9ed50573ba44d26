#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sorvel::testing {

// Names a parameterized case after its `name` text ("double dollar" becomes "DoubleDollar"), so test
// listings and filters show what the case is rather than the bytes of its parameter.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return identifier(info.param.name, info.index);
    }

    static std::string identifier(std::string_view name, std::size_t index);
};

} // namespace sorvel::testing
