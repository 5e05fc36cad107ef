#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

class Dataset;

// What a report prints: datasets under the names the layouts use (RMDBDataSet1 …, or any name)
// and named values such as the company name. The datasets must outlive the report.
class ReportData
{
public:
    void setDataset(const QString &name, const Dataset *dataset);
    // Case-insensitive; null when no dataset has that name.
    const Dataset *dataset(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    bool hasValue(const QString &name) const;
    QString value(const QString &name) const;

    // For the designer: what can be inserted, in the order it was set.
    QStringList datasetNames() const { return m_datasetNames; }
    QStringList fieldsOf(const QString &name) const;
    QStringList valueNames() const { return m_valueNames; }
    // What the designer calls a dataset ("收付款记录"); its name when none is set.
    void setDatasetTitle(const QString &name, const QString &title);
    QString datasetTitle(const QString &name) const;

private:
    QStringList m_datasetNames, m_valueNames;
    QHash<QString, const Dataset *> m_datasets;  // by lower-case name
    QHash<QString, QString> m_values;            // by lower-case name
    QHash<QString, QString> m_datasetTitles;     // by lower-case name
};
