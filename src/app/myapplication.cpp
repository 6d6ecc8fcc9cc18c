#include "app/myapplication.h"

#include "app/linktarget.h"
#include "base/logger.h"

#include <QFileOpenEvent>

MyApplication::MyApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void MyApplication::setMainWindow(LinkTarget *window)
{
    m_mainWindow = window;
    setQuitOnLastWindowClosed(false);
}

bool MyApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        if (!url.isEmpty()) {
            writeLog(QStringLiteral("[MyApplication]") + url.toString());
            if (m_mainWindow)
                m_mainWindow->redavUVClineProtocol(url.toString());
            return true;
        }
    }
    return QApplication::event(event);
}
