/*
 * Handles the silence dialogs' field text and stored values. Every field text goes through
 * parseDialogNumber, and each spin or accepted value is written into the rules and shown again
 * through formatDialogNumber. readStoredNumber and writeStoredNumber keep those numbers as text
 * under the editor's settings key, and they report store failures with the two message codes
 * below.
 */
#include "editor/dialogs/SilenceDialogRules.h"

#include "common/EditorPreferences.h"
#include "common/Log.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cmath>

namespace {

// Message codes passed to ShowErrorMessage for a failed read and a failed write.
constexpr int kCannotOpenRegistry = 183;
constexpr int kCannotOpenKey = 185;

QString settingsKey()
{
    return QString::fromLatin1(kEditorSettingsKey);
}

} // namespace

std::optional<double> parseDialogNumber(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are allowed; infinities and NaN count as no number.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatDialogNumber(double value)
{
    // Up to 15 significant digits: 4294967295 has 10, so it is shown whole, not in exponent form.
    return QString::number(value, 'g', 15);
}

std::optional<QString> InsertSilenceRules::spinUp(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    // A step that reaches kMaximum is refused: a field of 4294967294 gives none.
    if (!value || *value + 1 >= kMaximum)
        return std::nullopt;
    m_time = *value + 1;
    return text();
}

std::optional<QString> InsertSilenceRules::spinDown(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    // "1" would give 0, which is at or below kMinimum, so it is refused; "1.5" gives 0.5.
    if (!value || *value - 1 <= kMinimum)
        return std::nullopt;
    m_time = *value - 1;
    return text();
}

bool InsertSilenceRules::accept(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    // Both ends are allowed: 0.001 and 4294967295 are accepted.
    if (!value || *value < kMinimum || *value > kMaximum)
        return false;
    m_time = *value;
    return true;
}

std::optional<QString> TrimSilenceRules::spinUp(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    // A field of 99 or more gives none; 98 steps up to 99.
    if (!value || *value >= 99)
        return std::nullopt;
    m_threshold = *value + 1;
    return text();
}

std::optional<QString> TrimSilenceRules::spinDown(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    // Refused at 0 or below.
    if (!value || *value <= 0)
        return std::nullopt;
    m_threshold = *value - 1;
    return text();
}

std::optional<QString> TrimSilenceRules::accept(const QString& field)
{
    const std::optional<double> value = parseDialogNumber(field);
    if (!value) {
        m_threshold = 0;
        return QStringLiteral("0.0");
    }
    // A level below nothing or above full scale means nothing to the trim.
    m_threshold = std::clamp(*value, 0.0, 100.0);
    if (m_threshold != *value)
        return text();
    return std::nullopt;
}

double readStoredNumber(platform::SettingsStore& store, const platform::Messages& messages, const char* name,
                        double fallback)
{
    const auto read = store.readString(settingsKey(), QString::fromLatin1(name));
    switch (read.status) {
    case platform::SettingsReadStatus::Ok:
        if (const std::optional<double> value = parseDialogNumber(read.value))
            return *value;
        // A stored text that is not a number is logged, not shown to the user.
        qCWarning(lcCommon) << "the stored" << name << "is no number:" << read.value;
        return fallback;
    case platform::SettingsReadStatus::NoKey:
    case platform::SettingsReadStatus::NoValue:
        return fallback;
    case platform::SettingsReadStatus::WrongType:
        qCWarning(lcCommon) << "the stored" << name << "is not text";
        return fallback;
    // Only a failed store falls through to the error message; every other status returns above.
    case platform::SettingsReadStatus::Failed:
        break;
    }
    messages.ShowErrorMessage(kCannotOpenRegistry);
    return fallback;
}

void writeStoredNumber(platform::SettingsStore& store, const platform::Messages& messages, const char* name,
                       double value)
{
    // The number is stored as the same text the dialogs show, so readStoredNumber parses it back.
    if (!store.writeString(settingsKey(), QString::fromLatin1(name), formatDialogNumber(value)))
        messages.ShowErrorMessage(kCannotOpenKey);
}
