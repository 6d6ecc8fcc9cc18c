#pragma once

#include <QObject>

// The light or dark scheme every screen follows. The main window watches the system's setting and
// reports each change here; a screen connects to changed() (QuickView does so for all) and reads
// darkMode() for its first drawing, so that no screen needs the main window for it.
//
// GUI thread. One per process, like the document engine the screens share; made on first use.
class Appearance : public QObject {
    Q_OBJECT
public:
    static Appearance *instance();

    // The system's setting, read afresh.
    bool darkMode() const;
    // Tells every screen the current scheme (a screen just made or re-attached gets in step).
    void broadcast();

Q_SIGNALS:
    void changed(bool dark);

private:
    using QObject::QObject;
};
