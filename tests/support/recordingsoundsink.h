#pragma once

#include "sip/callsoundsink.h"

#include <QList>
#include <QString>

// Test double of the popup window's sound player: records each request in arrival order.
// Lives on the test (GUI) thread; the engine reaches it queued.
class RecordingSoundSink : public CallSoundSink {
    Q_OBJECT
public:
    struct Request {
        QString file;   // empty for a stop request
        int loops = 0;
        bool isStop() const { return file.isEmpty(); }
    };

    using CallSoundSink::CallSoundSink;

    void playSound(const QString &file, int loops) override { m_requests.append({file, loops}); }
    void stopLoopingSound() override { m_requests.append({QString(), 0}); }

    const QList<Request> &requests() const { return m_requests; }
    // The played files with their loop counts, "file x loops", in order.
    QStringList played() const;
    void clear() { m_requests.clear(); }

private:
    QList<Request> m_requests;
};
