#pragma once

#include "views/common/screenrendering.h"

#include <QApplication>
#include <QtTest>

// main() of a test whose screens hold web pages: what the web engine needs from the application
// object is set up before it exists, as the program's start-up does.
#define VANTUAI_WEBENGINE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char **argv)                                                                        \
    {                                                                                                      \
        ScreenRendering::prepareProcess();                                                                 \
        QApplication app(argc, argv);                                                                      \
        TestClass test;                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                            \
    }
