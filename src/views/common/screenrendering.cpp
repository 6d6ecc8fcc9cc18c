#include "views/common/screenrendering.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context that QOpenGLContext::globalShareContext() returns; Qt WebEngine
// declares and uses it in the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {
// Whether the software renderer draws the screens: the default, or QT_QUICK_BACKEND=software.
bool isSoftware()
{
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    if (!backend.isEmpty())
        return backend == "software";
    return qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}
} // namespace

void ScreenRendering::prepareProcess()
{
    if (isSoftware()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return;
    }
    // The web engine draws into the screens' OpenGL contexts only when the application object made
    // them shareable.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void ScreenRendering::prepareWebEngine()
{
    // Qt WebEngine reads the format of the application's shared GL context when it starts, and
    // crashes when there is none. Software screens leave the application object without one (making
    // it is what loads the GL driver), so it is made here, when the first web page is wanted; the web
    // engine loads the driver from then on anyway. GL screens had it made with the application. It
    // lives as long as the process, as the web engine's module does.
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}
