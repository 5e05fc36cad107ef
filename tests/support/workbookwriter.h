#pragma once
#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>

#include <xlsxwriter.h>

// A workbook made by a test: numbers (double), dates (QDate) and texts as typed. Writes `lines` spreadsheet lines,
// line(1) first; empty cells are left out. With `chartFirst` a chart sheet of the first column comes before the
// worksheet.
inline void writeWorkbook(const QString &file, int lines, const std::function<QVariantList(int line)> &line,
                          bool chartFirst = false)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!book)
        qFatal("cannot write %s", qPrintable(file));
    lxw_chartsheet *chartSheet = chartFirst ? workbook_add_chartsheet(book, "Chart") : nullptr;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Data");
    if (chartSheet) {
        lxw_chart *chart = workbook_add_chart(book, LXW_CHART_COLUMN);
        chart_add_series(chart, nullptr, QByteArray("=Data!$A$2:$A$" + QByteArray::number(lines)).constData());
        chartsheet_set_chart(chartSheet, chart);
    }
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    for (int l = 1; l <= lines; ++l) {
        const QVariantList cells = line(l);
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant &v = cells[c];
            const lxw_row_t row = lxw_row_t(l - 1);
            const lxw_col_t column = lxw_col_t(c);
            if (v.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, row, column, v.toDouble(), nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, column, &when, dateFormat);
            } else if (!v.toString().isEmpty()) {
                worksheet_write_string(sheet, row, column, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(file));
}
