// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace tessaline {

// Units in memory taken with malloc, so that growing a large buffer can remap its pages rather
// than copy them, and pages never touched are never resident.
template <typename Unit> class UnitBuffer {
public:
    explicit UnitBuffer(std::size_t capacity) { reserve(capacity); }
    ~UnitBuffer() { std::free(m_data); }
    UnitBuffer(UnitBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)) {}
    UnitBuffer& operator=(UnitBuffer&&) = delete;

    Unit* data() noexcept { return m_data; }
    const Unit* data() const noexcept { return m_data; }
    std::size_t capacity() const noexcept { return m_capacity; }

    void reserve(std::size_t capacity) {
        if (capacity <= m_capacity)
            return;
        void* grown = std::realloc(m_data, capacity * sizeof(Unit));
        if (grown == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<Unit*>(grown);
        m_capacity = capacity;
    }

    // Gives back the room beyond `capacity` units; the units within it stay.
    void shrink(std::size_t capacity) {
        if (capacity >= m_capacity)
            return;
        // Never none: realloc() to no bytes may free the block.
        if (void* kept = std::realloc(m_data, std::max<std::size_t>(capacity, 1) * sizeof(Unit))) {
            m_data = static_cast<Unit*>(kept);
            m_capacity = std::max<std::size_t>(capacity, 1);
        }
    }

    // Makes room for at least `size` units, at least doubling the room when it grows, so that a
    // buffer filled a little at a time is moved only a few times.
    void grow(std::size_t size) {
        if (size > m_capacity)
            reserve(std::max(size, 2 * m_capacity));
    }

private:
    Unit* m_data = nullptr;
    std::size_t m_capacity = 0;
};

} // namespace tessaline
