// The audio page with fake devices: a private PulseAudio whose null sinks and source the SIP core and
// Qt Multimedia both see. Driven through the document: which rows the three boxes show for the stored
// preferences, the gain shown, choosing a device (both keys stored, the devices applied to the engine,
// the popup window told), the gain slider, a device that goes away, and screenshots.
#include "modalanswerer.h"
#include "privatepulseaudio.h"
#include "quickitems.h"
#include "screenshots.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "enginefixture.h"
#include "platform/themesource.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/common/stringlistmodel.h"
#include "views/main/audiosettingview.h"
#include "waituntil.h"

#include <QDir>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// The label of row 0 in each device list, which stands for following the system default; choosing
// it stores an empty preference key.
const QString kSystem = QStringLiteral("システム設定を使用する");
// The descriptions given to the fake sinks and source in initTestCase; the engine and Qt
// Multimedia both list devices by these, so the boxes and the stored keys hold them too.
const QString kSpeakers = QStringLiteral("Speakers");
const QString kHeadset = QStringLiteral("USB_Headset");
const QString kMic = QStringLiteral("Desk_Mic");
} // namespace

class TstAudioSettings : public QObject {
    Q_OBJECT

    PrivatePulseAudio m_pulse;
    // Holds the program working directory and the data directory, so settings, the engine config
    // and the log never touch the user's own files.
    QTemporaryDir m_dir;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<AudioSettingView> m_view;

    // Shows the page (or runs `trigger`) and waits until the engine's device lists are on it.
    void appear(const std::function<void()> &trigger = {})
    {
        // The spy is created before the trigger runs, so the emission the trigger causes is
        // recorded.
        QSignalSpy shown(m_view.get(), &AudioSettingView::devicesShown);
        if (trigger)
            trigger();
        else
            m_view->viewWillAppear();
        // A timeout here only returns from this helper; the caller keeps running, but the test is
        // already marked failed.
        QVERIFY(shown.wait(10000));
    }

    // Merges into what is stored: keys not named keep their earlier values, so each test sets
    // every key its checks depend on.
    void setDevices(const SettingsMap &values)
    {
        SettingsMap devices = m_window->settingData()->getDevices();
        for (auto it = values.begin(); it != values.end(); ++it)
            devices[it.key()] = it.value();
        m_window->settingData()->save_devices(devices);
    }
    QString device(const QString &key) const { return m_window->settingData()->getDevices().value(key); }
    // Reads the ComboBox's currentText, which is what the user sees, as opposed to the index
    // properties on the QML root.
    QString boxText(const QString &box) const { return QuickItems::find(m_view.get(), box)->property("currentText").toString(); }
    // An undefined root property gives an invalid QVariant, which toInt turns into 0.
    int root(const char *name) const { return m_view->rootObject()->property(name).toInt(); }
    StringListModel *model(const QString &name) const
    {
        // Returns null if the context property is missing or is not a StringListModel.
        return qobject_cast<StringListModel *>(m_view->documentContext()->contextProperty(name).value<QObject *>());
    }
    // Linear search by display name; the first match wins, and -1 means the name is not listed.
    // The tests use it both for expected indices and to prove a device has left a list.
    int rowOf(const QString &modelName, const QString &name) const
    {
        StringListModel *rows = model(modelName);
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->nameAt(i) == name)
                return i;
        }
        return -1;
    }
    // What a user's pick in the box's pop-up does: the box's activated signal with that row.
    void pick(const QString &box, int row)
    {
        QQuickItem *item = QuickItems::find(m_view.get(), box);
        QVERIFY(item);
        // Invoking a QML signal as a method emits it, so the box's onActivated handler runs as it
        // would after a real pick, without opening the popup.
        QVERIFY(QMetaObject::invokeMethod(item, "activated", Q_ARG(int, row)));
    }
    // Reads the whole log on every call. Callers note its length before an action and search only
    // the text after that offset, so entries from earlier tests cannot satisfy a check. Returns an
    // empty string if the file cannot be opened.
    QString logText() const
    {
        QFile file(AppPaths::logDir() + QStringLiteral("/logger"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    // The sound server and its devices come first. The test waits until Qt Multimedia reports
    // Speakers as the default output, so Qt is known to follow the private server before any
    // program object is built.
    void initTestCase()
    {
        // On failure, the server's error text is printed with the message.
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.error()));
        QVERIFY2(m_pulse.addSink(QStringLiteral("speaker"), kSpeakers), qPrintable(m_pulse.error()));
        QVERIFY2(m_pulse.addSink(QStringLiteral("headset"), kHeadset), qPrintable(m_pulse.error()));
        QVERIFY2(m_pulse.addSource(QStringLiteral("mic"), kMic), qPrintable(m_pulse.error()));
        QVERIFY(m_pulse.setDefaultSink(QStringLiteral("speaker")));
        QVERIFY(m_pulse.setDefaultSource(QStringLiteral("mic")));
        QTRY_COMPARE_WITH_TIMEOUT(QMediaDevices::defaultAudioOutput().description(), kSpeakers, 5000);

        // The working directory and data directory both sit inside the temporary directory, but
        // apart from each other.
        QVERIFY(QDir().mkpath(m_dir.filePath("program")));
        QVERIFY(QDir::setCurrent(m_dir.filePath("program")));
        AppPaths::initWithDataDir(m_dir.filePath("data"));
        QVERIFY(QDir().mkpath(AppPaths::logDir()));
        // The engine config is written before the logger, window or view exist.
        QFile rc(AppPaths::dataFile(QStringLiteral("linphonerc")));
        QVERIFY(rc.open(QIODevice::WriteOnly));
        rc.write(EngineFixture::loopbackLinphonerc());
        rc.close();
        m_logger = std::make_unique<Logger>(AppPaths::logDir());
        Logger::setDefault(m_logger.get());
        ThemeSource::setOverride(false);
        m_window = std::make_unique<MainWindow>(m_logger.get());
        // The page is built on the window's screen context, so it shares the window's setting data
        // and engine.
        m_view = std::make_unique<AudioSettingView>(m_window->screenContext());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        // The engine lists the fake devices by their descriptions.
        const QMap<QString, QStringList> lists = g_SipPhone->getAudioDevices().result();
        // On failure, the message prints the actual playback list so a missing device can be seen.
        QVERIFY2(lists.value("playback").contains(kSpeakers) && lists.value("playback").contains(kHeadset),
                 qPrintable(lists.value("playback").join(", ")));
        QVERIFY2(lists.value("capture").contains(kMic), qPrintable(lists.value("capture").join(", ")));
    }

    void cleanupTestCase()
    {
        // The view is destroyed before the window it was built from. The default logger is cleared
        // before m_logger is destroyed with the test object.
        m_view.reset();
        m_window.reset();
        Logger::setDefault(nullptr);
        ThemeSource::setOverride(std::nullopt);
    }

    // The rows show the gain rules: both an empty gain and "0" display 5, while "7" and "3"
    // display as stored. An empty preference shows the system row. A vanished preference shows the
    // actual default device's row (Speakers), not the system label.
    void boxesShowThePreferences_data()
    {
        QTest::addColumn<QString>("preferPlayback");
        QTest::addColumn<QString>("preferRingback");
        QTest::addColumn<QString>("gain");
        QTest::addColumn<QString>("playbackShown");
        QTest::addColumn<QString>("ringbackShown");
        QTest::addColumn<int>("gainShown");
        QTest::newRow("headset, ring tone follows the system") << kHeadset << "" << "0" << kHeadset << kSystem << 5;
        QTest::newRow("no gain stored") << "" << kHeadset << "" << kSystem << kHeadset << 5;
        QTest::newRow("gain 7") << kHeadset << kSpeakers << "7" << kHeadset << kSpeakers << 7;
        // A preferred device that is gone shows the system default; the keys stay as stored.
        QTest::newRow("vanished headset") << "Gone_Headset" << "" << "3" << kSpeakers << kSystem << 3;
    }
    void boxesShowThePreferences()
    {
        QFETCH(QString, preferPlayback);
        QFETCH(QString, preferRingback);
        QFETCH(QString, gain);
        QFETCH(QString, playbackShown);
        QFETCH(QString, ringbackShown);
        QFETCH(int, gainShown);
        // preferCapture is cleared in every row, so the capture box always shows the system label.
        setDevices({{SettingKeys::preferPlayback, preferPlayback},
                    {SettingKeys::preferRingback, preferRingback},
                    {SettingKeys::preferCapture, QString()},
                    {SettingKeys::captureGain, gain}});
        appear();
        QCOMPARE(model("myPlayback")->nameAt(0), kSystem);
        QCOMPARE(root("curPlaybackIdx"), rowOf("myPlayback", playbackShown));
        QCOMPARE(root("curRingbackIdx"), rowOf("myRingback", ringbackShown));
        QCOMPARE(boxText("playbackBox"), playbackShown);
        QCOMPARE(boxText("ringbackBox"), ringbackShown);
        QCOMPARE(boxText("captureBox"), kSystem);
        QCOMPARE(root("micGain"), gainShown);
        QCOMPARE(QuickItems::find(m_view.get(), "gainSlider")->property("value").toInt(), gainShown);
        QCOMPARE(QuickItems::find(m_view.get(), "gainValue")->property("text").toString(), QString::number(gainShown));
        // Showing the page must not rewrite the stored preference, even when the preferred device
        // is gone.
        QCOMPARE(device(SettingKeys::preferPlayback), preferPlayback);
        // The page's system rows must point at the rows of the default sink and source that
        // initTestCase set.
        QCOMPARE(m_view->systemPlaybackRow(), rowOf("myPlayback", kSpeakers));
        QCOMPARE(m_view->systemCaptureRow(), rowOf("myCapture", kMic));
    }

    // Choosing the system row stores an empty preference, but the device key gets the real
    // default's description: Speakers for playback, Desk_Mic for capture.
    void choosingStoresBothKeysAndApplies_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("preferKey");
        QTest::addColumn<QString>("deviceKey");
        QTest::addColumn<QString>("stored");
        QTest::newRow("speaker: headset") << "playbackBox" << "myPlayback" << kHeadset << SettingKeys::preferPlayback
                                          << SettingKeys::playback << kHeadset;
        QTest::newRow("speaker: system") << "playbackBox" << "myPlayback" << kSystem << SettingKeys::preferPlayback
                                         << SettingKeys::playback << kSpeakers;
        QTest::newRow("ring tone: headset") << "ringbackBox" << "myRingback" << kHeadset << SettingKeys::preferRingback
                                            << SettingKeys::ringback << kHeadset;
        QTest::newRow("microphone: system") << "captureBox" << "myCapture" << kSystem << SettingKeys::preferCapture
                                            << SettingKeys::capture << kMic;
    }
    void choosingStoresBothKeysAndApplies()
    {
        QFETCH(QString, box);
        QFETCH(QString, modelName);
        QFETCH(QString, choice);
        QFETCH(QString, preferKey);
        QFETCH(QString, deviceKey);
        QFETCH(QString, stored);
        // Everything starts at Speakers or Desk_Mic, so each pick differs from what is stored. For
        // example, "speaker: system" takes preferPlayback from Speakers to empty while playback
        // stays Speakers.
        setDevices({{SettingKeys::preferPlayback, kSpeakers}, {SettingKeys::playback, kSpeakers},
                    {SettingKeys::preferRingback, kSpeakers}, {SettingKeys::ringback, kSpeakers},
                    {SettingKeys::preferCapture, kMic}, {SettingKeys::capture, kMic}});
        appear();
        // The spy is created after appear(), so only the pick's emission is counted; exactly one
        // is expected.
        QSignalSpy told(m_window.get(), &MainWindow::signal_update_audio_device);
        const int logBefore = int(logText().size());
        const int row = rowOf(modelName, choice);
        // The choice must be in the box's list, or the pick would send a meaningless row.
        QVERIFY(row >= 0);
        pick(box, row);
        QCOMPARE(device(preferKey), choice == kSystem ? QString() : choice);
        QCOMPARE(device(deviceKey), stored);
        QCOMPARE(boxText(box), choice);
        QCOMPARE(told.count(), 1);
        // Re-applied to the engine with the new choice.
        const QString field = deviceKey == SettingKeys::capture ? QStringLiteral("cur_capture_name:")
                            : deviceKey == SettingKeys::ringback ? QStringLiteral("cur_ringer_name:")
                                                                 : QStringLiteral("cur_playback_name:");
        // Applied on the engine thread, which the page does not wait for.
        QVERIFY2(waitUntil([&] {
                     // Only log text written after the pick counts. For "ring tone: headset" it
                     // must contain both the init_sound_devices line and
                     // "cur_ringer_name:USB_Headset".
                     const QString applied = logText().mid(logBefore);
                     return applied.contains(QStringLiteral("[SipPhone] init_sound_devices")) && applied.contains(field + stored);
                 }, 10000),
                 qPrintable(logText().mid(logBefore)));
    }

    // Relies on the page still being shown from the earlier tests, since QtTest runs slots in
    // declaration order.
    void gainSliderStoresAndApplies()
    {
        QQuickItem *slider = QuickItems::find(m_view.get(), "gainSlider");
        QVERIFY(slider);
        const int logBefore = int(logText().size());
        // Setting the value alone does not store anything; the moved signal is what the page
        // reacts to, as at the end of a drag.
        slider->setProperty("value", 8);
        QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
        // The gain is stored as text, so 8 becomes "8".
        QCOMPARE(device(SettingKeys::captureGain), QStringLiteral("8"));
        QCOMPARE(root("micGain"), 8);
        QVERIFY(waitUntil([&] { return logText().mid(logBefore).contains(QStringLiteral("[SipPhone] init_sound_devices")); },
                          10000));
    }

    void unpluggedDeviceLeavesTheList()
    {
        // The headset is both preferred and current, so losing it must move the box while the
        // preference survives.
        setDevices({{SettingKeys::preferPlayback, kHeadset}, {SettingKeys::playback, kHeadset}});
        appear();
        QCOMPARE(boxText("playbackBox"), kHeadset);
        // Unplugged and plugged in again at the sound server. Qt Multimedia's device list follows the
        // server, but its change signal does not come in this headless setup (measured: none within
        // 3 s with Qt 6.4's gstreamer backend). So the signal is given on the main window's own
        // QMediaDevices, the object whose signal the window follows: from there on the real path
        // runs (the window has the engine reload its sound cards and the page shows the new lists).
        const auto outputsChanged = [this] {
            // findChild searches the window's descendants recursively and takes the first
            // QMediaDevices it finds.
            auto *devices = m_window->findChild<QMediaDevices *>();
            QVERIFY(devices);
            Q_EMIT devices->audioOutputsChanged();
        };
        const auto qtLists = [](const QString &description) {
            const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
            return std::any_of(outputs.begin(), outputs.end(),
                               [&](const QAudioDevice &d) { return d.description() == description; });
        };
        // The test waits until Qt's own list lacks the headset before emitting, so the reload
        // reads the changed list.
        QVERIFY(m_pulse.remove(QStringLiteral("headset")));
        QTRY_VERIFY_WITH_TIMEOUT(!qtLists(kHeadset), 5000);
        appear(outputsChanged);
        // The headset has left the list, the box falls back to the real default, and the stored
        // preference still names the headset.
        QCOMPARE(rowOf("myPlayback", kHeadset), -1);
        QCOMPARE(boxText("playbackBox"), kSpeakers);
        QCOMPARE(device(SettingKeys::preferPlayback), kHeadset);
        // After replugging, the kept preference selects the headset again without any pick.
        QVERIFY(m_pulse.addSink(QStringLiteral("headset"), kHeadset));
        QTRY_VERIFY_WITH_TIMEOUT(qtLists(kHeadset), 5000);
        appear(outputsChanged);
        QCOMPARE(boxText("playbackBox"), kHeadset);
    }

    void screenshots_data()
    {
        // Adds the rows with the bool "dark" column fetched below.
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        // Fixed settings so each picture shows the same rows and gain.
        setDevices({{SettingKeys::preferPlayback, kHeadset}, {SettingKeys::preferRingback, QString()},
                    {SettingKeys::captureGain, QStringLiteral("6")}});
        appear();
        Screenshots::setTheme(m_window.get(), dark, 50);
        // The pixel check confirms the scheme's background is painted before the picture is saved.
        QCOMPARE(m_view->grab().toImage().pixelColor(5, 100), QColor(dark ? "#283046" : "#fbfbfb"));
        QVERIFY(Screenshots::save(m_view.get(), QStringLiteral("audio_") + Screenshots::schemeName(dark)));
        // Switches back to the light scheme so the next row starts from the same state.
        Screenshots::setTheme(m_window.get(), false);
    }
};

QTEST_MAIN(TstAudioSettings)
#include "tst_audiosettings.moc"
