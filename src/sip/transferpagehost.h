#pragma once

#include <QObject>

// The main window's side of an attended transfer: once the consultation call is placed, the popup
// window switches to its transfer-in-progress page. Lives on the GUI thread; the engine reaches it
// queued through GuiTarget.
class TransferPageHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void showTransferInProgressPage() = 0;
};
