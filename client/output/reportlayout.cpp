/*
 * Parses the text of a report layout, an HTML-like format, into page settings, a font, a default
 * dataset and one flat list of bands. A Cursor walks the text once; each band's content is split
 * into literal pieces and {{…}} segments, and an include recurses into another text whose bands
 * join the same list at that spot. A format error throws ReportError with file name and line, so
 * parse() returns no half-read layout. Softer mistakes, such as an unknown format name or a
 * repeated band without a dataset, don't stop the reading; problems() gathers them afterwards. The
 * text given to a Cursor must stay alive while it reads, since it is held by reference.
 */
#include "client/output/reportlayout.h"

#include "client/output/reportformat.h"

#include "common/text/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QRegularExpression>

namespace {

// Only problems() consults this list: a name missing here is reported, not refused. Entries are
// lower case because placeholder() lowers the format, and stand without parameter because "fill:8"
// is compared as "fill".
const QStringList KnownFormats = {QStringLiteral("money"), QStringLiteral("capital"), QStringLiteral("yesno"),
                                  QStringLiteral("date"),  QStringLiteral("cndate"),  QStringLiteral("plain"),
                                  QStringLiteral("fill"),  QStringLiteral("amount")};

// Where the text is: the position in the file, for error messages.
class Cursor
{
public:
    Cursor(const QString &text, QString name) : m_text(text), m_name(std::move(name)) {}

    // Always throws, and the callers count on it: bandKind() and pageSize(), for instance,
    // dereference an iterator right after the check that calls this.
    [[noreturn]] void fail(const QString &what, int at) const
    {
        throw ReportError(QStringLiteral("报表文件格式错误：%1 第 %2 行：%3").arg(m_name).arg(lineAt(at)).arg(what));
    }
    [[noreturn]] void fail(const QString &what) const { fail(what, m_pos); }
    int lineAt(int at) const { return int(QStringView(m_text).left(at).count(u'\n')) + 1; }

    // Skips white space and <!-- comments -->.
    void skipSpace()
    {
        // White space and comments may alternate, so both are tried again until neither is found.
        // At the end of the text mid() gives an empty string and the loop returns.
        for (;;) {
            while (m_pos < m_text.size() && m_text[m_pos].isSpace())
                ++m_pos;
            if (!m_text.mid(m_pos, 4).startsWith(QLatin1String("<!--")))
                return;
            const int end = int(m_text.indexOf(QLatin1String("-->"), m_pos));
            if (end < 0)
                fail(QStringLiteral("注释没有结束"));
            m_pos = end + 3;
        }
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool lookingAt(const QString &word) const
    {
        // A prefix test that ignores case and moves nothing; the caller consumes the word with
        // openTag() or advance().
        return QStringView(m_text).mid(m_pos).startsWith(word, Qt::CaseInsensitive);
    }
    // Reads "<name attrs>" and gives the attributes' text.
    QString openTag(const QString &name)
    {
        const int start = m_pos;
        if (!lookingAt(QLatin1Char('<') + name))
            fail(QStringLiteral("这里应是 <%1>").arg(name));
        // The first '>' ends the tag even inside quotes, so an attribute value can't contain one.
        const int end = int(m_text.indexOf(QLatin1Char('>'), m_pos));
        if (end < 0)
            fail(QStringLiteral("<%1> 没有结束").arg(name), start);
        m_pos = end + 1;
        // For <band kind="rows"> at start 0 the '>' is at 17 and the name has 4 letters: 12
        // characters from position 5, the leading space included. A '/' before the '>' stays in
        // the result.
        return m_text.mid(start + 1 + name.size(), end - start - 1 - name.size());
    }
    // The text up to `close`, which is passed over.
    QString until(const QString &close, int openedAt)
    {
        const int end = int(m_text.indexOf(close, m_pos, Qt::CaseInsensitive));
        // The error points at the opening tag, since the end of the text would tell the author
        // nothing. The first match closes, so a band can't hold another band.
        if (end < 0)
            fail(QStringLiteral("缺少 %1").arg(close), openedAt);
        QString inside = m_text.mid(m_pos, end - m_pos);
        m_pos = end + int(close.size());
        return inside;
    }
    int pos() const { return m_pos; }
    void advance(int n) { m_pos += n; }

private:
    const QString &m_text;
    QString m_name;
    int m_pos = 0;
};

// name="value" pairs; anything else, or a name not in `allowed`, is a format error.
QHash<QString, QString> attributes(const QString &text, const QStringList &allowed, const Cursor &cur, int at)
{
    // The pattern takes the white space on both sides, and the match is anchored at pos, so pairs
    // must follow one another without anything between them.
    static const QRegularExpression pair(QStringLiteral(R"(\s*([A-Za-z][\w-]*)\s*=\s*"([^"]*)\"\s*)"));
    QHash<QString, QString> result;
    int pos = 0;
    while (pos < text.size()) {
        const QRegularExpressionMatch m =
            pair.match(text, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            if (text.mid(pos).trimmed().isEmpty())
                break;
            cur.fail(QStringLiteral("属性写法不对：%1").arg(text.mid(pos).trimmed()), at);
        }
        // Names are lowered before the lookup, so `allowed` must be given in lower case. Values
        // keep their case.
        const QString name = m.captured(1).toLower();
        if (!allowed.contains(name))
            cur.fail(QStringLiteral("未知的属性“%1”").arg(name), at);
        // A name written twice keeps its last value.
        result.insert(name, m.captured(2));
        pos = int(m.capturedEnd());
    }
    return result;
}

ReportSegment literal(const QString &text)
{
    ReportSegment s;
    s.text = text;
    return s;
}

ReportSegment placeholder(const QString &inside, const Cursor &cur, int at)
{
    ReportSegment s;
    QString head = inside.trimmed();
    const int bar = int(head.indexOf(u'|'));
    // Only the first bar separates field from format: "day | cndate|fill:8" gives the head "day"
    // and the whole chain "cndate|fill:8". The chain is lowered with its parameters.
    if (bar >= 0) {
        s.format = head.mid(bar + 1).trimmed().toLower();
        head = head.left(bar).trimmed();
    }
    // Splits at the first dot: "orders.total" is field total of dataset orders. Without a dot
    // indexOf gives -1, so mid(0) takes the whole name and the dataset stays empty.
    const auto fieldOf = [&s](const QString &name) {
        const int dot = int(name.indexOf(u'.'));
        s.dataset = dot >= 0 ? name.left(dot).trimmed() : QString();
        s.field = name.mid(dot + 1).trimmed();
    };
    // These words are reserved: {{page}} is the page number kind, never a field. A field of that
    // name is reached with its dataset, as in {{orders.page}}, which matches none of them and ends
    // as a Field.
    const QString word = head.toLower();
    if (word == QLatin1String("page"))
        s.kind = ReportSegment::Page;
    else if (word == QLatin1String("pages"))
        s.kind = ReportSegment::Pages;
    else if (word == QLatin1String("today"))
        s.kind = ReportSegment::Today;
    else if (word == QLatin1String("count"))
        s.kind = ReportSegment::Count;
    else if (word.startsWith(QLatin1String("value:"))) {
        s.kind = ReportSegment::Value;
        // Cut from head, not from the lowered word, so the name keeps its case; 6 is the length of
        // "value:".
        s.text = head.mid(6).trimmed();
    } else if (word.startsWith(QLatin1String("sum:"))) {
        s.kind = ReportSegment::Sum;
        fieldOf(head.mid(4));
    } else {
        s.kind = ReportSegment::Field;
        fieldOf(head);
    }
    // A Value carries its name in text, a Field or Sum in field; the other kinds need none.
    // "orders." fails here too, as nothing follows the dot.
    const bool named = s.kind == ReportSegment::Value ? !s.text.isEmpty() : !s.field.isEmpty();
    if (!named && (s.kind == ReportSegment::Value || s.kind == ReportSegment::Sum || s.kind == ReportSegment::Field))
        cur.fail(QStringLiteral("{{%1}} 没有写字段名").arg(inside), at);
    return s;
}

// Splits band text into literal text and {{…}}; `offset` is where the text stands in the file.
ReportTemplate compileTemplate(const QString &text, const Cursor &cur, int offset)
{
    // "No {{count}} rows" has open at 3 and close at 10: the literal "No ", then mid(5, 5) =
    // "count", then pos 12 and the literal " rows". Empty text gives an empty template.
    ReportTemplate result;
    int pos = 0;
    while (pos < text.size()) {
        const int open = int(text.indexOf(QLatin1String("{{"), pos));
        const int literalEnd = open < 0 ? int(text.size()) : open;
        // Adjacent placeholders, or one at the very start, leave no empty literal between them.
        if (literalEnd > pos)
            result.push_back(literal(text.mid(pos, literalEnd - pos)));
        if (open < 0)
            break;
        const int close = int(text.indexOf(QLatin1String("}}"), open + 2));
        // open counts from the start of this text; adding offset makes it a position in the file,
        // which the line number needs.
        if (close < 0)
            cur.fail(QStringLiteral("“{{”没有对应的“}}”"), offset + open);
        result.push_back(placeholder(text.mid(open + 2, close - open - 2), cur, offset + open));
        pos = close + 2;
    }
    return result;
}

bool isBareRow(const QString &html)
{
    return html.trimmed().startsWith(QLatin1String("<tr"), Qt::CaseInsensitive);
}

// The cells of a band that is one <tr> of <td> cells holding only text and {{…}}, with at most
// width="N%" and align=; empty when the band is anything else.
std::vector<ReportCell> plainCells(const QString &html, const Cursor &cur, int offset)
{
    // A <tr> with attributes doesn't match. Two rows do match as one, because .* runs to the last
    // </tr>, but then the </tr> between them fails the cell pattern and the band counts as not
    // plain.
    static const QRegularExpression row(QStringLiteral(R"(^\s*<tr\s*>(.*)</tr>\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    // Excluding '<' and '&' keeps out nested tags and entities, whose characters would otherwise
    // be taken as literal cell text.
    static const QRegularExpression cell(QStringLiteral(R"(\s*<td(\s[^>]*)?>([^<&]*)</td>\s*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression percent(QStringLiteral(R"(^\s*(\d+(?:\.\d+)?)\s*%\s*$)"));
    const QRegularExpressionMatch m = row.match(html);
    if (!m.hasMatch())
        return {};
    const QString cellsText = m.captured(1);
    std::vector<ReportCell> cells;
    int pos = 0;
    while (pos < cellsText.size()) {
        const QRegularExpressionMatch c =
            cell.match(cellsText, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        // One cell that doesn't fit discards the cells already read: the result covers the whole
        // row or is empty.
        if (!c.hasMatch())
            return {};
        ReportCell rc;
        static const QRegularExpression attr(QStringLiteral(R"(\s*([A-Za-z]+)\s*=\s*"([^"]*)\"\s*)"));
        const QString attrs = c.captured(1);
        int ap = 0;
        while (ap < attrs.size()) {
            const QRegularExpressionMatch a =
                attr.match(attrs, ap, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!a.hasMatch()) {
                if (!attrs.mid(ap).trimmed().isEmpty())
                    return {};
                break;
            }
            const QString name = a.captured(1).toLower(), value = a.captured(2).trimmed().toLower();
            const QRegularExpressionMatch w = percent.match(value);
            // width="40%" gives 40, while width="40" has no percent sign, falls through to the
            // last test and makes the band not plain. align="left" is accepted and leaves the
            // cell's alignment as it was.
            if (name == QLatin1String("width") && w.hasMatch())
                rc.widthPercent = w.captured(1).toDouble();
            else if (name == QLatin1String("align") && value == QLatin1String("right"))
                rc.align = Qt::AlignRight;
            else if (name == QLatin1String("align") && value == QLatin1String("center"))
                rc.align = Qt::AlignHCenter;
            else if (name != QLatin1String("align") || value != QLatin1String("left"))
                return {};
            ap = int(a.capturedEnd());
        }
        // Runs of white space become one space and the ends are trimmed, close to how HTML would
        // show them, since these cells don't go through an HTML renderer.
        rc.content = compileTemplate(c.captured(2).simplified(), cur, offset);
        cells.push_back(std::move(rc));
        pos = int(c.capturedEnd());
    }
    return cells;
}

ReportBand::Kind bandKind(const QString &name, const Cursor &cur, int at)
{
    static const QHash<QString, ReportBand::Kind> kinds = {
        {QStringLiteral("title"), ReportBand::Title},   {QStringLiteral("pageheader"), ReportBand::PageHeader},
        {QStringLiteral("header"), ReportBand::Header}, {QStringLiteral("rows"), ReportBand::Rows},
        {QStringLiteral("empty"), ReportBand::Empty},   {QStringLiteral("summary"), ReportBand::Summary},
        {QStringLiteral("text"), ReportBand::Text},     {QStringLiteral("pagefooter"), ReportBand::PageFooter}};
    // A <band> without kind arrives here as an empty name and fails like an unknown one.
    const auto it = kinds.constFind(name.trimmed().toLower());
    if (it == kinds.constEnd())
        cur.fail(QStringLiteral("未知的区段类型“%1”").arg(name), at);
    return *it;
}

QPageSize pageSize(const QString &name, const Cursor &cur, int at)
{
    static const QHash<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal}};
    const auto it = sizes.constFind(name.trimmed().toLower());
    if (it == sizes.constEnd())
        cur.fail(QStringLiteral("未知的纸张“%1”").arg(name), at);
    return QPageSize(*it);
}

// "top right bottom left" in millimetres.
QMarginsF margins(const QString &text, const Cursor &cur, int at)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    QList<qreal> mm;
    for (const QString &p : parts) {
        bool ok = false;
        mm << p.toDouble(&ok);
        if (!ok || mm.back() < 0)
            mm.clear();
    }
    if (mm.size() != 4)
        cur.fail(QStringLiteral("页边距应是四个毫米数（上 右 下 左）：%1").arg(text), at);
    // QMarginsF takes left, top, right, bottom, while the text runs clockwise from the top: "15 10
    // 15 20" becomes left 20, top 15, right 10, bottom 15.
    return QMarginsF(mm[3], mm[0], mm[1], mm[2]);
}

QFont fontOf(const QString &text, const Cursor &cur, int at)
{
    const QStringList parts = text.split(u',');
    // Exactly one comma is required; parts[1] is read only once that is known. The size must be
    // above zero, since setPointSizeF doesn't take zero or less.
    bool ok = parts.size() == 2;
    const qreal size = ok ? parts[1].trimmed().toDouble(&ok) : 0;
    if (!ok || size <= 0)
        cur.fail(QStringLiteral("字体应写成“字体名,磅数”：%1").arg(text), at);
    QFont font;
    // The layout's family first; where it is missing (SimSun off Windows), a Chinese sans-serif
    // family for every character, not a Latin serif for the digits and a sans-serif for the rest.
    font.setFamilies({parts[0].trimmed(), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")});
    // The hint guides font matching when none of the families above is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    return font;
}

// One <band> at the cursor.
ReportBand readBand(Cursor &cur)
{
    // Taken before openTag() moves the cursor, so errors and band.line name the line where the tag
    // begins.
    const int bandAt = cur.pos();
    const QHash<QString, QString> b = attributes(cur.openTag(QStringLiteral("band")),
                                                 {QStringLiteral("kind"), QStringLiteral("dataset")}, cur, bandAt);
    ReportBand band;
    band.kind = bandKind(b.value(QStringLiteral("kind")), cur, bandAt);
    band.dataset = b.value(QStringLiteral("dataset")).trimmed();
    band.line = cur.lineAt(bandAt);
    // The content's start must be noted before until() passes over it; placeholder errors are
    // placed from here.
    const int contentAt = cur.pos();
    band.html = cur.until(QStringLiteral("</band>"), bandAt);
    band.content = compileTemplate(band.html, cur, contentAt);
    // Only content gets the table around it. band.html stays as written, which plainCells() relies
    // on, as its pattern must begin at the <tr>.
    if (isBareRow(band.html)) {
        // a bare row goes into a full-width table without spacing, so header and rows line up
        band.content.insert(band.content.begin(),
                            literal(QStringLiteral(R"(<table width="100%" cellspacing="0" cellpadding="2">)")));
        band.content.push_back(literal(QStringLiteral("</table>")));
    }
    // For the other kinds cells stays empty, the same as for a row that isn't plain.
    if (band.kind == ReportBand::Rows)
        band.cells = plainCells(band.html, cur, contentAt);
    return band;
}

QString installedFolder();

// A file of shared bands that a layout includes: a name in the layout's folder or a folder below
// it, never a path that leads out of it.
QString includedFileOf(const QString &name, const QString &folder, const Cursor &cur, int at)
{
    // Empty means the name has a form that isn't accepted. Whether the file exists isn't known
    // yet; includedText() finds out when it opens it.
    QString file = ReportLayout::includedFile(name, folder);
    if (file.isEmpty())
        cur.fail(QStringLiteral("<include> 应写报表文件夹中的文件名，如 common/pagefooter.html：%1").arg(name), at);
    return file;
}

// Where included names are looked for, and the texts that stand in for some of those files.
struct Includes
{
    QString folder;
    // Refers to the argument of parse(), so an Includes is of use only during that call.
    const ReportLayout::IncludedText &texts;
};

// Declared ahead because include() and readBands() call each other.
void readBands(Cursor &cur, std::vector<ReportBand> &bands, const Includes &includes, int depth);

QString includedText(const QString &name, const Includes &includes, const Cursor &cur, int at)
{
    // The name is checked before the callback is asked, so a text standing in for a file obeys the
    // same naming rule as a file on disk.
    const QString file = includedFileOf(name, includes.folder, cur, at);
    // The callback may be unset, and may answer nullopt for a name it doesn't hold; both lead to
    // the file on disk.
    if (includes.texts) {
        if (std::optional<QString> given = includes.texts(name.trimmed()))
            return *given;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        cur.fail(QStringLiteral("无法读取包含的文件 %1").arg(name), at);
    return QString::fromUtf8(f.readAll());
}

// The bands of an included file, where the <include> stands.
void include(Cursor &cur, std::vector<ReportBand> &bands, const Includes &includes, int depth)
{
    constexpr int DeepestInclude = 4;  // deeper is a file including itself
    const int at = cur.pos();
    QString tag = cur.openTag(QStringLiteral("include")).trimmed();
    // openTag() cuts at '>' and leaves the slash, which attributes() would reject as a malformed
    // pair.
    if (tag.endsWith(u'/'))
        tag.chop(1);  // <include file="…"/>
    const QHash<QString, QString> a = attributes(tag, {QStringLiteral("file")}, cur, at);
    if (!a.contains(QStringLiteral("file")))
        cur.fail(QStringLiteral("<include> 没有写 file"), at);
    // The layout itself is depth 0, so includes may nest four deep. A file that includes itself is
    // read at depths 1 to 4, and its tag at depth 4 fails instead of recursing without end.
    if (depth >= DeepestInclude)
        cur.fail(QStringLiteral("<include> 套得太深（文件包含了自己？）"), at);
    const QString name = a.value(QStringLiteral("file"));
    const QString text = includedText(name, includes, cur, at);
    // inner keeps a reference to text, which lives in this function until readBands() has
    // returned.
    Cursor inner(text, name.trimmed());
    // The new bands are marked by index, as push_back may reallocate the vector and would
    // invalidate an iterator.
    const size_t first = bands.size();
    readBands(inner, bands, includes, depth + 1);
    for (size_t i = first; i < bands.size(); ++i)
        if (bands[i].file.isEmpty())  // not one of a file included in turn
            bands[i].file = name.trimmed();
}

// Bands and includes up to </report>, or to the end of an included file.
void readBands(Cursor &cur, std::vector<ReportBand> &bands, const Includes &includes, int depth)
{
    for (;;) {
        cur.skipSpace();
        // Running out of text is the normal end of an included file, but in the layout itself it
        // means the closing tag is missing.
        if (cur.atEnd()) {
            if (depth == 0)
                cur.fail(QStringLiteral("缺少 </report>"));
            return;
        }
        // Tested at depth 0 only: a </report> in an included file falls through to the error
        // below.
        if (depth == 0 && cur.lookingAt(QStringLiteral("</report>"))) {
            // 9 is the length of "</report>". Only white space and comments may follow it.
            cur.advance(9);
            cur.skipSpace();
            if (!cur.atEnd())
                cur.fail(QStringLiteral("</report> 之后不应再有内容"));
            return;
        }
        if (cur.lookingAt(QStringLiteral("<include"))) {
            include(cur, bands, includes, depth);
            continue;
        }
        if (!cur.lookingAt(QStringLiteral("<band")))
            cur.fail(depth == 0 ? QStringLiteral("这里应是 <band>、<include> 或 </report>")
                                : QStringLiteral("这里应是 <band> 或 <include>"));
        bands.push_back(readBand(cur));
    }
}

QString installedFolder()
{
    // The file name serves only to obtain a path, from which the folder is taken.
    return QFileInfo(ReportLayout::installedFile(QStringLiteral("README"))).absolutePath();
}

}  // namespace

// what() carries the message as UTF-8, while m_text keeps the QString so that it needn't be
// converted back.
ReportError::ReportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text)
{}

QString ReportLayout::installedFile(const QString &baseName)
{
    // Takes the bare name: "invoice" asks for "report/invoice.html".
    return shippedFile(QStringLiteral("report/") + baseName + QStringLiteral(".html"));
}

ReportLayout ReportLayout::load(const QString &file)
{
    QFile f(file);
    // Tested apart from open(), so a wrong path gets its own message rather than a general read
    // error.
    if (!f.exists())
        throw ReportError(QStringLiteral("报表文件不存在：%1").arg(QFileInfo(file).absoluteFilePath()));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("无法读取报表文件：%1（%2）").arg(QFileInfo(file).absoluteFilePath(), f.errorString()));
    // The file's own folder goes along, so its includes are looked for beside it first.
    return parse(QString::fromUtf8(f.readAll()), QFileInfo(file).fileName(), QFileInfo(file).absolutePath());
}

QString ReportLayout::includedFile(const QString &name, const QString &folder)
{
    // "common/pagefooter.html" passes. A dot is allowed only in the final ".html", so "../x.html"
    // doesn't, nor does a leading slash, a backslash or a drive letter.
    static const QRegularExpression safe(QStringLiteral(R"(^[\w\-]+(/[\w\-]+)*\.html$)"));
    const QString trimmed = name.trimmed();
    if (!safe.match(trimmed).hasMatch())
        return {};
    // a layout copied elsewhere finds the shipped ones
    const QString beside = QDir(folder).filePath(trimmed);
    // A file beside the layout wins over the installed one of the same name. The installed path is
    // returned without a look at the disk, so a non-empty result doesn't mean the file is there.
    return QFileInfo::exists(beside) ? beside : QDir(installedFolder()).filePath(trimmed);
}

ReportLayout ReportLayout::parse(const QString &text, const QString &name, const QString &folder,
                                 const IncludedText &included)
{
    Cursor cur(text, name);
    ReportLayout layout;
    cur.skipSpace();
    const int reportAt = cur.pos();
    const QHash<QString, QString> attrs =
        attributes(cur.openTag(QStringLiteral("report")),
                   {QStringLiteral("page"), QStringLiteral("orientation"), QStringLiteral("margins"),
                    QStringLiteral("font"), QStringLiteral("dataset")},
                   cur, reportAt);
    // The default applies only when the attribute is absent; orientation="" is an error, and so is
    // an empty page or font.
    const QString orientation = attrs.value(QStringLiteral("orientation"), QStringLiteral("portrait")).toLower();
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        cur.fail(QStringLiteral("方向应是 portrait 或 landscape：%1").arg(orientation), reportAt);
    layout.m_page =
        QPageLayout(pageSize(attrs.value(QStringLiteral("page"), QStringLiteral("A4")), cur, reportAt),
                    orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
                    margins(attrs.value(QStringLiteral("margins"), QStringLiteral("15 15 15 15")), cur, reportAt),
                    QPageLayout::Millimeter);
    layout.m_font = fontOf(attrs.value(QStringLiteral("font"), QStringLiteral("SimSun,10")), cur, reportAt);
    layout.m_dataset = attrs.value(QStringLiteral("dataset")).trimmed();
    // Without a folder, as for text that comes from no file, includes come from the installed
    // ones. Depth 0 makes the closing tag compulsory.
    readBands(cur, layout.m_bands, {folder.isEmpty() ? installedFolder() : folder, included}, 0);
    return layout;
}

QString ReportLayout::datasetOf(const ReportBand &band) const
{
    // May still be empty when neither the band nor the report names one; problems() reports that
    // for the kinds that need a dataset.
    return band.dataset.isEmpty() ? m_dataset : band.dataset;
}

QStringList ReportLayout::problems() const
{
    QStringList found;
    for (const ReportBand &band : m_bands) {
        // a line of an included file says which file
        const QString where = band.file.isEmpty() ? QStringLiteral("第 %1 行").arg(band.line)
                                                  : QStringLiteral("%1 第 %2 行").arg(band.file).arg(band.line);
        // These kinds belong to a list of rows, so they need a dataset; title, text and the page
        // bands may do without.
        const bool repeated = band.kind == ReportBand::Header || band.kind == ReportBand::Rows ||
            band.kind == ReportBand::Empty || band.kind == ReportBand::Summary;
        if (repeated && datasetOf(band).isEmpty())
            found << QStringLiteral("%1的区段没有指定数据集").arg(where);
        const auto check = [&](const ReportTemplate &t) {
            for (const ReportSegment &s : t) {
                // An empty format gives an empty chain and so no message. In "cndate|fill:8" the
                // names checked are cndate and fill, but a message quotes the part with its
                // parameter.
                for (const QString &format : reportformat::chainOf(s.format)) {
                    if (!KnownFormats.contains(reportformat::nameOf(format)))
                        found << QStringLiteral("%1的区段用了未知的格式“%2”").arg(where, format);
                }
            }
        };
        // Checking content is enough: the cells are compiled from the same text and would only
        // repeat its messages.
        check(band.content);
    }
    // An unknown format used in several cells of one band gives the same message each time; one is
    // kept, in the order found.
    found.removeDuplicates();
    return found;
}
