// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows of a test table are known by their `name`: failure messages print it, and ctest names
// each row by it. Without a printer gtest prints a row's bytes, pointers and all, and the names
// that ctest -R matches would change from build to build.

#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaline::test {

template <typename Case>
concept NamedCase = requires(const Case& c) {
    { c.name } -> std::convertible_to<std::string_view>;
};

// gtest finds a printer by argument-dependent lookup, so a test file brings this one into the
// namespace of its rows with `using test::PrintTo;`.
template <NamedCase Case> void PrintTo(const Case& c, std::ostream* os) {
    *os << std::string_view(c.name);
}

// The gtest name of a row: its name, with '_' for every character that gtest does not take.
template <NamedCase Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name(std::string_view(info.param.name));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace tessaline::test
