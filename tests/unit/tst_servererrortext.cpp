#include "api/servererrortext.h"

#include <QTest>

class TestServerErrorText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorMessageText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << QStringLiteral("Invalid Data") << QStringLiteral("無効なデータ");
        QTest::newRow("internal") << QStringLiteral("Internal Error") << QStringLiteral("内部エラー");
        QTest::newRow("forbidden") << QStringLiteral("Forbidden Account")
                                   << QStringLiteral("アカウントが停止されています。または、管理者ではないです");
        QTest::newRow("incorrect") << QStringLiteral("Incorrect Email or Password")
                                   << QStringLiteral("パスワードまたはメールアドレスが正しくありません");
        QTest::newRow("login failed") << QStringLiteral("login failed") << QStringLiteral("サインインエラー");
        QTest::newRow("case differs") << QStringLiteral("Login Failed") << QStringLiteral("Login Failed");
        QTest::newRow("other") << QStringLiteral("Unauthenticated") << QStringLiteral("Unauthenticated");
        QTest::newRow("empty") << QString() << QString();
    }

    void errorMessageText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ServerErrorText::errorMessageText(message), text);
    }
};

QTEST_MAIN(TestServerErrorText)
#include "tst_servererrortext.moc"
