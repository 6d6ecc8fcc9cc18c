#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <functional>

// What other threads may know about the engine without touching the SIP core: the engine thread
// publishes it after every call-state change and every served request, any thread reads a copy.
class EngineSnapshot {
public:
    struct Slot {
        quint64 handle = 0;    // the call's id (CallInfo::id), 0 when the slot is empty
        int state = 0;         // LinphoneCallState of the call
        bool incoming = false;
    };
    struct Data {
        Slot current;
        Slot transfer;
        QString lastCallerNumber;
        bool micMuted = false;
        int sipPort = 0;       // the UDP port the core listens on, 0 before start
    };

    Data get() const;
    void update(const std::function<void(Data &)> &edit);

    // A slot is in use when it holds a call that is not Idle, End or Released.
    static bool inUse(const Slot &slot);

private:
    mutable QMutex m_mutex;
    Data m_data;
};
