// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

// Numbers held seven bits to a byte, low bits first: a small number takes one byte.
inline void PutVarint(std::string& out, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7)
        out.push_back(char(0x80 | (value & 0x7F)));
    out.push_back(char(value));
}

// The number at `pos` in `in`, which PutVarint() wrote; `pos` moves past it.
inline std::uint64_t TakeVarint(std::string_view in, std::size_t& pos) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[pos++]);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

} // namespace tessaline
