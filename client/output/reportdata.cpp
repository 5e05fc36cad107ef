/*
 * Keeps datasets, values and titles in hashes keyed by the lower-case name, so that lookups ignore
 * case. Beside them stand lists of the names as first written, in the order they were set. Setting
 * a name again replaces its entry but keeps its place and spelling in the list.
 */
#include "client/output/reportdata.h"

#include "common/db/dataset.h"

namespace {

void remember(QStringList &names, const QString &name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names << name;
}

}  // namespace

void ReportData::setDataset(const QString &name, const Dataset *dataset)
{
    remember(m_datasetNames, name);
    m_datasets.insert(name.toLower(), dataset);
}

const Dataset *ReportData::dataset(const QString &name) const
{
    return m_datasets.value(name.toLower());
}

void ReportData::setValue(const QString &name, const QString &value)
{
    remember(m_valueNames, name);
    m_values.insert(name.toLower(), value);
}

bool ReportData::hasValue(const QString &name) const
{
    return m_values.contains(name.toLower());
}

QString ReportData::value(const QString &name) const
{
    return m_values.value(name.toLower());
}

QStringList ReportData::fieldsOf(const QString &name) const
{
    // A name without a dataset, or with a null one, has no fields.
    const Dataset *ds = dataset(name);
    return ds ? ds->fieldNames() : QStringList();
}

void ReportData::setDatasetTitle(const QString &name, const QString &title)
{
    m_datasetTitles.insert(name.toLower(), title);
}

QString ReportData::datasetTitle(const QString &name) const
{
    return m_datasetTitles.value(name.toLower(), name);
}
