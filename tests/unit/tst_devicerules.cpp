/*
 * Checks DeviceRules, the rules for choosing audio devices, on fixed device lists and settings
 * maps. Device names are cleaned and sorted into playback and capture lists, and stored choices
 * are resolved against the devices present. First-start defaults are matched from the system's
 * default descriptions. Later system changes either move a choice or leave it alone, depending on
 * the stored preference. Settings use the keys playback, ringback and capture, and prefer_ringback
 * marks a ring device that was chosen explicitly.
 */
#include "sip/devicerules.h"

#include <QTest>

using DeviceRules::Device;
using Settings = QMap<QString, QString>;

class TestDeviceRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAndLists()
    {
        // The trailing identifier starting at --{ is dropped, and a name without one, here a
        // Japanese name, is left unchanged.
        QCOMPARE(DeviceRules::deviceName("Headset (USB)--{0.0.1.00000000}.{abc}"), QStringLiteral("Headset (USB)"));
        QCOMPARE(DeviceRules::deviceName("スピーカー"), QStringLiteral("スピーカー"));
        // Each device row is a name, a playback flag and a capture flag. The Default pseudo
        // devices must be left out of both lists.
        const QList<Device> devices{{"Default Playback", true, false}, {"Default Capture", false, true},
                                    {"Speakers", true, false}, {"Headset", true, true}, {"Mic", false, true}};
        const auto lists = DeviceRules::deviceLists(devices);
        QCOMPARE(lists.value("playback"), QStringList({"Speakers", "Headset"}));
        QCOMPARE(lists.value("capture"), QStringList({"Headset", "Mic"}));
    }

    void coreChoice_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QStringList>("expected"); // playback, ringer, capture
        // With nothing stored, each role gets the first capable real device: Speakers for playback
        // and the ringer, and Headset as the first capture device.
        QTest::newRow("nothing stored: first capable devices") << Settings{} << QStringList{"Speakers", "Speakers", "Headset"};
        // The ringer's choice is read from the ringback key.
        QTest::newRow("stored names found")
            << Settings{{"playback", "Headset"}, {"ringback", "Speakers"}, {"capture", "Mic"}}
            << QStringList{"Headset", "Speakers", "Mic"};
        QTest::newRow("stored names gone: first capable")
            << Settings{{"playback", "Gone"}, {"ringback", "Gone"}, {"capture", "Gone"}}
            << QStringList{"Speakers", "Speakers", "Headset"};
        // A stored Default Playback is treated like a missing name and replaced.
        QTest::newRow("pseudo device never chosen")
            << Settings{{"playback", "Default Playback"}} << QStringList{"Speakers", "Speakers", "Headset"};
    }

    void coreChoice()
    {
        QFETCH(Settings, settings);
        QFETCH(QStringList, expected);
        const QList<Device> devices{{"Default Playback", true, false}, {"Speakers", true, false},
                                    {"Headset", true, true}, {"Mic", false, true}};
        const auto choice = DeviceRules::chooseCoreDevices(devices, settings);
        QCOMPARE(QStringList({choice.playback, choice.ringer, choice.capture}), expected);
    }

    void firstStartDefaults_data()
    {
        QTest::addColumn<QString>("defaultOutput");
        QTest::addColumn<QString>("defaultInput");
        QTest::addColumn<Settings>("expected");
        // Each description is matched as a case-sensitive prefix of a device name. An output match
        // sets playback and ringback, and an input match sets capture.
        QTest::newRow("both found") << "Headset " << "Microphone " << Settings{{"playback", "Headset (USB)"}, {"ringback", "Headset (USB)"}, {"capture", "Microphone (Realtek)"}};
        QTest::newRow("no descriptions") << "" << "" << Settings{};
        // headset, in lower case, does not match Headset (USB).
        QTest::newRow("case-sensitive prefix") << "headset" << "" << Settings{};
        // Webcam matches no input, so capture is left unset rather than guessed.
        QTest::newRow("only output") << "Speakers" << "Webcam" << Settings{{"playback", "Speakers (Realtek)"}, {"ringback", "Speakers (Realtek)"}};
    }

    void firstStartDefaults()
    {
        QFETCH(QString, defaultOutput);
        QFETCH(QString, defaultInput);
        // QTEST compares the result with the expected column of the current row.
        QTEST(DeviceRules::defaultDeviceChoice({"Speakers (Realtek)", "Headset (USB)"}, {"Microphone (Realtek)", "Headset (USB)"},
                                               defaultOutput, defaultInput),
              "expected");
    }

    void followSystem_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("defaultDescription");
        QTest::addColumn<QString>("expected");
        const QStringList both{"Speakers (Realtek)", "Headset (USB)"};
        const QStringList speakersOnly{"Speakers (Realtek)"};
        // The rows trace this rule: a preference that is present wins. With no preference, a
        // matching system default wins, and otherwise the current device stays. With a preference
        // that is absent, a current device that is still present stays; failing that, the default
        // match is used, and failing that, the current name is kept.
        QTest::newRow("no preference: follows a new system default") << "Speakers (Realtek)" << "" << both << "Headset " << "Headset (USB)";
        QTest::newRow("no preference: already the default") << "Headset (USB)" << "" << both << "Headset " << "Headset (USB)";
        QTest::newRow("no preference: default not listed, stays") << "Speakers (Realtek)" << "" << both << "Monitor " << "Speakers (Realtek)";
        QTest::newRow("chosen headset present and in use") << "Headset (USB)" << "Headset (USB)" << both << "Speakers " << "Headset (USB)";
        QTest::newRow("chosen headset unplugged: default") << "Headset (USB)" << "Headset (USB)" << speakersOnly << "Speakers " << "Speakers (Realtek)";
        QTest::newRow("chosen headset plugged in again: returns") << "Speakers (Realtek)" << "Headset (USB)" << both << "Speakers " << "Headset (USB)";
        QTest::newRow("other device in use still present: stays") << "Speakers (Realtek)" << "Gone" << both << "Headset " << "Speakers (Realtek)";
        QTest::newRow("device in use vanished, preference absent: default") << "Headset (USB)" << "Gone" << speakersOnly << "Speakers " << "Speakers (Realtek)";
        // With nothing to move to, the vanished device's name is kept rather than emptied.
        QTest::newRow("vanished and no default match: keeps name") << "Headset (USB)" << "Gone" << speakersOnly << "Monitor" << "Headset (USB)";
    }

    void followSystem()
    {
        QFETCH(QString, current);
        QFETCH(QString, preference);
        QFETCH(QStringList, available);
        QFETCH(QString, defaultDescription);
        QTEST(DeviceRules::followSystem(current, preference, available, defaultDescription), "expected");
    }

    void outputChangeMovesPlaybackAndRingbackTogether()
    {
        Settings devices{{"playback", "Speakers (Realtek)"}, {"ringback", "Speakers (Realtek)"}, {"capture", "Mic"}};
        // Returns true only when it changed something: playback and ringback move together to the
        // default match, while capture stays.
        QVERIFY(DeviceRules::applyOutputChange(devices, {"Speakers (Realtek)", "Headset (USB)"}, "Headset "));
        QCOMPARE(devices.value("playback"), QStringLiteral("Headset (USB)"));
        QCOMPARE(devices.value("ringback"), QStringLiteral("Headset (USB)"));
        QCOMPARE(devices.value("capture"), QStringLiteral("Mic"));
        // Both are already on the default, so a second call changes nothing and returns false.
        QVERIFY(!DeviceRules::applyOutputChange(devices, {"Speakers (Realtek)", "Headset (USB)"}, "Headset "));

        // A ring device chosen explicitly stays while the call device follows the system.
        devices["prefer_ringback"] = "Speakers (Realtek)";
        devices["ringback"] = "Speakers (Realtek)";
        // With prefer_ringback set, the ringer stays where it is, and playback is already on
        // Headset, so nothing changes.
        QVERIFY(!DeviceRules::applyOutputChange(devices, {"Speakers (Realtek)", "Headset (USB)"}, "Headset "));
        // An input change moves only capture, here to the only input listed.
        QVERIFY(DeviceRules::applyInputChange(devices, {"Headset (USB)"}, "Headset "));
        QCOMPARE(devices.value("capture"), QStringLiteral("Headset (USB)"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceRules)
#include "tst_devicerules.moc"
