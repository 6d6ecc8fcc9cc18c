#include "platform/registryvalues.h"

#include <QSettings>
#include <memory>

namespace {
const QString kRun = QStringLiteral("Run");

std::unique_ptr<QSettings> openKey()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Brelko Softphone\\RedavUV"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Brelko Softphone"), QStringLiteral("RedavUV"));
#endif
}
} // namespace

void RegistryValues::setRun(const QString &value)
{
    auto key = openKey();
    key->setValue(kRun, value);
    key->sync();
}

QString RegistryValues::run()
{
    return openKey()->value(kRun).toString();
}
