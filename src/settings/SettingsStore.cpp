// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "Failure.h"

#include <QLocale>

#include <cmath>

namespace tessaline {
namespace {

// Organisation and application name the native store; the group prefixes every key.
const QString kOrganisation = QStringLiteral("Quillmere");
const QString kApplication = QStringLiteral("Tessaline");
const QString kGroup = QStringLiteral("Tessaline");

QString groupKey(const QString& key) {
    // Example: "Snapshot" becomes "Tessaline/Snapshot".
    return kGroup + QLatin1Char('/') + key;
}

} // namespace

// An empty name opens the platform's per-user store. Any other name is opened as an INI file at
// that path.
SettingsStore::SettingsStore(const QString& fileName)
    : m_settings(fileName.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   kOrganisation, kApplication)
                     : std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::ReadSetting(const QString& key, const QString& defaultValue) const {
    const QVariant value = m_settings->value(groupKey(key));
    // QSettings returns an invalid QVariant only for an absent key, so a stored empty text is
    // still returned as empty.
    if (!value.isValid())
        return defaultValue;
    // A value that an editor wrote as a list ("a, b") comes back as one; the store only holds texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SettingsStore::WriteSetting(const QString& key, const QString& value) {
    m_settings->setValue(groupKey(key), value);
    // sync() writes at once instead of leaving it to QSettings' own timing.
    m_settings->sync();
}

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}

QString BooleanSettingText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ReadBooleanSetting(const QString& text) {
    // Trimming lets " true " read as true.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // The C locale fixes "." as the decimal point whatever the user's locale, so "0.0" is false
    // and "-2" is true. Empty text fails to parse.
    const double number = QLocale::c().toDouble(trimmed, &isNumber);
    // A text that parses to infinity or NaN throws instead of counting as true.
    if (!isNumber || !std::isfinite(number))
        throw Failure(QStringLiteral("Type mismatch"));
    return number != 0;
}

} // namespace tessaline
