#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct _LinphoneCallParams;
typedef struct _LinphoneCallParams LinphoneCallParams;

// The PBX's "caller" header: a JSON object with the string members name, organization, number,
// aiPhoneNumber, scenarioName and requests.
struct CallerHeader {
    QString name;          // "不明" when the member is missing, not a string or empty
    QString organization;  // the rest: empty when missing or not a string
    QString number;
    QString requests;
    QString aiPhoneNumber;
    QString scenarioName;

    static const char *headerName(); // "caller"
};

// Reads the "caller" header of an incoming call's remote parameters. Without the header (or without
// parameters) all six texts are empty; a value that is not valid JSON is logged at level 2 with the
// parser's error text and gives six empty texts. What a valid value loses (a document that is no
// object, members that are no text) is logged at level 2 too. Reads only the parameters object:
// callable on any thread that owns them (the engine thread while the call lives).
CallerHeader parseCallerHeader(const LinphoneCallParams *remoteParams);

// The same for a header value already read. A null or empty value is "no header". When errorText is
// given it receives the JSON parser's error text for an invalid value (and stays empty otherwise).
// When ignored is given it receives the log lines for what a valid value loses (empty when nothing).
// Nothing is logged here.
CallerHeader parseCallerHeaderValue(const QByteArray &value, QString *errorText = nullptr,
                                    QStringList *ignored = nullptr);
