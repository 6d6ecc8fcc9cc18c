#include "privatemounts.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {
bool g_available = false;
QString g_reason = QStringLiteral("PrivateMounts::enter() was not called");

QString lastError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

namespace PrivateMounts {

bool enter()
{
    if (unshare(CLONE_NEWNS) != 0) {
        g_reason = lastError("unshare(CLONE_NEWNS)");
        return false;
    }
    // Mounts made from here on must not propagate back to the host's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_reason = lastError("mount --make-rprivate /");
        return false;
    }
    g_available = true;
    g_reason.clear();
    return true;
}

bool available()
{
    return g_available;
}

QString unavailableReason()
{
    return g_reason;
}

bool mountTmpfs(const QString &dir, int sizeKiB, QString *error)
{
    const QByteArray options = QStringLiteral("size=%1k,mode=0700").arg(sizeKiB).toLatin1();
    if (mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        *error = lastError("mount tmpfs");
        return false;
    }
    return true;
}

bool setReadOnly(const QString &dir, bool readOnly, QString *error)
{
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", flags, nullptr) != 0) {
        *error = lastError("remount");
        return false;
    }
    return true;
}

bool unmount(const QString &dir)
{
    return umount2(dir.toLocal8Bit().constData(), MNT_DETACH) == 0;
}

} // namespace PrivateMounts
