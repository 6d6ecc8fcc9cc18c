// screen_grab <file.png>: writes what the X server in DISPLAY shows on its first screen, as a user sees
// it, to a PNG file. Tests that run the program on their own X server use it (VirtualDisplay::grab).
//
// Read with one GetImage of the root window through Qt's xcb platform. xwd is not used: on Xvfb with
// openbox it gave the area of a newly mapped Qt window as black while a GetImage of the root showed the
// window drawn (xwd composes its image of the root from several reads when the screen has several
// visuals, as Xvfb with GLX has).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: screen_grab <file.png>\n", stderr);
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen_grab: could not read or write the screen to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
