// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace tessaline {

// The per-user store of text values under organisation "Quillmere", group "Tessaline". By default
// it is the platform's native per-user store (on Linux an INI file under the XDG config folder);
// given a file, it is that INI file instead, which is how tests stay away from the real one.
// Every value round-trips exactly, whatever characters it holds. Each write reaches the disk at
// once, because the program ends without a save step.
class SettingsStore {
public:
    // `fileName` empty: the user's own store.
    explicit SettingsStore(const QString& fileName = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text of `key`, or `defaultValue` when the key is absent.
    QString ReadSetting(const QString& key, const QString& defaultValue = {}) const;
    // Stores `value` under `key`, creating or replacing it.
    void WriteSetting(const QString& key, const QString& value);

    // Where the values live, for messages and tests.
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

// "True" or "False", the stored form of a Boolean.
QString BooleanSettingText(bool value);

// A stored text read as a Boolean: "True" or "False" in any letter case, or a number (0 is false,
// any other number true). Anything else throws Failure("Type mismatch").
bool ReadBooleanSetting(const QString& text);

} // namespace tessaline
