#pragma once

// Table tests name each case after its `name` field.

#include <gtest/gtest.h>

#include <string>

namespace morvane {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& caseInfo) const
    {
        return caseInfo.param.name;
    }
};

} // namespace morvane
