#pragma once

#include <QString>

class QTemporaryDir;

// Where the SIP test bed's tools live, and the programs it runs.
namespace TestbedPaths {
// <source>/tools/sip/<name>
QString sipTool(const QString &name);
// <source>/tools/sip/scenarios/<name>
QString scenario(const QString &name);
// <source>/share/sounds/<name>
QString sound(const QString &name);
QString python();
QString sipp();
QString baresip();
} // namespace TestbedPaths

// Keeps a peer's temporary directory (configs, logs, traces) after the test
// when VANTUAI_KEEP_PEER_DIRS is set, and says where it is.
void keepIfRequested(QTemporaryDir &dir);
