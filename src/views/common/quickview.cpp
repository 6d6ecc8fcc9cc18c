/*
 * Hosts one QML document per screen in the shared engine, inside a context made for that screen
 * under the engine's root context. The constructor gives each screen its context. loadDocument
 * publishes the controller there, builds the document synchronously in that context and hands it
 * to the widget, then follows the scheme signal. The other helpers fetch the root item anew on
 * each call and do nothing when the document did not load.
 */
#include "views/common/quickview.h"

#include "views/common/appearance.h"
#include "views/common/documentengine.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

QuickView::QuickView(QWidget *parent)
    : QQuickWidget(DocumentEngine::instance(), parent), m_context(new QQmlContext(engine()->rootContext(), this))
{
}

bool QuickView::isDarkModeEnabled() const
{
    return Appearance::instance()->darkMode();
}

void QuickView::slot_update_ui_appearance(bool bDark)
{
    setRootProperty("darkMode", bDark);
}

void QuickView::publish(const QString &name, QObject *object)
{
    m_context->setContextProperty(name, object);
}

void QuickView::loadDocument(const QString &contextName, const QString &document)
{
    // Published before creation, because the document's bindings resolve the controller while it
    // is being built.
    publish(contextName, this);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // Built in this screen's own context of the shared engine (setSource would use the root context).
    const QUrl url(QStringLiteral("qrc:") + document);
    auto *component = new QQmlComponent(engine(), url, QQmlComponent::PreferSynchronous, this);
    // create is given m_context, so this screen's published names are visible and other screens'
    // are not. A component that is still loading or has errors yields no item.
    QObject *item = component->isReady() ? component->create(m_context) : nullptr;
    if (item)
        setContent(url, component, item);
    else
        qWarning().noquote() << "document" << document << "did not load:" << component->errorString();
    // Only later changes arrive through this connection; the document's first drawing reads
    // isDarkModeEnabled.
    connect(Appearance::instance(), &Appearance::changed, this, &QuickView::slot_update_ui_appearance);
}

QObject *QuickView::root() const
{
    return rootObject();
}

void QuickView::setRootProperty(const char *name, const QVariant &value)
{
    if (QObject *item = root())
        item->setProperty(name, value);
}

QVariant QuickView::rootProperty(const char *name) const
{
    QObject *item = root();
    return item ? item->property(name) : QVariant();
}

QObject *QuickView::child(const QString &objectName) const
{
    QObject *item = root();
    return item ? item->findChild<QObject *>(objectName) : nullptr;
}

bool QuickView::invoke(const char *function, const QVariant &argument)
{
    QObject *item = root();
    if (!item)
        return false;
    // The document function must take one argument, which arrives as a QVariant; the result is
    // also false when the call fails.
    return QMetaObject::invokeMethod(item, function, Q_ARG(QVariant, argument));
}

void QuickView::setFixedScreenSize(int width, int height)
{
    setFixedSize(width, height);
}

void QuickView::setMinimumAndInitialSize(int width, int height)
{
    setMinimumSize(width, height);
    // Resizing after setting the minimum makes the starting size equal to the minimum.
    resize(width, height);
}
