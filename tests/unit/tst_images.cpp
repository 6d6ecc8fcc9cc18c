// The program's images as the resource system serves them: every file listed in
// src/images.qrc loads, has the size recorded in src/images/manifest.tsv (and the
// size its name promises), has a transparent background, and every light image
// has its dark partner. The program icon is a multi-size ICO that Qt reads.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kSourceDir = QStringLiteral(VANTUAI_SOURCE_DIR);
const QString kIcon = QStringLiteral("images/zezadaradezed.ico");

// The one pair whose names do not follow the light/dark naming rule.
const QHash<QString, QString> kPartnerExceptions = {
    {QStringLiteral("images/oncall_dialer_light/call3_icon14070_keyboard_selected.png"),
     QStringLiteral("images/oncall_dialer_dark/call4_icon14070_keyboard_selected_dark.png")},
};

QStringList qrcFiles()
{
    QFile file(kSourceDir + QStringLiteral("/src/images.qrc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file"))
            files << xml.readElementText();
    }
    return xml.hasError() ? QStringList() : files;
}

QHash<QString, QSize> manifest()
{
    QFile file(kSourceDir + QStringLiteral("/src/images/manifest.tsv"));
    QHash<QString, QSize> sizes;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sizes;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || cells.size() != 3)
            continue;
        sizes.insert(cells[0], QSize(cells[1].toInt(), cells[2].toInt()));
    }
    return sizes;
}

// The size a file name promises: "icon24" 24 x 24, "icon14070" 140 x 70,
// "wide204x37" 204 x 37; doubled for "@2x". Invalid when the name says nothing.
QSize sizeFromName(const QString &path)
{
    static const QRegularExpression re(QStringLiteral("(?:icon|dialbutton|wide)(\\d+)(?:x(\\d+))?(?=[_.@-])"));
    const QRegularExpressionMatch m = re.match(path.section(QLatin1Char('/'), -1));
    if (!m.hasMatch())
        return {};
    QSize size;
    if (m.capturedLength(2) > 0)
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    else if (m.capturedLength(1) == 5)  // "14070": three digits wide, two high
        size = QSize(m.captured(1).left(3).toInt(), m.captured(1).right(2).toInt());
    else
        size = QSize(m.captured(1).toInt(), m.captured(1).toInt());
    return path.contains(QLatin1String("@2x")) ? size * 2 : size;
}

// images/x_light/name.png -> images/x_dark/name_dark.png; a name ending in
// "_light" becomes "_dark"; "@2x" stays at the end. Empty for non-light paths.
QString darkPartner(const QString &path)
{
    if (kPartnerExceptions.contains(path))
        return kPartnerExceptions.value(path);
    static const QRegularExpression re(
        QStringLiteral("^(images/[a-z_]+)_light(/(?:.*/)?)([^/]+?)(@2x)?\\.png$"));
    const QRegularExpressionMatch m = re.match(path);
    if (!m.hasMatch())
        return {};
    QString stem = m.captured(3);
    if (stem.endsWith(QLatin1String("_light")))
        stem.chop(6);
    return m.captured(1) + QLatin1String("_dark") + m.captured(2) + stem + QLatin1String("_dark")
        + m.captured(4) + QLatin1String(".png");
}

// Empty when the sets are equal, else the paths found on one side only.
QString difference(const QSet<QString> &a, const QString &aName, const QSet<QString> &b, const QString &bName)
{
    QStringList onlyA = (a - b).values();
    QStringList onlyB = (b - a).values();
    onlyA.sort();
    onlyB.sort();
    QString text;
    if (!onlyA.isEmpty())
        text += QStringLiteral("only in %1: %2. ").arg(aName, onlyA.join(QLatin1String(", ")));
    if (!onlyB.isEmpty())
        text += QStringLiteral("only in %1: %2.").arg(bName, onlyB.join(QLatin1String(", ")));
    return text;
}

}  // namespace

class TestImages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The resources live in the static core library; pull them into this executable.
        Q_INIT_RESOURCE(images);
        QVERIFY2(!qrcFiles().isEmpty(), "src/images.qrc is missing or unreadable");
        QVERIFY2(!manifest().isEmpty(), "src/images/manifest.tsv is missing or unreadable");
    }

    // The resource list, the size list and the files in src/images agree.
    void listsAgree()
    {
        const QStringList listed = qrcFiles();
        const QSet<QString> inQrc(listed.cbegin(), listed.cend());
        QCOMPARE(inQrc.size(), listed.size());  // no file listed twice

        const QHash<QString, QSize> sizes = manifest();
        const QList<QString> inManifestList = sizes.keys();
        const QString manifestVsQrc = difference(QSet<QString>(inManifestList.cbegin(), inManifestList.cend()),
                                                 QStringLiteral("manifest.tsv"), inQrc, QStringLiteral("images.qrc"));
        QVERIFY2(manifestVsQrc.isEmpty(), qPrintable(manifestVsQrc));

        QSet<QString> onDisk;
        QDirIterator it(kSourceDir + QStringLiteral("/src/images"), {QStringLiteral("*.png"), QStringLiteral("*.ico")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            onDisk << QDir(kSourceDir + QStringLiteral("/src")).relativeFilePath(it.next());
        const QString diskVsQrc = difference(onDisk, QStringLiteral("src/images"), inQrc, QStringLiteral("images.qrc"));
        QVERIFY2(diskVsQrc.isEmpty(), qPrintable(diskVsQrc));
        QVERIFY(inQrc.contains(kIcon));
    }

    void image_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        const QHash<QString, QSize> sizes = manifest();
        for (const QString &path : qrcFiles())
            if (path != kIcon)
                QTest::newRow(qPrintable(path)) << path << sizes.value(path);
    }

    // Each image loads from the resources at its size, is drawn on a transparent
    // ground (the screens' colours show around it) and is not empty.
    void image()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(QStringLiteral(":/") + path);
        QVERIFY2(!image.isNull(), "does not load from the resources");
        QCOMPARE(image.size(), size);
        const QSize named = sizeFromName(path);
        if (named.isValid())
            QCOMPARE(image.size(), named);

        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                opaque += qAlpha(argb.pixel(x, y)) > 128 ? 1 : 0;
        QVERIFY2(opaque > 0, "nothing is drawn");
    }

    void retinaCopies()
    {
        const QHash<QString, QSize> sizes = manifest();
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            if (!it.key().contains(QLatin1String("@2x")))
                continue;
            const QString single = QString(it.key()).remove(QStringLiteral("@2x"));
            QVERIFY2(sizes.contains(single), qPrintable(it.key() + QLatin1String(" has no 1x image")));
            QCOMPARE(it.value(), sizes.value(single) * 2);
        }
    }

    // Every light image has a dark partner of the same size, and every dark image
    // is the partner of a light one.
    void darkPartners()
    {
        const QHash<QString, QSize> sizes = manifest();
        QSet<QString> partners;
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            const QString dark = darkPartner(it.key());
            if (dark.isEmpty())
                continue;
            QVERIFY2(sizes.contains(dark), qPrintable(it.key() + QLatin1String(": missing ") + dark));
            QCOMPARE(sizes.value(dark), it.value());
            partners << dark;
        }
        QVERIFY(!partners.isEmpty());
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            if (it.key().contains(QLatin1String("_dark/")))
                QVERIFY2(partners.contains(it.key()), qPrintable(it.key() + QLatin1String(" has no light partner")));
    }

    // The window and tray icon: an ICO with four sizes that Qt's reader and QIcon take.
    void programIcon()
    {
        QImageReader reader(QStringLiteral(":/") + kIcon);
        QCOMPARE(reader.format(), QByteArray("ico"));
        QCOMPARE(reader.imageCount(), 4);
        QSet<int> widths;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.height(), image.width());
            widths << image.width();
        }
        QCOMPARE(widths, (QSet<int>{16, 32, 48, 256}));

        const QIcon icon(QStringLiteral(":") + kIcon);
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    }

    void helpers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("named");
        QTest::addColumn<QString>("partner");
        QTest::newRow("plain") << QStringLiteral("images/dialer_light/number_icon100_dial_default.png")
                               << QSize(100, 100)
                               << QStringLiteral("images/dialer_dark/number_icon100_dial_default_dark.png");
        QTest::newRow("wide key") << QStringLiteral("images/dialer_light/number_dialbutton14070_normal.png")
                                  << QSize(140, 70)
                                  << QStringLiteral("images/dialer_dark/number_dialbutton14070_normal_dark.png");
        QTest::newRow("light suffix") << QStringLiteral("images/login_light/cancel_icon24_light@2x.png")
                                      << QSize(48, 48) << QStringLiteral("images/login_dark/cancel_icon24_dark@2x.png");
        QTest::newRow("subfolder") << QStringLiteral("images/status_light/mode/mode_icon24_time_default.png")
                                   << QSize(24, 24)
                                   << QStringLiteral("images/status_dark/mode/mode_icon24_time_default_dark.png");
        QTest::newRow("logo") << QStringLiteral("images/logo_light/logo_wide204x37.png") << QSize(204, 37)
                              << QStringLiteral("images/logo_dark/logo_wide204x37_dark.png");
        QTest::newRow("no size, no partner") << QStringLiteral("images/brelko/mode_icon8_red_default.png")
                                             << QSize(8, 8) << QString();
        QTest::newRow("dark image") << QStringLiteral("images/address_dark/search_dark.png") << QSize() << QString();
    }

    // The naming rules the checks above rely on.
    void helpers()
    {
        QFETCH(QString, path);
        QFETCH(QSize, named);
        QFETCH(QString, partner);
        QCOMPARE(sizeFromName(path), named);
        QCOMPARE(darkPartner(path), partner);
    }
};

QTEST_MAIN(TestImages)
#include "tst_images.moc"
