#pragma once

#include <QApplication>

class LinkTarget;

// The application object. Hands URL-open events to the main window's link handler; once the main
// window is set, closing or hiding windows never ends the program (only the exit confirmation does).
class MyApplication : public QApplication {
    Q_OBJECT
public:
    MyApplication(int &argc, char **argv);

    void setMainWindow(LinkTarget *window);

protected:
    bool event(QEvent *event) override;

private:
    LinkTarget *m_mainWindow = nullptr;
};
