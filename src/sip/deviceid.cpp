#include "sip/deviceid.h"

#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QSysInfo>

namespace DeviceId {

QString machineId()
{
    // QSysInfo reads /etc/machine-id (or the D-Bus copy) on Linux and MachineGuid on Windows.
    QString source = QSysInfo::machineHostName() + QString::fromLatin1(QSysInfo::machineUniqueId().trimmed());
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QString mac = iface.hardwareAddress();
        if (!mac.isEmpty())
            source += mac;
    }
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace DeviceId
