// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace tessaline {

// The one failure type of the core layers. A routine that cannot do its job throws it with a
// description in the platform's own words ("No such file or directory"); the reporting procedure
// that called it turns it into an error report with its current step.
class Failure : public std::exception {
public:
    explicit Failure(QString description) : m_description(std::move(description)) {}
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return "tessaline::Failure"; }

private:
    QString m_description;
};

// Throws a Failure that describes the C library error number `err` (errno).
[[noreturn]] void ThrowSystemFailure(int err);

} // namespace tessaline
