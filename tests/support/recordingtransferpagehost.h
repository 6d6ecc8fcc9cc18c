#pragma once

#include "sip/transferpagehost.h"

// Test double of the main window's transfer-page switch: counts the requests. Lives on the test (GUI)
// thread; the engine reaches it queued.
class RecordingTransferPageHost : public TransferPageHost {
    Q_OBJECT
public:
    using TransferPageHost::TransferPageHost;

    void showTransferInProgressPage() override { ++m_shown; }
    int shown() const { return m_shown; }

private:
    int m_shown = 0;
};
