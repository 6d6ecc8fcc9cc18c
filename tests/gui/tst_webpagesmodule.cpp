// The web pages module (detail panes, web sign-in) in a process that does not link it, as in the
// program: nothing of the web engine is loaded before the first page is wanted; without the module the
// pane and the sign-in say so and nothing else changes; the pane's retry then loads it, and every web
// screen comes from it.
#include "quickitems.h"
#include "residentmemory.h"

#include "app/mainwindow.h"
#include "base/apppaths.h"
#include "platform/themesource.h"
#include "views/common/emptyerrorview.h"
#include "views/common/signinwebscreen.h"
#include "views/common/screenrendering.h"
#include "views/common/webpages.h"
#include "views/main/detailpane.h"
#include "views/main/mainframe.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QQuickItem>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Whether a library whose file name contains name is mapped into this process.
bool mapped(const char *name)
{
    return mappedFiles().contains(name);
}

QMessageBox *unavailableBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == WebPages::kUnavailableText)
            return box;
    }
    return nullptr;
}
} // namespace

class TstWebPagesModule : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_emptyDir;
    MainWindow *m_window = nullptr;
    std::unique_ptr<MainFrame> m_frame;

    QWidget *rightPane() const { return m_frame->splitter()->widget(1); }
    void openSignIn() { m_window->openWebView(QStringLiteral("https://127.0.0.1:9/auth"), QStringLiteral("https://127.0.0.1:9/cb")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_emptyDir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("program")));
        QVERIFY(QDir::setCurrent(m_dir.filePath("program")));
        AppPaths::initWithDataDir(m_dir.filePath("data"));
        ThemeSource::setOverride(false);
        m_window = new MainWindow(nullptr);
        m_frame = std::make_unique<MainFrame>(m_window->screenContext());
        m_frame->resize(672, 520);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        m_frame->showAddressList();
    }

    void cleanupTestCase()
    {
        m_frame.reset();
        delete m_window;
        ThemeSource::setOverride(std::nullopt);
    }

    void startsWithoutTheWebEngine()
    {
        QVERIFY(mapped("libQt6Widgets"));
        QVERIFY(!mapped("libQt6WebEngineCore"));
        QVERIFY(!mapped(WebPages::kModuleFile));
        // Nor a GL driver: the screens are drawn in software, on an X server too (the ctest entry
        // gui.webpagesmodule.xserver runs this test there).
        QVERIFY(!mapped("_dri.so"));
        QVERIFY(!mapped("libLLVM"));
    }

    void missingModuleIsReported()
    {
        WebPages::setModuleDirectory(m_emptyDir.path());
        QString error;
        QVERIFY(!WebPages::get(&error));
        QVERIFY2(error.contains(QLatin1String(WebPages::kModuleFile)), qPrintable(error));

        m_frame->showContactDetail(12, false);
        auto *page = qobject_cast<EmptyErrorView *>(rightPane());
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->rootObject()->property("err_string").toString(), WebPages::kUnavailableText);
        QVERIFY(QuickItems::isShown(page, QStringLiteral("retryButton")));
        QVERIFY(!m_frame->addressDetailView());

        // The sign-in: a warning that is not waited for; the window stays where it was.
        QWidget *before = m_window->currentScreen();
        openSignIn();
        QVERIFY(!m_window->webView());
        QCOMPARE(m_window->currentScreen(), before);
        QMessageBox *box = unavailableBox();
        QVERIFY(box);
        box->close();

        QVERIFY(!mapped("libQt6WebEngineCore"));
    }

    void retryLoadsTheModule()
    {
        WebPages::setModuleDirectory(QString()); // beside the executable again
        auto *page = qobject_cast<EmptyErrorView *>(rightPane());
        QVERIFY(page);
        QVERIFY(QuickItems::click(page, QStringLiteral("retryButton")));

        DetailPane *contact = m_frame->addressDetailView();
        QVERIFY(contact);
        QCOMPARE(rightPane(), contact);
        QCOMPARE(contact->metaObject()->className(), "AddressDetailView");
        QVERIFY(mapped(WebPages::kModuleFile));
        QVERIFY(mapped("libQt6WebEngineCore"));

        m_frame->showHistoryDetail(31);
        QVERIFY(m_frame->historyDetailView());
        QCOMPARE(m_frame->historyDetailView()->metaObject()->className(), "HistoryDetailView");
        QCOMPARE(rightPane(), m_frame->historyDetailView());

        openSignIn();
        QVERIFY(m_window->webView());
        QCOMPARE(m_window->webView()->metaObject()->className(), "WebView");
        QCOMPARE(m_window->currentScreen(), m_window->webView());
        QVERIFY(!unavailableBox());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ScreenRendering::prepareProcess();
    QApplication app(argc, argv);
    TstWebPagesModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpagesmodule.moc"
