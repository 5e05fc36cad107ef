/*
 * Turns the bytes of a .docx into the bytes of a PDF by running LibreOffice as a child process.
 * toPdf() writes the document into a temporary folder, has it converted there and reads the result
 * back; the folder goes with its QTemporaryDir on return. Each failure returns an empty PDF and a
 * message for the user.
 */
#include "client/output/pdfconversion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace pdfconversion {

QString program()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString missingProgramText()
{
    return QStringLiteral("未安装 LibreOffice，无法生成 PDF，只能生成 Word 文档（.docx）。");
}

Result toPdf(const QByteArray &docx, int timeoutMs)
{
    const QString soffice = program();
    if (soffice.isEmpty())
        return {{}, missingProgramText()};
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("document.docx"));
    QFile file(source);
    // flush() brings out a write error, such as a full disk, before LibreOffice is started on half
    // a document.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(docx) != docx.size() || !file.flush())
        return {{}, QStringLiteral("无法写入临时文件夹。")};
    file.close();
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    QProcess office;
    // Error output is read together with the rest, for the message below.
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice,
                 {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(),
                  source});
    if (!office.waitForStarted())
        return {{}, QStringLiteral("无法启动 LibreOffice：%1").arg(office.errorString())};
    if (!office.waitForFinished(timeoutMs)) {
        office.kill();
        // The process must have ended before the folder it works in is removed.
        office.waitForFinished();
        // Rounded up to whole seconds: 1500 ms is reported as 2.
        return {{}, QStringLiteral("LibreOffice 在 %1 秒内没有完成转换。").arg((timeoutMs + 999) / 1000)};
    }
    const QString output = QString::fromLocal8Bit(office.readAll()).trimmed();
    QFile pdf(dir.filePath(QStringLiteral("document.pdf")));
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 || !pdf.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("LibreOffice 转换失败：%1").arg(output.isEmpty() ? office.errorString() : output)};
    return {pdf.readAll(), {}};
}

}  // namespace pdfconversion
