#pragma once
#include <QString>

class QWidget;

// Every file and folder dialog of both programs; an empty name means cancelled. Tests give the next name
// ahead with setNextFileName.
namespace FileDialog {

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter);
QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir);

void setNextFileName(const QString &name);

}  // namespace FileDialog
