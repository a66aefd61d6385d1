// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Seams.h"

#include <memory>

namespace tessaline {

// The Qt versions of the seams, as the program runs: Qt's message boxes and dialogs, the desktop
// services, the system clock, a time-seeded random draw, the user's own settings store, the
// executable's folder, and an end of the process that abandons whatever runs.
class ProductionSeams {
public:
    ProductionSeams();
    ~ProductionSeams();
    ProductionSeams(const ProductionSeams&) = delete;
    ProductionSeams& operator=(const ProductionSeams&) = delete;

    const Seams& seams() const { return m_seams; }

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    Seams m_seams;
};

} // namespace tessaline
