#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a PDF as pdftotext reads it, pages separated by form feeds; empty when it fails.
inline QString pdfText(const QString &file, const QStringList &options = {QStringLiteral("-layout")})
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}
