#pragma once

#include <QMap>
#include <QString>

// A destination for a new call as plain data, so that screens and the link handler on the GUI thread
// can prepare it without touching the SIP core: `uri` is the SIP address the engine built from the
// dialled text (with the account's normalisation); the display name and the address headers
// ("organization", "callout_number") are set by the caller and applied on the engine thread when the
// call is placed.
struct DestinationAddress {
    QString uri;
    QString displayName;
    QMap<QString, QString> headers;

    bool isNull() const { return uri.isEmpty(); }
};
