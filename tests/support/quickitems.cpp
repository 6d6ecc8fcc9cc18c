#include "quickitems.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>

namespace QuickItems {

namespace {
QQuickItem *findUnder(QQuickItem *parent, const QString &objectName)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findUnder(child, objectName))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *find(QQuickWidget *view, const QString &objectName)
{
    QQuickItem *root = view->rootObject();
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    if (QQuickItem *found = findUnder(root, objectName))
        return found;
    // Pop-ups (combo box lists, menus) live in the window's overlay, beside the document's root.
    return findUnder(view->quickWindow()->contentItem(), objectName);
}

bool isShown(QQuickWidget *view, const QString &objectName)
{
    QQuickItem *item = find(view, objectName);
    return item && item->isVisible(); // isVisible() is false when any ancestor is hidden
}

bool click(QQuickWidget *view, const QString &objectName)
{
    QQuickItem *item = find(view, objectName);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

} // namespace QuickItems
