#pragma once

#include <QWebEnginePage>

// A detail page (default web profile). Reports a page script that writes "Unauthorized" (any case) to
// its console, which the account server's pages do when the login cookie has expired, and lets a
// server certificate through only when it verifies against the program's own roots (PageTrust).
// GUI thread.
class MyWebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit MyWebEnginePage(QObject *parent = nullptr);

    // Whether the current load was refused for its server certificate (the engine then shows its
    // "can't be reached" page, which is not a network failure). Cleared when a load starts.
    bool certificateRefused() const { return m_certificateRefused; }

Q_SIGNALS:
    void signal_unauthorized();

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    bool m_certificateRefused = false;
};
