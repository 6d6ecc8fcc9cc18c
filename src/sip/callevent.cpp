#include "sip/callevent.h"

QString CallEvent::handleText(const void *call)
{
    return QString::number(reinterpret_cast<quintptr>(call), 16);
}

void CallEvent::registerMetaType()
{
    qRegisterMetaType<CallEvent>();
}
