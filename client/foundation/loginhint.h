#pragma once
#include "common/db/seed.h"

#include <QString>

// The hint under the login fields: the built-in administrator's first password.
inline QString initialPasswordHint()
{
    return QStringLiteral("初始管理员“系统管理员”的密码为 %1，登录后请立即在“系统管理 › 修改口令”中修改。")
        .arg(QLatin1String(InitialAdminPassword));
}
