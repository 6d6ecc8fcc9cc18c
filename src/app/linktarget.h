#pragma once

#include <QString>

// What the instance socket and URL-open events hand their links to: the main window. GUI thread.
class LinkTarget {
public:
    virtual ~LinkTarget() = default;
    // Brings the window forward (a second start without arguments does only this).
    virtual void bringToFront() = 0;
    virtual void redavUVClineProtocol(const QString &text) = 0;
};
