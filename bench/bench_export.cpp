// Exporting 70,000 contracts × 38 columns to .xlsx, against libxlsxwriter writing the same cells
// with the same formats and nothing around it. Prints figures; never fails on them.
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/output/dbgridtoexcel.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Writes one open Dataset to .xlsx in two ways, through plain libxlsxwriter calls and through
// TDBGridToExcel, and prints both times with their ratio. The register is filled and queried
// before either timing starts, so neither figure includes the database read. Both sides get the
// same field list and write into one temporary directory.
constexpr int Contracts = 70000;

void bareWrite(const Dataset &ds, const QStringList &fields, const QString &file)
{
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory, so cells must be written
    // row by row from the top. Swapping the two cell loops below would lose data.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // the cells' formats of the export: bordered, text as text, money with two decimals
    const auto cellFormat = [book](uint8_t numberFormat) {
        // The workbook owns its formats and frees them on closing, so they are made once here and
        // shared by the cells.
        lxw_format *f = workbook_add_format(book);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, 9);
        format_set_border(f, LXW_BORDER_THIN);
        if (numberFormat)
            format_set_num_format_index(f, numberFormat);
        return f;
    };
    lxw_format *text = cellFormat(49), *money = cellFormat(2), *number = cellFormat(0);
    QList<int> columns;
    for (int c = 0; c < fields.size(); ++c) {
        // Field positions are looked up once, which spares a search by name for every cell.
        columns << ds.fieldIndex(fields[c]);
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields[c].toUtf8().constData(), nullptr);
    }
    for (int r = 0; r < ds.count(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = ds.value(r, columns[c]);
            // Sheet row 0 holds the titles, so record 0 goes to row 1.
            const lxw_row_t row = lxw_row_t(r + 1);
            // A blank cell is still written with a format, because libxlsxwriter ignores blanks
            // without one and the border would be missing.
            if (v.isNull())
                worksheet_write_blank(sheet, row, lxw_col_t(c), text);
            else if (v.typeId() == qMetaTypeId<Money>())
                worksheet_write_number(sheet, row, lxw_col_t(c), double(v.value<Money>().units()) / 10000, money);
            else if (v.typeId() == QMetaType::LongLong)
                worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), number);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), v.toString().toUtf8().constData(), text);
        }
    }
    // Closing assembles the file and frees the book, so it belongs in the measured time.
    workbook_close(book);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDatabase t(Engine::SQLite);
    fillRegister(t.db(), Contracts);
    Dataset ds(&t.db(), QStringLiteral("pactinfo"));
    ds.open(QStringLiteral("select * from pactinfo"));
    QStringList fields = ds.fieldNames();
    fields.removeAll(QStringLiteral("id"));
    QTemporaryDir dir;

    const double bare = bestSeconds(3, [&] { bareWrite(ds, fields, dir.filePath(QStringLiteral("bare.xlsx"))); });
    TDBGridToExcel excel;
    excel.OpenAfterExport = false;
    excel.setFileName(dir.filePath(QStringLiteral("export.xlsx")));
    // One width per field, sized from the list so the two stay equally long.
    const QStringList widths(fields.size(), QStringLiteral("12"));
    const double ours = bestSeconds(3, [&] { excel.ExportDataSet(&ds, fields, widths, fields); });
    std::printf(
        "export %d rows x %d columns: bare libxlsxwriter %.2f s, TDBGridToExcel %.2f s, ratio %.2f (target <= 1.2)\n",
        ds.count(), int(fields.size()), bare, ours, ours / bare);
    return 0;
}
