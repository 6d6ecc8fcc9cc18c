#include "accountrequests.h"

#include "api/settingdata.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

int accountRequestsInFlight(SettingData *settings, const QString &path)
{
    const auto *network = settings->findChild<QNetworkAccessManager *>();
    if (!network)
        return 0;
    int running = 0;
    for (const QNetworkReply *reply : network->findChildren<QNetworkReply *>())
        running += reply->isRunning() && (path.isEmpty() || reply->url().path() == path) ? 1 : 0;
    return running;
}
