// The directory's owner over loads as the account-server client hands them over: a large directory
// prepared on a pool thread gives the same rows as one prepared in place; a refresh keeps the held
// entries until the new ones are swapped in; a failed refresh keeps them; a sign-out while a
// preparation runs drops its result.
#include "api/settingdata.h"
#include "session/directory.h"
#include "views/common/addressbook.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {
// n entries of a made-up company: readings that sort differently from their order, staff and
// contacts, numbers 1000 + i.
DirectoryEntryList company(int n, const QString &prefix = QStringLiteral("山"))
{
    static const QStringList readings{QStringLiteral("ヤマダ"), QStringLiteral("アオキ"), QStringLiteral("サトウ"),
                                      QStringLiteral("タナカ"), QStringLiteral("Smith"), QStringLiteral("カトウ")};
    DirectoryEntryList entries;
    for (int i = 0; i < n; ++i) {
        DirectoryEntry entry;
        entry.id = i + 1;
        entry.familyName = prefix + QString::number(i % 97);
        entry.familyNameKana = readings.at(i % readings.size());
        entry.givenName = QString::number(i);
        entry.givenNameKana = readings.at((i / 7) % readings.size());
        entry.phoneNumbers = {QString::number(1000 + i)};
        entry.sublabel = QStringLiteral("部署%1").arg(i % 13);
        entry.category = i % 5 < 2 ? QStringLiteral("staffs") : QStringLiteral("contacts");
        entries.append(entry);
    }
    return entries;
}

QStringList names(const QList<AddressRowPtr> &rows)
{
    QStringList result;
    for (const AddressRowPtr &row : rows)
        result.append(row->plainName);
    return result;
}
} // namespace

class TestDirectory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingData> m_settings;
    std::unique_ptr<Directory> m_directory;

    // A load's end as the client reports it.
    void hand(const DirectoryEntryList &entries, SettingData::LoadState outcome)
    {
        Q_EMIT m_settings->signal_get_address_result(entries, outcome);
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<SettingData>(m_dir.filePath(QStringLiteral("sftpdata")));
        m_directory = std::make_unique<Directory>(m_settings.get());
    }
    void cleanup()
    {
        m_directory.reset();
        m_settings.reset();
    }

    // Small directories are ready at once; large ones when their preparation comes back, with the same
    // rows in the same order as prepared in place.
    void preparedOffTheGuiThread_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("in place") << Directory::kPrepareInPlaceUpTo << true;
        QTest::newRow("on a pool thread") << 5000 << false;
    }
    void preparedOffTheGuiThread()
    {
        QFETCH(int, size);
        QFETCH(bool, atOnce);
        QSignalSpy changed(m_directory.get(), &Directory::changed);
        const DirectoryEntryList entries = company(size);
        hand(entries, SettingData::Loaded);
        QCOMPARE(changed.count(), atOnce ? 1 : 0);
        if (!atOnce) {
            QVERIFY(m_directory->entries().isEmpty());
            QVERIFY(changed.wait(20000));
        }
        QCOMPARE(m_directory->state(), Directory::State::Loaded);
        AddressBook inPlace(true);
        inPlace.load(entries);
        for (const QString &search : {QString(), QStringLiteral("ヤマ"), QStringLiteral("1")}) {
            QCOMPARE(names(m_directory->rows(QString(), search)), names(inPlace.rows(QString(), search)));
        }
        QCOMPARE(m_directory->rows(QString(), QString()).size(), size);
        QVERIFY(m_directory->entryWithNumber(QStringLiteral("1003")));
        QCOMPARE(m_directory->entryWithNumber(QStringLiteral("1003"))->id, 4);
    }

    // A refresh: the held directory stays until the new one is ready, then one change swaps it in. A
    // refresh that fails keeps it whole (not the pages that arrived) and reports the failure.
    void refreshSwapsInOrKeeps()
    {
        QSignalSpy changed(m_directory.get(), &Directory::changed);
        hand(company(3000), SettingData::Loaded);
        QVERIFY(changed.wait(20000));
        QSignalSpy states(m_directory.get(), &Directory::loadStateChanged);
        changed.clear();

        hand(company(4000, QStringLiteral("川")), SettingData::Loaded);
        QCOMPARE(m_directory->entries().size(), 3000); // still the held one
        QCOMPARE(m_directory->rows(QString(), QString()).size(), 3000);
        QVERIFY(changed.wait(20000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_directory->entries().size(), 4000);
        QVERIFY(m_directory->entries().first().familyName.startsWith(QStringLiteral("川")));
        QCOMPARE(states.count(), 0); // Loaded throughout

        hand(company(40, QStringLiteral("谷")), SettingData::LoadFailed);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(m_directory->state(), Directory::State::LoadFailed);
        QCOMPARE(m_directory->entries().size(), 4000);
        QVERIFY(m_directory->entries().first().familyName.startsWith(QStringLiteral("川")));
        QVERIFY(m_directory->entryWithNumber(QStringLiteral("4999")));
        QVERIFY(m_directory->rows(QString(), QString()).isEmpty()); // the lists show the failure
    }

    // Signed out while a large directory is prepared: the entries are gone at once and the preparation's
    // result never lands.
    void clearDropsAPreparation()
    {
        QSignalSpy changed(m_directory.get(), &Directory::changed);
        hand(company(20000), SettingData::Loaded);
        m_directory->clear();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_directory->state(), Directory::State::NotLoaded);
        // The preparation has ended and anything it sent has been delivered: nothing more came.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_directory->entries().isEmpty());
        QCOMPARE(m_directory->state(), Directory::State::NotLoaded);
    }
};

QTEST_GUILESS_MAIN(TestDirectory)
#include "tst_directory.moc"
