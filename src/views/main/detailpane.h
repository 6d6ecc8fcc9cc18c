#pragma once

#include <QWidget>

// A right-pane web page of one item, a contact or a call, made by the web pages module (WebPages).
// The main frame knows the panes only through this interface. GUI thread.
class DetailPane : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows item id: a contact, where isStaff tells a colleague from an outside contact, or a call,
    // where isStaff does not matter. Called again for the item already shown, which reloads it.
    virtual void showItem(int id, bool isStaff) = 0;

public Q_SLOTS:
    virtual void slot_update_ui_appearance(bool bDark) = 0;
};
