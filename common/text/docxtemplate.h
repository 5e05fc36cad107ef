#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A contract's document made from a .docx template: placeholders {{名称}} in the text of the body,
// the headers and the footers are replaced by values, even when the editor split one over several
// runs. A table row holding placeholders {{列表.字段}} is repeated once per record of that list
// (and removed when the list is empty). Every other part of the package is copied byte for byte.
namespace docxtemplate {

using Record = QHash<QString, QString>;  // field name -> value

struct Values
{
    QHash<QString, QString> fields;       // 合同编号 -> HT-1
    QHash<QString, QList<Record>> lists;  // 收付款记录 -> its records
};

struct Result
{
    QByteArray document;  // the filled .docx; empty when the template could not be read
    QStringList unknown;  // placeholders no value is known for, left in the text as they were
    QString error;        // why there is no document
};

Result fill(const QByteArray &docx, const Values &values);

// True when the bytes are a .docx (a zip package with word/document.xml).
bool isDocx(const QByteArray &bytes);

}  // namespace docxtemplate
