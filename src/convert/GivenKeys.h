// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NamedEncoding.h"
#include "RecordTransform.h"
#include "TextDecoder.h"
#include "Windows1252.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <vector>

namespace tessaline {

// The keys that `format` gives in place of the header line (none unless KeySource::Given), in
// the units of a text of `encoding`: UTF-8 or UTF-16 as they are, and 8-bit text in the encoding
// that `format` names or else the code page, with "?" for a character that it lacks, as the 8-bit
// writer writes text.
template <typename Unit>
std::vector<std::basic_string<Unit>> GivenKeyUnits(const RecordFormat& format, TextEncoding encoding) {
    std::vector<std::basic_string<Unit>> keys;
    if (format.keySource != KeySource::Given)
        return keys;
    for (const QString& key : format.keys) {
        if constexpr (sizeof(Unit) == 2) {
            keys.emplace_back(reinterpret_cast<const Unit*>(key.utf16()), std::size_t(key.size()));
        } else {
            QByteArray bytes;
            if (encoding == TextEncoding::Utf8)
                bytes = key.toUtf8();
            else
                EncodeUnmarked(key, format.encoding, bytes);
            keys.emplace_back(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    return keys;
}

} // namespace tessaline
