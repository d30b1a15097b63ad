/*
 * Keeps preferences in an INI file through QSettings. open() must come first: until then reads
 * find nothing and writes return false. Setters compare with the stored value through the matching
 * getter, and write and sync when it differs.
 */
#include "settings_preference_store.h"

SettingsPreferenceStore::SettingsPreferenceStore(QString filePath) : _filePath(std::move(filePath)) {}

bool SettingsPreferenceStore::open() {
    if (_filePath.isEmpty())
        _settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Orvanta", "Orvanta");
    else
        _settings = std::make_unique<QSettings>(_filePath, QSettings::IniFormat);
    return _settings->status() == QSettings::NoError;
}

std::optional<QString> SettingsPreferenceStore::string(const QString& key) const {
    // A missing key gives no value, which keeps it apart from a stored empty string.
    if (!_settings || !_settings->contains(key)) return std::nullopt;
    return _settings->value(key).toString();
}

std::optional<qint64> SettingsPreferenceStore::integer(const QString& key) const {
    if (!_settings || !_settings->contains(key)) return std::nullopt;
    bool ok = false;
    const qint64 v = _settings->value(key).toLongLong(&ok);
    // Text that is not a whole number, such as "abc", counts as no value rather than 0.
    if (!ok) return std::nullopt;
    return v;
}

// A value that is stored already is not written again (each write syncs the file).
bool SettingsPreferenceStore::setString(const QString& key, const QString& value) {
    if (!_settings) return false;
    // A missing key never equals the value, so even an empty string is written the first time.
    if (string(key) == value) return _settings->status() == QSettings::NoError;
    _settings->setValue(key, value);
    // Written out now, so that the status returned below covers this write.
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}

bool SettingsPreferenceStore::setInteger(const QString& key, qint64 value) {
    if (!_settings) return false;
    // A stored text "12" reads as 12 and is left alone when 12 is set; unreadable text is
    // replaced.
    if (integer(key) == value) return _settings->status() == QSettings::NoError;
    _settings->setValue(key, value);
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}
