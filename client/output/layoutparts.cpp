/*
 * Reads a layout together with the files it includes, each as a part with its own text, and writes
 * single files back. read() makes the layout the first part, and includedBy() adds the rest depth
 * first, with the set of include names already met shared through the recursion. Names come from a
 * regular expression run over the text without its comments, and ReportLayout::includedFile()
 * turns a name into a path. otherLayoutsIncluding() runs read() over the neighbouring layouts to
 * find who else prints a part.
 */
#include "client/output/layoutparts.h"

#include "client/output/reportlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <optional>

namespace layoutparts {
namespace {

std::optional<QString> readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

QString withoutComments(QString text)
{
    // The lazy match stops at the first closing mark, so text between two comments stays; the dot
    // has to match line ends for comments of several lines.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return text.remove(comment);
}

bool isLayout(const QString &text)
{
    return withoutComments(text).trimmed().startsWith(QLatin1String("<report"), Qt::CaseInsensitive);
}

void addIncluded(const QString &text, const QString &folder, QList<LayoutPart> &parts, QSet<QString> &known)
{
    for (const QString &include : includesOf(text)) {
        const QString file = ReportLayout::includedFile(include, folder);
        if (file.isEmpty() || known.contains(include))
            continue;
        // Known before it is read, so files that include each other end the recursion, and an
        // unreadable file is not tried again under the same name.
        known.insert(include);
        const std::optional<QString> read = readText(file);
        if (!read)
            continue;
        parts.push_back({include, file, nameOf(*read, include), *read});
        // The folder stays the layout's at every depth: names in an included file are not looked
        // up relative to that file.
        addIncluded(*read, folder, parts, known);
    }
}

// The folder the part's name was looked up in: common/x.html of /a/report is /a/report/common/x.html.
QString reportFolderOf(const LayoutPart &part)
{
    QDir folder = QFileInfo(part.file).absoluteDir();
    for (qsizetype i = part.include.count(u'/'); i > 0; --i)
        folder.cdUp();
    return folder.absolutePath();
}

}  // namespace

QList<LayoutPart> read(const QString &layoutFile)
{
    const std::optional<QString> text = readText(layoutFile);
    if (!text)
        return {};
    QSet<QString> known;
    return QList<LayoutPart>{{QString(), layoutFile, QFileInfo(layoutFile).fileName(), *text}} +
        includedBy(*text, QFileInfo(layoutFile).absolutePath(), known);
}

QList<LayoutPart> includedBy(const QString &text, const QString &folder, QSet<QString> &known)
{
    QList<LayoutPart> parts;
    addIncluded(text, folder, parts, known);
    return parts;
}

QStringList includesOf(const QString &text)
{
    static const QRegularExpression include(QStringLiteral(R"re(<include\b[^>]*\bfile\s*=\s*"([^"]*)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = include.globalMatch(withoutComments(text)); it.hasNext();)
        names << it.next().captured(1).trimmed();
    return names;
}

QString nameOf(const QString &text, const QString &include)
{
    static const QRegularExpression comment(QStringLiteral(R"(^\s*<!--(.*?)-->)"));
    static const QRegularExpression end(QStringLiteral("[：:。.]"));
    const QString firstLine = text.section(u'\n', 0, 0);
    const QString said = comment.match(firstLine).captured(1);
    // Without a colon or full stop indexOf() gives -1, and left(-1) is the whole comment.
    const QString name = said.left(said.indexOf(end)).trimmed();
    return name.isEmpty() ? QFileInfo(include).fileName() : name;
}

QString labelOf(const LayoutPart &part)
{
    return part.include.isEmpty() ? QStringLiteral("本报表（%1）").arg(QFileInfo(part.file).fileName())
                                  : QStringLiteral("共用：%1（%2）").arg(part.name, part.include);
}

QStringList otherLayoutsIncluding(const LayoutPart &part, const QString &layoutFile)
{
    // Canonical paths, so that the edited file is recognised through a link or another spelling of
    // its path.
    const QString edited = QFileInfo(layoutFile).canonicalFilePath();
    QStringList found;
    const QDir folder(reportFolderOf(part));
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (file.canonicalFilePath() == edited)
            continue;
        const QList<LayoutPart> parts = read(file.filePath());
        const bool includes =
            std::any_of(parts.begin(), parts.end(), [&](const LayoutPart &p) { return p.include == part.include; });
        // An unreadable file gives no parts, so `includes` is false and front() is not reached.
        if (includes && isLayout(parts.front().text))
            found << file.fileName();
    }
    return found;
}

bool write(const QString &file, const QString &text)
{
    // QSaveFile writes beside the target and replaces it only in commit(); after a failure the old
    // file is still there.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0 && out.commit();
}

}  // namespace layoutparts
