/*
 * Puts the same prefix before every reason, in both what() and text().
 */
#include "client/output/sheet.h"

namespace {

QString message(const QString &why)
{
    return QStringLiteral("无法读取Excel文件：") + why;
}

}  // namespace

WorkbookError::WorkbookError(const QString &why) : std::runtime_error(message(why).toStdString()), m_text(message(why))
{}
