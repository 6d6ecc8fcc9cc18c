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

    // The address headers the PBX reads.
    static QString organizationHeader() { return QStringLiteral("organization"); }
    static QString calloutNumberHeader() { return QStringLiteral("callout_number"); }

    bool isNull() const { return uri.isEmpty(); }
    // Each sets its header; an empty value leaves the address without it.
    void setOrganization(const QString &organization) { setHeader(organizationHeader(), organization); }
    void setCalloutNumber(const QString &number) { setHeader(calloutNumberHeader(), number); }

private:
    void setHeader(const QString &name, const QString &value)
    {
        if (value.isEmpty())
            headers.remove(name);
        else
            headers.insert(name, value);
    }
};
