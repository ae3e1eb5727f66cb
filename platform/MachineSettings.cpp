/*
 * Reads named string values from one key under HKEY_LOCAL_MACHINE and turns an unusable value into
 * an exception whose text says how to repair it. The four getters and CheckMachineSettings all go
 * through MachineSetting, so one rule decides what counts as missing. Nothing is cached here: each
 * call opens the key again.
 */
#include "MachineSettings.h"

#include "Registry.h"

namespace korv {
namespace {

QString Key()
{
    return QString::fromUtf16(MachineSettingsKey);
}

} // namespace

QString MachineSetting(QStringView name)
{
    const QString valueName = name.toString();
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(Key())) {
        const TRegDataType type = reg.GetDataType(valueName);
        if (type == rdString || type == rdExpandString) {
            const QString value = reg.ReadString(valueName);
            if (!value.isEmpty())
                return value;
        }
    }
    // A key that cannot be opened, a value of another type and an empty string all end up here, so
    // callers never receive an empty setting.
    throw EMachineSettingMissing(
        QStringLiteral("The machine-wide setting \"%1\" is missing from HKEY_LOCAL_MACHINE\\%2 (file \"%3\"). "
                       "Run the set-up (korv-setup, as root) to create it.")
            .arg(valueName, Key(), RegistryHive::HiveFileName(HKEY_LOCAL_MACHINE)));
}

QString GetCipherKey()
{
    return MachineSetting(CipherKeySetting);
}

QString GetEnvelopePassword()
{
    return MachineSetting(EnvelopePasswordSetting);
}

QString GetApplicationId()
{
    return MachineSetting(ApplicationIdSetting);
}

QString GetContentHost()
{
    return MachineSetting(ContentHostSetting);
}

QString CheckMachineSettings()
{
    // The order of this list decides which setting is named when several are missing.
    for (const char16_t *name : {CipherKeySetting, EnvelopePasswordSetting, ApplicationIdSetting, ContentHostSetting}) {
        try {
            MachineSetting(name);
        } catch (const EMachineSettingMissing &e) {
            return e.Message();
        }
    }
    return QString();
}

void RequireMachineSettings()
{
    const QString message = CheckMachineSettings();
    if (!message.isEmpty())
        throw EMachineSettingMissing(message);
}

} // namespace korv
