#include "api/servererrortext.h"

#include <QList>
#include <QPair>

namespace ServerErrorText {

QString errorMessageText(const QString &message)
{
    static const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("Invalid Data"), QStringLiteral("無効なデータ")},
        {QStringLiteral("Internal Error"), QStringLiteral("内部エラー")},
        {QStringLiteral("Forbidden Account"), QStringLiteral("アカウントが停止されています。または、管理者ではないです")},
        {QStringLiteral("Incorrect Email or Password"), QStringLiteral("パスワードまたはメールアドレスが正しくありません")},
        {QStringLiteral("login failed"), QStringLiteral("サインインエラー")},
    };
    for (const auto &entry : texts) {
        if (entry.first == message)
            return entry.second;
    }
    return message;
}

} // namespace ServerErrorText
