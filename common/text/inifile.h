#pragma once
#include <QString>
#include <QStringList>

// An INI file kept in GBK (QSettings only reads UTF-8). Keys and sections are matched without
// regard to case, as Windows does; lines it does not understand are kept as they are.
class IniFile
{
public:
    explicit IniFile(QString path);

    // Reads the file; a missing file reads as empty. False when it exists and cannot be read.
    bool load();
    // Writes the file in GBK with CR LF line ends; creates the folder when needed.
    bool save() const;

    bool exists() const;
    const QString &path() const { return m_path; }

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;

    QString m_path;
    QStringList m_lines;
};
