#pragma once

class QQmlEngine;

// The one QML engine every screen's document runs in. The signed-in main screen alone holds eight
// documents; an engine of their own each (its JavaScript heap and stack, its copy of every compiled
// type) cost about 3.5 MiB more memory in all, and compiled the shared documents again per screen.
// Each screen keeps its own context under the engine's root context, so the names a screen publishes
// (two screens publish "myContacts") stay its own.
//
// GUI thread. Created on first use; deleted when the application object goes (before Qt's own
// teardown), so every screen must be gone by then, as the main window's are.
class DocumentEngine {
public:
    static QQmlEngine *instance();
};
