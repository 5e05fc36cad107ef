/*
 * Builds the texts of the about windows, ending in an HTML table made from a list of libraries.
 * The SQLite, Nettle and ICU versions are fixed by the headers at build time, while Qt's is that
 * of the library loaded at run time. A caller can add entries, such as the one from icu(), to the
 * shared list before it is turned into HTML.
 */
#include "common/widgets/aboutinfo.h"

#include "pactversion.h"

#include <QtGlobal>

#include <nettle/version.h>
#include <sqlite3.h>
#include <unicode/uvernum.h>

namespace aboutinfo {

QString versionText()
{
    // The two literals are joined at compile time, so PACT_VERSION has to be a string literal.
    return QStringLiteral("版本 " PACT_VERSION);
}

QString licenceText()
{
    return QStringLiteral("本软件按授权协议供购买单位使用。下列开源库按各自的许可证随本软件使用，"
                          "其源代码可从各项目的网站取得。");
}

QList<Library> sharedLibraries()
{
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0"),
         QStringLiteral("窗口、数据库访问、网络")},
        {QStringLiteral("SQLite"), QStringLiteral(SQLITE_VERSION), QStringLiteral("公有领域"),
         QStringLiteral("单机数据库")},
        {QStringLiteral("PostgreSQL libpq"), QString(), QStringLiteral("PostgreSQL License"),
         QStringLiteral("网络数据库（经 Qt 的 QPSQL 驱动）")},
        {QStringLiteral("Nettle"), QStringLiteral("%1.%2").arg(NETTLE_VERSION_MAJOR).arg(NETTLE_VERSION_MINOR),
         QStringLiteral("LGPL-3.0 或 GPL-2.0"), QStringLiteral("保存口令和设置的加密")},
    };
}

Library icu(const QString &use)
{
    return {QStringLiteral("ICU"), QStringLiteral(U_ICU_VERSION), QStringLiteral("Unicode License"), use};
}

QString librariesHtml(const QList<Library> &libraries)
{
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">"
                                  "<tr><th align=\"left\">库</th><th align=\"left\">版本</th>"
                                  "<th align=\"left\">许可证</th><th align=\"left\">用途</th></tr>");
    // arg() with four texts fills them in one pass, so a "%1" inside a name is not taken for a
    // placeholder. Escaping keeps "<" and "&" as plain text.
    for (const Library &library : libraries)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(library.name.toHtmlEscaped(), library.version.toHtmlEscaped(), library.licence.toHtmlEscaped(),
                         library.use.toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

}  // namespace aboutinfo
