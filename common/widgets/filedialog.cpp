/*
 * Runs Qt's file dialog for opening, saving and choosing a folder, all through ask() with
 * different modes. Names queued by setNextFileName() are handed out first, in order, one per
 * request of whatever kind, and no dialog is shown for them. Otherwise the dialog runs modally,
 * with a proxy model that rewrites its size and time columns. A cancelled dialog gives an empty
 * string.
 */
#include "common/widgets/filedialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QQueue>

namespace FileDialog {
namespace {

// A name that no request has taken stays queued for the life of the process.
QQueue<QString> &nextNames()
{
    static QQueue<QString> names;
    return names;
}

// Qt's own dialog writes times and sizes in the machine's locale ("14 Dec"); the programs show
// every date as "yyyy-MM-dd".
class ChineseColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the displayed text is replaced; other roles, such as icons, come from the source
        // unchanged. The cast gives null when the source is not a file system model, and the data
        // then passes through as well.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        // QFileSystemModel keeps the size in column 1 and the modification time in column 3.
        // Folders get a blank size.
        case 1:
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        case 3:
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

QString ask(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
            QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    if (!nextNames().isEmpty())
        return nextNames().dequeue();
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new ChineseColumns(&dialog));
    // value(0) gives an empty string should the list be empty, where indexing would fail.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return ask(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    // AnyFile accepts a name that does not exist yet, which ExistingFile would refuse. A file name
    // at the end of `proposed` is offered as the name to save under.
    return ask(parent, caption, proposed, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return ask(parent, caption, dir, {}, QFileDialog::AcceptOpen, QFileDialog::Directory);
}

void setNextFileName(const QString &name)
{
    nextNames().enqueue(name);
}

}  // namespace FileDialog
