// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyList.h"

#include "Failure.h"
#include "QuotedSplitter.h"

#include <string_view>
#include <utility>

namespace tessaline {
namespace {

// Takes the events of the splitter: the fields of each record, and the number of lines.
struct KeyCollector {
    // The fields of every line go into one list, in order; `lines` decides afterwards whether
    // there was more than one line.
    QStringList keys;
    QString field;
    int lines = 0;

    // Both a line with fields and an empty line are counted, so a blank line after the keys is
    // still refused.
    void beginRow() { ++lines; }
    void piece(std::u16string_view text) { field.append(QStringView(text)); }
    // std::exchange moves the finished field into the list and leaves `field` empty for the next
    // one.
    void nextField() { keys << std::exchange(field, {}); }
    void endRow() { nextField(); }
    void emptyRow() { ++lines; }
};

} // namespace

std::optional<QStringList> ParseKeyList(const QString& text, QString& error) {
    KeyCollector collector;
    // The splitter always splits at a comma, whatever delimiter the inputs use.
    QuotedSplitter<char16_t, KeyCollector> splitter(u",", collector);
    try {
        splitter.feed(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())),
            true);
    } catch (const Failure&) {
        error = QStringLiteral("leaves a quote open");
        return std::nullopt;
    }
    if (collector.keys.isEmpty()) {
        error = QStringLiteral("holds no key");
        return std::nullopt;
    }
    // E.g. "a,b" then a line break then "c" counts two lines and is refused, though the break
    // inside quotes would be kept.
    if (collector.lines > 1) {
        error = QStringLiteral("holds a line break outside quotes");
        return std::nullopt;
    }
    return collector.keys;
}

} // namespace tessaline
