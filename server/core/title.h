#pragma once
#include "pactversion.h"

#include <QString>

// The application title: the single-instance name and the autostart entry's name.
inline QString serverTitle()
{
    return QStringLiteral("岚拓合同管理系统 V" PACT_VERSION " SQL网络版(服务器端)");
}

// The main window's caption: the title with full-width parentheses.
inline QString serverCaption()
{
    return serverTitle().replace(u'(', u'（').replace(u')', u'）');
}
