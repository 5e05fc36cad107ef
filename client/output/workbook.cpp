#include "client/output/workbook.h"

#include "client/output/biff8sheet.h"
#include "client/output/xlsxsheet.h"

#include <QByteArray>
#include <QFile>

// By the first bytes, since a file's name may not tell its format
Sheet readFirstSheet(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("文件不存在或无法打开"));
    // A file shorter than 8 bytes yields fewer, fails the full comparison and is refused below.
    const QByteArray head = in.read(8);
    in.close();
    if (head.startsWith("PK\x03\x04"))
        return readXlsxFirstSheet(file);
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return readBiff8FirstSheet(file);
    throw WorkbookError(QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）"));
}
