#include "platform/screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using Rects = QList<QRect>;

class TestScreenPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<Rects>("screens");
        QTest::addColumn<QRect>("expected");

        const Rects one{QRect(0, 0, 1920, 1080)};
        QTest::newRow("inside") << QRect(100, 100, 400, 300) << one << QRect(100, 100, 400, 300);
        QTest::newRow("left clamp") << QRect(-50, 100, 400, 300) << one << QRect(0, 100, 400, 300);
        QTest::newRow("right clamp") << QRect(1700, 100, 400, 300) << one << QRect(1520, 100, 400, 300);
        QTest::newRow("top margin") << QRect(100, 10, 400, 300) << one << QRect(100, 30, 400, 300);
        QTest::newRow("top at margin") << QRect(100, 30, 400, 300) << one << QRect(100, 30, 400, 300);
        QTest::newRow("bottom margin") << QRect(100, 900, 400, 300) << one << QRect(100, 750, 400, 300);
        QTest::newRow("bottom at margin") << QRect(100, 750, 400, 300) << one << QRect(100, 750, 400, 300);
        QTest::newRow("left and top") << QRect(-100, -100, 400, 300) << one << QRect(0, 30, 400, 300);
        QTest::newRow("off every screen") << QRect(3000, 3000, 400, 300) << one << QRect(3000, 3000, 400, 300);

        const Rects sideBySide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        QTest::newRow("second screen right") << QRect(4300, 100, 400, 300) << sideBySide
                                             << QRect(4080, 100, 400, 300);
        QTest::newRow("second screen bottom") << QRect(2000, 1300, 400, 300) << sideBySide
                                              << QRect(2000, 1110, 400, 300);
        QTest::newRow("spanning both") << QRect(1800, 100, 400, 300) << sideBySide << QRect(1520, 100, 400, 300);

        const Rects stacked{QRect(0, 0, 1920, 1080), QRect(0, -1080, 1920, 1080)};
        QTest::newRow("upper screen top") << QRect(100, -1070, 400, 300) << stacked << QRect(100, -1050, 400, 300);
        QTest::newRow("spanning stacked") << QRect(100, -100, 400, 300) << stacked << QRect(100, 30, 400, 300);
    }

    void keepOnScreen()
    {
        QFETCH(QRect, window);
        QFETCH(Rects, screens);
        QFETCH(QRect, expected);
        QCOMPARE(ScreenPlacement::keepOnScreen(window, screens), expected);
    }

    void keepWidgetOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QWidget window;
        window.setGeometry(screen.left() - 40, screen.top() - 40, 200, 100);
        ScreenPlacement::keepOnScreen(&window);
        QCOMPARE(window.geometry(), QRect(screen.left(), screen.top() + 30, 200, 100));
    }

    void screenContaining_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first") << QPoint(10, 10) << QRect(0, 0, 1920, 1080);
        QTest::newRow("second") << QPoint(1920, 500) << QRect(1920, 0, 2560, 1440);
        QTest::newRow("none: fallback") << QPoint(100, 1200) << QRect(1, 2, 3, 4);
    }

    void screenContaining()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, expected);
        const Rects screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        QCOMPARE(ScreenPlacement::screenContaining(point, screens, QRect(1, 2, 3, 4)), expected);
    }
};

QTEST_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
