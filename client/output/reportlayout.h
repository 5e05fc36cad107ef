#pragma once
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// A layout file that cannot be used; text() is the message the error box shows.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// One {{…}} of a band, or the literal text between them.
struct ReportSegment
{
    enum Kind { Literal, Field, Value, Page, Pages, Today, Count, Sum };
    Kind kind = Literal;
    QString text;     // the literal text, or the name of a value
    QString dataset;  // empty: the band's dataset
    QString field;
    QString format;
};
using ReportTemplate = std::vector<ReportSegment>;

// One cell of a row band that is painted directly, without an HTML layout.
struct ReportCell
{
    ReportTemplate content;
    qreal widthPercent = 0;  // 0: a share of what the other cells leave
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReportBand
{
    enum Kind { Title, PageHeader, Header, Rows, Empty, Summary, Text, PageFooter };
    Kind kind = Text;
    QString dataset;  // empty: the report's dataset
    QString html;     // as written
    ReportTemplate content;
    std::vector<ReportCell> cells;  // set when the band is one row of plain cells
    int line = 0;                   // where the band starts in the file
    QString file;  // the included file it stands in, as the <include> names it; empty in the layout's own

    bool isPlainRow() const { return !cells.empty(); }
};

// A report layout file: the page, the default font and dataset, and the bands in file order.
class ReportLayout
{
public:
    // Reads and parses a layout file; throws ReportError.
    static ReportLayout load(const QString &file);
    // The file of the layout `baseName` in the report folder beside the program.
    static QString installedFile(const QString &baseName);
    // The text of an included file by the name its <include> gives, in place of the file's own;
    // nullopt reads the file.
    using IncludedText = std::function<std::optional<QString>(const QString &includeName)>;
    // Parses layout text; `name` names it in error messages, and its <include file="…"/> elements
    // name files in `folder` (the installed report folder when empty), whose texts `included` may
    // give instead. Throws ReportError.
    static ReportLayout parse(const QString &text, const QString &name, const QString &folder = QString(),
                              const IncludedText &included = IncludedText());
    // Where <include file="`name`"/> of a layout in `folder` is read from: beside the layout, else
    // in the installed report folder. Empty for a name an include may not give.
    static QString includedFile(const QString &name, const QString &folder);

    const QPageLayout &pageLayout() const { return m_page; }
    const QFont &font() const { return m_font; }
    const QString &dataset() const { return m_dataset; }
    const std::vector<ReportBand> &bands() const { return m_bands; }
    // The band's dataset name, else the report's.
    QString datasetOf(const ReportBand &band) const;

    // What the layout itself gets wrong (a repeated band without a dataset, an unknown format);
    // the report prints anyway.
    QStringList problems() const;

private:
    QPageLayout m_page;
    QFont m_font;
    QString m_dataset;
    std::vector<ReportBand> m_bands;
};
