#include "common/widgets/filedialog.h"

#include <QFileDialog>
#include <QQueue>

namespace FileDialog {
namespace {

QQueue<QString> &nextNames()
{
    static QQueue<QString> names;
    return names;
}

}  // namespace

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (!nextNames().isEmpty())
        return nextNames().dequeue();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    if (!nextNames().isEmpty())
        return nextNames().dequeue();
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (!nextNames().isEmpty())
        return nextNames().dequeue();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void setNextFileName(const QString &name)
{
    nextNames().enqueue(name);
}

}  // namespace FileDialog
