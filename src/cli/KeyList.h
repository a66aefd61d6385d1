// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tessaline {

// The keys of a --keys argument: one record of fields separated by commas, read the RFC 4180
// way (a key in double quotes may hold commas, "" for a quote, and line breaks), whatever the
// inputs' delimiter. Returns nothing, and sets `error` to a message without the option's name
// ("holds no key"), when the text holds no field, more than one line, or a quote left open.
std::optional<QStringList> ParseKeyList(const QString& text, QString& error);

} // namespace tessaline
