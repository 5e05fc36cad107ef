#pragma once
#include <QList>
#include <QString>

// What the about windows of both programs show: name, version, licence and the libraries used.
namespace aboutinfo {

struct Library
{
    QString name;
    QString version;  // empty when the build does not know it
    QString licence;
    QString use;
};

QString versionText();  // "版本 2.2"
QString licenceText();
// The libraries both programs use; each program adds its own.
QList<Library> sharedLibraries();
Library icu(const QString &use);
QString librariesHtml(const QList<Library> &libraries);

}  // namespace aboutinfo
