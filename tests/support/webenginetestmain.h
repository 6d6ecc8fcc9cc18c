#pragma once

#include "views/main/detailpageprofile.h"

#include <QApplication>
#include <QtTest>

// main() of a test whose screens hold detail web pages: the "devizo" scheme and the web engine's
// shared contexts are set up before the application object, as the program's start-up does.
#define VANTUAI_WEBENGINE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char **argv)                                                                        \
    {                                                                                                      \
        DetailPageProfile::prepareProcess();                                                               \
        QApplication app(argc, argv);                                                                      \
        TestClass test;                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                            \
    }
