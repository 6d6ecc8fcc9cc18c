/*
 * Creates the shared QML engine on first use and deletes it through a post routine when the
 * application object goes.
 */
#include "views/common/documentengine.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
QQmlEngine *g_engine = nullptr;

void deleteEngine()
{
    delete g_engine;
    g_engine = nullptr;
}
} // namespace

QQmlEngine *DocumentEngine::instance()
{
    if (!g_engine) {
        g_engine = new QQmlEngine;
        // The routine is registered only together with a new engine, so it runs once per engine.
        qAddPostRoutine(deleteEngine);
    }
    return g_engine;
}
