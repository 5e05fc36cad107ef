#include "client/output/layoutedit.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <vector>

namespace layoutedit {
namespace {

constexpr int NewColumnPercent = 10;

struct BandSpan
{
    qsizetype contentStart = -1;
    qsizetype contentEnd = -1;  // where "</band>" starts
};

QString attribute(const QString &attributes, const QString &name)
{
    const QRegularExpression re(QStringLiteral(R"re((?:^|\s)%1\s*=\s*"([^"]*)")re").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(attributes).captured(1);
}

// The band of `kind` for `dataset` (its own dataset attribute, else the report's).
BandSpan findBand(const QString &layout, const QString &kind, const QString &dataset)
{
    const QString reportDataset = attribute(
        QRegularExpression(QStringLiteral("<report\\b([^>]*)>")).match(layout).captured(1), QStringLiteral("dataset"));
    const QRegularExpression band(QStringLiteral("<band\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = band.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString own = attribute(m.captured(1), QStringLiteral("dataset"));
        if (own.isEmpty())
            own = reportDataset;
        if (attribute(m.captured(1), QStringLiteral("kind")).compare(kind, Qt::CaseInsensitive) != 0 ||
            own.compare(dataset, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype end = layout.indexOf(QLatin1String("</band>"), m.capturedEnd(), Qt::CaseInsensitive);
        if (end >= 0)
            return {m.capturedEnd(), end};
    }
    return {};
}

const QRegularExpression &cellPattern()
{
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>(.*?)</td>)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    return cell;
}

const QRegularExpression &widthPattern()
{
    static const QRegularExpression width(QStringLiteral(R"re(width\s*=\s*"(\d+(?:\.\d+)?)%")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    return width;
}

// The band's cells with their widths narrowed by a tenth, and a new last cell dressed like the
// old last one, holding `content` (with "%1" standing for the cell's old content).
std::optional<QString> withNewCell(QString band, const QString &content)
{
    const qsizetype rowEnd = band.lastIndexOf(QLatin1String("</tr>"), -1, Qt::CaseInsensitive);
    if (rowEnd < 0)
        return std::nullopt;
    QString row = band.left(rowEnd);
    QRegularExpressionMatch last;
    for (auto it = cellPattern().globalMatch(row); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    // "<b>合同编号</b>" keeps its dressing around the new title
    QString inner = last.captured(2);
    const QString old = inner.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
    QString dressed = last.captured(2);
    if (old.isEmpty())
        dressed = content;
    else
        dressed.replace(old, content);
    QString attrs = last.captured(1);
    attrs.replace(widthPattern(), QStringLiteral("width=\"%1%\"").arg(NewColumnPercent));
    const QString cell = QStringLiteral("<td%1>%2</td>").arg(attrs, dressed);
    QString narrowed;
    qsizetype from = 0;
    for (auto it = widthPattern().globalMatch(row); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        const double percent = w.captured(1).toDouble() * (100 - NewColumnPercent) / 100.0;
        narrowed += row.mid(from, w.capturedStart() - from) +
            QStringLiteral("width=\"%1%\"").arg(std::round(percent * 10) / 10);
        from = w.capturedEnd();
    }
    narrowed += row.mid(from);
    return narrowed + cell + band.mid(rowEnd);
}

}  // namespace

std::optional<QString> addColumn(const QString &layout, const QString &dataset, const QString &field,
                                 const QString &title)
{
    QString result = layout;
    const BandSpan rows = findBand(result, QStringLiteral("rows"), dataset);
    if (rows.contentStart < 0)
        return std::nullopt;
    const auto newRows = withNewCell(result.mid(rows.contentStart, rows.contentEnd - rows.contentStart),
                                     QStringLiteral("{{%1}}").arg(field));
    if (!newRows)
        return std::nullopt;
    result.replace(rows.contentStart, rows.contentEnd - rows.contentStart, *newRows);
    const BandSpan header = findBand(result, QStringLiteral("header"), dataset);
    if (header.contentStart >= 0) {
        const auto newHeader = withNewCell(result.mid(header.contentStart, header.contentEnd - header.contentStart),
                                           title.toHtmlEscaped());
        if (newHeader)
            result.replace(header.contentStart, header.contentEnd - header.contentStart, *newHeader);
    }
    return result;
}

}  // namespace layoutedit
