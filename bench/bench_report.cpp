// The contract list of 100,000 contracts as a report: time to the first page painted and to the
// whole PDF, against QPdfWriter writing the same text lines directly. Prints figures; never fails
// on them.
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/output/reportdocument.h"
#include "client/output/reportformat.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Contracts = 100000;

// One column of the made-up list: the pactinfo field it shows, its heading, its share of the width
// and whether it is aligned right.
struct Column
{
    const char *field;
    const char *title;
    int percent;
    bool right;
};
// The percentages add up to 100 (12 + 24 + 10 + 12 + 10 + 8 + 8 + 8 + 8), so a column added here
// has to take its share from the others.
const Column Columns[] = {
    {"htbh", "合同编号", 12, false}, {"htmc", "合同名称", 24, false},   {"htfl", "合同分类", 10, false},
    {"htje", "合同金额", 12, true},  {"htqdrq", "签订日期", 10, false}, {"htzt", "合同状态", 8, false},
    {"zrr", "责任人", 8, false},     {"ywy", "业务员", 8, false},       {"htjf", "甲方", 8, false}};

// A list layout like the contract list print: landscape, titles repeated, count and total.
QString listLayout()
{
    QString header, cells;
    for (const Column &c : Columns) {
        // For the amount column this gives width="12%" align="right"; the percent sign after the
        // first place stays in the text as the unit.
        const QString attrs = QStringLiteral(R"( width="%1%"%2)")
                                  .arg(c.percent)
                                  .arg(c.right ? QStringLiteral(R"( align="right")") : QString());
        // Passing both strings to one arg() call fills the places in a single pass, so percent
        // signs inside attrs are not searched for places again.
        header += QStringLiteral("<td%1><b>%2</b></td>").arg(attrs, QString::fromUtf8(c.title));
        cells += QStringLiteral("<td%1>{{%2}}</td>").arg(attrs, QString::fromUtf8(c.field));
    }
    // The dataset name and the value "company" must match the names main() registers in
    // ReportData.
    return QStringLiteral(
               R"(<report page="A4" orientation="landscape" margins="12 10 12 10" font="SimSun,9" dataset="RMDBDataSet1">
<band kind="pageheader"><p align="center">{{value:company}}</p></band>
<band kind="title"><h2 align="center">合同资料列表</h2></band>
<band kind="header"><tr>%1</tr></band>
<band kind="rows"><tr>%2</tr></band>
<band kind="summary"><p>共 {{count}} 份合同，合同金额合计 {{sum:htje}}</p></band>
<band kind="pagefooter"><p align="center">第 {{page}} 页 共 {{pages}} 页</p></band>
</report>)")
        .arg(header, cells);
}

// The cells of a layout's list: field and width.
struct BareColumn
{
    int field;  // -1: a cell that is not a field
    qreal percent;
};
// Takes the columns from the parsed layout instead of the Columns table, so the bare write also
// works for a layout loaded from a file.
QList<BareColumn> bareColumns(const ReportLayout &layout, const Dataset &ds)
{
    QList<BareColumn> columns;
    for (const ReportBand &band : layout.bands()) {
        if (band.kind != ReportBand::Rows)
            continue;
        for (const ReportCell &cell : band.cells) {
            // Only the first field of a cell counts; fixed text and further fields in the same
            // cell are left out of the bare write.
            const auto field = std::find_if(cell.content.begin(), cell.content.end(),
                                            [](const ReportSegment &s) { return s.kind == ReportSegment::Field; });
            // A cell without a field is still listed, because its width is needed to place the
            // cells after it.
            columns.push_back({field == cell.content.end() ? -1 : ds.fieldIndex(field->field), cell.widthPercent});
        }
    }
    return columns;
}

// The same cell texts, at the same places, `perPage` rows a page, with nothing around them.
void bareWrite(const Dataset &ds, const ReportLayout &layout, int perPage, const QString &file)
{
    QPdfWriter writer(file);
    writer.setPageLayout(layout.pageLayout());
    // With the margins at zero the painter's origin is the corner of the paper. The body rectangle
    // below already includes the layout's margins, which would otherwise be applied twice.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    // From here on coordinates are in points, 72 to the inch: at 1200 dots per inch the scale is
    // 16.67.
    const qreal scale = writer.resolution() / 72.0;
    painter.scale(scale, scale);
    QFont f = layout.font();
    // Qt turns a point size into device dots by the resolution, and the painter's scale would then
    // enlarge it once more. Dividing first cancels that: 9 pt at 1200 dpi becomes 0.54 pt, which
    // is 9 dots, scaled to the 150 dots that 9 pt should take.
    f.setPointSizeF(layout.font().pointSizeF() / scale);
    painter.setFont(f);
    const QRectF body = layout.pageLayout().paintRect(QPageLayout::Point);
    const qreal line = layout.font().pointSizeF() * 1.4;
    const QList<BareColumn> columns = bareColumns(layout, ds);
    for (int r = 0; r < ds.count(); ++r) {
        // The writer starts with a page already open, so row 0 must not ask for one. perPage has
        // to be above zero here and in the line position below.
        if (r > 0 && r % perPage == 0)
            writer.newPage();
        qreal x = body.left();
        // drawText() at a point places the baseline, not the top of the text, hence the + 1: with
        // a 9 pt font the first row sits 12.6 pt below the top of the body.
        const qreal y = body.top() + (r % perPage + 1) * line;
        for (const BareColumn &c : columns) {
            if (c.field >= 0)
                painter.drawText(QPointF(x, y), reportformat::apply(ds.value(r, c.field), {}));
            x += body.width() * c.percent / 100;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // Drawing text on an image needs fonts, so this benchmark needs a GUI application object where
    // the others manage with QCoreApplication.
    QApplication app(argc, argv);
    TestDatabase t(Engine::SQLite);
    fillRegister(t.db(), Contracts);
    Dataset ds(&t.db(), QStringLiteral("pactinfo"));
    ds.open(QStringLiteral("select * from pactinfo"));
    ReportData data;
    // The data is given the address of ds, which therefore has to stay open and alive for as long
    // as documents are made from it.
    data.setDataset(QStringLiteral("RMDBDataSet1"), &ds);
    data.setValue(QStringLiteral("company"), QStringLiteral("某某建设有限公司"));
    const ReportLayout layout = ReportLayout::parse(listLayout(), QStringLiteral("list.html"));
    QTemporaryDir dir;

    // the time to the first page includes laying out every page: the preview counts them first
    const auto firstPage = [&](const ReportLayout &measured, int &pages) {
        // The document is built inside the timed work, so each run starts from nothing.
        return bestSeconds(3, [&] {
            ReportDocument doc(measured, data);
            const QSizeF paper = doc.pageLayout().fullRect(QPageLayout::Point).size();
            // The page at 96 dots per inch, as on a screen: landscape A4 of 842 x 595 points
            // becomes 1123 x 793 pixels. The painter gets the same factor, so the document goes on
            // painting in points.
            QImage image((paper * 96 / 72).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(96 / 72.0, 96 / 72.0);
            doc.paintPage(painter, 0);
            pages = doc.pageCount();
        });
    };
    const QString ours = dir.filePath(QStringLiteral("report.pdf")), bare = dir.filePath(QStringLiteral("bare.pdf"));
    // first page, whole PDF, and the bare write of the same cells on as many pages
    const auto measure = [&](const QString &name, const ReportLayout &measured) {
        int pages = 0;
        // Has to come before the bare write: it sets pages, which the rows-per-page division below
        // divides by.
        const double first = firstPage(measured, pages);
        const double whole = bestSeconds(2, [&] {
            ReportDocument doc(measured, data);
            reportoutput::writePdf(doc, ours);
        });
        // Rows per page, rounded up so that the bare file never has more pages than the report:
        // 1,000 rows on 30 pages give 34 a page, which again fills 30.
        const double direct = bestSeconds(2, [&] { bareWrite(ds, measured, (ds.count() + pages - 1) / pages, bare); });
        std::printf("%s, %d contracts, %d pages: first page %.3f s (target < 1 s)\n", qPrintable(name), ds.count(),
                    pages, first);
        std::printf("  whole PDF %.2f s (%.1f MB), bare QPdfWriter %.2f s (%.1f MB), ratio %.2f (target <= 1.5)\n",
                    whole, QFileInfo(ours).size() / 1e6, direct, QFileInfo(bare).size() / 1e6, whole / direct);
    };
    measure(QStringLiteral("bench list layout (9 columns)"), layout);
    // Read from the report folder beside the executable, so the benchmark depends on that file
    // being in place there.
    measure(QStringLiteral("AllHtInfo.html as installed (12 columns)"),
            ReportLayout::load(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report/AllHtInfo.html"))));
    return 0;
}
