#pragma once

#include <QString>

class QQuickItem;
class QQuickWidget;
class QWidget;

// Reaching into a screen's real document the way a user does: items by objectName through the visual
// tree (Repeater and ListView rows included) and clicks at an item's centre. GUI thread.
namespace QuickItems {

// The first item of that objectName under the document's root, else in the window's pop-up overlay;
// null when there is none.
QQuickItem *find(QQuickWidget *view, const QString &objectName);
// Whether the item exists and is visible together with all its ancestors.
bool isShown(QQuickWidget *view, const QString &objectName);
// A left click at the centre of the item; false when it is missing or not shown.
bool click(QQuickWidget *view, const QString &objectName);

} // namespace QuickItems
