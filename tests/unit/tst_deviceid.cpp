/*
 * Checks that DeviceId::machineId returns 32 lowercase hex digits and returns the same value on
 * repeated calls.
 */
#include "sip/deviceid.h"

#include <QRegularExpression>
#include <QTest>

class TestDeviceId : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void machineId()
    {
        const QString id = DeviceId::machineId();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(DeviceId::machineId(), id);
    }
};

QTEST_MAIN(TestDeviceId)
#include "tst_deviceid.moc"
