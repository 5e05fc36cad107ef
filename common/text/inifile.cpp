/*
 * Keeps a settings file as a list of lines, so comments, blank lines and order survive editing.
 * load fills the list, lookups and changes work on it alone, and nothing reaches the disk until
 * save. Section and key names are compared without regard to case, and the first match wins.
 */
#include "common/text/inifile.h"

#include "common/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isSectionLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2).trimmed();
}

// The key of a "key=value" line, or an empty string for comments and other lines.
QString keyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'#'))
        return {};
    const int eq = t.indexOf(u'=');
    // A line that starts with "=" has no key.
    return eq > 0 ? t.left(eq).trimmed() : QString();
}

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

bool IniFile::load()
{
    m_lines.clear();
    QFile file(m_path);
    // A missing file counts as an empty one; false means that an existing file could not be
    // opened.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = gbk::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(u'\n');
    // Splitting "a=1\n" leaves an empty last item; if kept, each load and save would add a blank
    // line to the file.
    while (!m_lines.isEmpty() && m_lines.last().trimmed().isEmpty())
        m_lines.removeLast();
    return true;
}

bool IniFile::save() const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // QSaveFile replaces the old file only in commit, which also reports an earlier write error.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString &line : m_lines)
        text += line + QLatin1String("\r\n");
    file.write(gbk::encode(text));
    return file.commit();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    // Stops at the next section line. `key` must not be empty, since keyOf returns an empty string
    // for comments and blank lines.
    for (int i = sectionLine + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i) {
        if (keyOf(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const int s = findSection(section);
    const int k = s >= 0 ? findKey(s, key) : -1;
    if (k < 0)
        return fallback;
    const QString &line = m_lines[k];
    // Cut at the first "=", so "a=b=c" gives "b=c". A key with nothing after it gives an empty
    // string, not the fallback.
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + value;
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty())
            m_lines << QString();
        m_lines << u'[' + section + u']' << line;
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        m_lines[k] = line;
        return;
    }
    int end = s + 1;
    while (end < m_lines.size() && !isSectionLine(m_lines[end]))
        ++end;
    // Steps back over blank lines so the new key joins its section: with "[A]", "x=1", "", "[B]",
    // end goes from 3 to 2.
    while (end > s + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    m_lines.insert(end, line);
}

void IniFile::remove(const QString &section, const QString &key)
{
    const int s = findSection(section);
    const int k = s >= 0 ? findKey(s, key) : -1;
    if (k >= 0)
        m_lines.removeAt(k);
}
