#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The .docx templates of contract documents, kept in the database so that every workstation uses
// the same ones; a template's content is kept once by its SHA-256 beside the contract files'
// contents. Every function throws DbError.
namespace contracttemplates {

struct Template
{
    qint64 id = 0;
    QString name;
    QString contractClass;  // empty: for contracts of every class
    QString fileName;
    QString sha256;
    QString addedBy;
    QDateTime addedAt;
    QString note;
};

// Those of the class first, then those for every class, then the rest; by name within each.
QList<Template> list(Database &db, const QString &contractClass = QString());
// A new template from `t` (its name, class, file name, note and who adds it); Duplicate when the
// name is taken. Its id.
qint64 add(Database &db, const Template &t, const QByteArray &bytes);
// Another file for the template; RowMissing when it is gone.
void replaceFile(Database &db, qint64 id, const QString &fileName, const QByteArray &bytes,
                 const QString &operatorName);
// The name, class and note; Duplicate when the name is another template's.
void describe(Database &db, qint64 id, const QString &name, const QString &contractClass, const QString &note);
// The content stays until the orphan sweep of the contract files finds no file or template using it.
void remove(Database &db, qint64 id);
// RowMissing when the template is gone.
QByteArray content(Database &db, qint64 id);

}  // namespace contracttemplates
