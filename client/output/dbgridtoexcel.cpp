/*
 * Exports a dataset to an .xlsx workbook through libxlsxwriter, with an optional title and a
 * header that can span several levels. ExportGrid() draws fields, widths and captions from a grid
 * and passes them to ExportDataSet(), which checks the input, settles the target file, calls
 * write() and tells the user about failures. write() sends the rows out from top to bottom and
 * goes on to another sheet when one is full. Rows and columns are counted from 1 in the setters
 * and from 0 in the library calls, and the setters for title and data rows work together to keep
 * the data below the title.
 */
#include "client/output/dbgridtoexcel.h"

#include "client/foundation/datagrid.h"
#include "client/output/headerlayout.h"
#include "common/db/dataset.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/msg.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHash>
#include <QProgressBar>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

// Title and header rows count towards this limit: with the data beginning at row 1 and a header of
// one level, a sheet holds 65535 rows of data.
constexpr int RowsPerSheet = 65536;
// Excel's built-in number formats
constexpr int GeneralFormat = 0;
constexpr int MoneyFormat = 2;  // "0.00"
constexpr int TextFormat = 49;  // "@"

enum class Kind { Text, Money, Number };

// What the column holds, from its first value that is not NULL.
Kind kindOf(const Dataset &dataset, int field)
{
    // A column of nothing but NULLs, or an empty dataset, counts as Text. Types other than Money
    // and QString count as Number here, but this settles the format alone: write() looks at the
    // type of each value again.
    for (int r = 0; r < dataset.count(); ++r) {
        const QVariant v = dataset.value(r, field);
        if (v.isNull())
            continue;
        if (v.typeId() == qMetaTypeId<Money>())
            return Kind::Money;
        return v.typeId() == QMetaType::QString ? Kind::Text : Kind::Number;
    }
    return Kind::Text;
}

int numberFormatOf(Kind kind)
{
    return kind == Kind::Text ? TextFormat : kind == Kind::Money ? MoneyFormat : GeneralFormat;
}

// One workbook being written, row after row (libxlsxwriter's constant-memory mode).
class Workbook
{
public:
    // The file itself is put together on closing, so a path that cannot be written shows up in
    // close(), not in isOpen().
    explicit Workbook(const QString &file)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    }
    ~Workbook()
    {
        // Frees a workbook that close() was not called for.
        if (m_book)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book != nullptr; }
    bool close()
    {
        // workbook_close() frees the workbook even when it reports an error, so the pointer is
        // cleared first to keep the destructor from closing it a second time.
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        return error == LXW_NO_ERROR;
    }
    // Without a name, the library numbers the sheets itself: Sheet1, Sheet2 and so on.
    lxw_worksheet *addSheet() { return workbook_add_worksheet(m_book, nullptr); }
    // numberFormat: one of Excel's built-in format ids, 0 for General.
    lxw_format *format(const QFont &font, bool bold, bool borders, bool centred, int numberFormat)
    {
        lxw_format *f = workbook_add_format(m_book);
        const QByteArray name = font.family().toUtf8();
        format_set_font_name(f, name.isEmpty() ? "宋体" : name.constData());
        // A font whose size was set in pixels reports -1 points and gets 9 instead.
        format_set_font_size(f, font.pointSizeF() > 0 ? font.pointSizeF() : 9);
        if (bold || font.bold())
            format_set_bold(f);
        if (font.italic())
            format_set_italic(f);
        if (borders)
            format_set_border(f, LXW_BORDER_THIN);
        if (centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (numberFormat != 0)
            format_set_num_format_index(f, uint8_t(numberFormat));
        return f;
    }

private:
    lxw_workbook *m_book;
};

QString proposedName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("导出数据_%1.xlsx")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
}

}  // namespace

TDBGridToExcel::TDBGridToExcel(QObject *owner) : QObject(owner)
{
    HeadFont = QFont(QStringLiteral("宋体"), 9);
    HeadFont.setBold(true);
    DataFont = QFont(QStringLiteral("宋体"), 9);
    TitleFont = HeadFont;
    // The progress panel exists only when the owner is a widget; being its child, it is deleted
    // along with it. Without one the export runs with no progress display.
    if (auto *window = qobject_cast<QWidget *>(owner)) {
        m_panel = new QFrame(window);
        m_panel->setFrameShape(QFrame::Panel);
        m_panel->resize(200, 30);
        m_progress = new QProgressBar(m_panel);
        m_progress->setGeometry(10, 10, 180, 10);
        m_progress->setTextVisible(false);
        m_panel->hide();
    }
}

void TDBGridToExcel::setDataBeginCol(quint16 column)
{
    m_dataBeginCol = std::clamp<quint16>(column, 1, 255);
}

void TDBGridToExcel::setDataBeginRow(quint16 row)
{
    // With a title in row 1 the header can start at row 3 at the earliest, which leaves one empty
    // row between them.
    m_dataBeginRow = std::max<quint16>(row, m_title.isEmpty() ? 1 : quint16(m_titleRow + 2));
}

void TDBGridToExcel::setMAX_VAR_ONCE(int rows)
{
    // A value out of range becomes 1000, not the nearest limit: 50 and 6000 both give 1000, while
    // 100 and 5000 are kept.
    m_block = rows < 100 || rows > 5000 ? 1000 : rows;
}

void TDBGridToExcel::setTitle(const QString &title)
{
    // Stored before the two setters run, as both look at it. Calling them with their own current
    // values lifts a row or column of 0, left from having no title, to 1.
    m_title = title;
    if (title.isEmpty()) {
        m_titleRow = m_titleCol = 0;
        m_dataBeginRow = 1;
        return;
    }
    setTitleRow(m_titleRow);
    setTitleCol(m_titleCol);
}

void TDBGridToExcel::setTitleRow(quint16 row)
{
    // The upper limit keeps m_titleRow + 2 within a quint16 in setDataBeginRow(), which is called
    // next because a lower title pushes the data down.
    m_titleRow = m_title.isEmpty() ? 0 : std::clamp<quint16>(row, 1, 65533);
    setDataBeginRow(m_dataBeginRow);
}

void TDBGridToExcel::setTitleCol(quint16 column)
{
    // A column beyond 255 falls back to 1 rather than being cut to 255.
    m_titleCol = m_title.isEmpty() ? 0 : (column == 0 || column > 255 ? 1 : column);
}

int TDBGridToExcel::ExportGrid(DataGrid *grid)
{
    QStringList fields, widths, captions;
    for (const DataGrid::Column &c : grid->exportedColumns()) {
        fields << c.field;
        // Turns pixels into Excel's width in characters, taking 7 pixels for one: 140 becomes 20.
        // The three lists must stay parallel, since write() matches them by index.
        widths << QString::number(c.width / 7);
        captions << c.title;
    }
    return ExportDataSet(grid->dataset(), fields, widths, captions);
}

QString TDBGridToExcel::targetFile()
{
    // A preset name skips the dialog and is used as it stands; an empty result tells
    // ExportDataSet() that no file was chosen.
    if (!m_fileName.isEmpty())
        return m_fileName;
    QString file = FileDialog::saveFileName(qobject_cast<QWidget *>(parent()), QStringLiteral("导出到Excel"),
                                            proposedName(), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    // The ending is appended, not replaced, so report.xls becomes report.xls.xlsx.
    if (!file.isEmpty() && !file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    return file;
}

void TDBGridToExcel::showProgress(int maximum)
{
    if (!m_panel)
        return;
    const QWidget *window = m_panel->parentWidget();
    // Centred again at each export, because the window may have been resized since the last one.
    m_panel->move((window->width() - m_panel->width()) / 2, (window->height() - m_panel->height()) / 2);
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
    m_panel->show();
    m_panel->raise();
}

void TDBGridToExcel::hideProgress()
{
    if (m_panel)
        m_panel->hide();
}

// Returns the number of rows written, or 0 when there was nothing to export, no file was chosen or
// an error has been shown.
int TDBGridToExcel::ExportDataSet(Dataset *dataset, const QStringList &fields, const QStringList &widths,
                                  const QStringList &captions)
{
    QWidget *window = qobject_cast<QWidget *>(parent());
    if (!dataset || !dataset->isOpen() || dataset->isEmpty() || fields.isEmpty())
        return 0;
    // This is the last column used: starting at column 3, 253 fields end at 255 and are accepted,
    // 254 are not.
    if (fields.size() + m_dataBeginCol - 1 > 255) {
        Msg::error(window, QStringLiteral("字段太多或者字段开始行太大"), QStringLiteral("错误"));
        return 0;
    }
    const QString file = targetFile();
    if (file.isEmpty())
        return 0;
    const int written = write(*dataset, fields, widths, captions, file);
    if (written < 0) {
        Msg::error(window, QStringLiteral("路径不存在或者文件不可写(其它程序已经打开了此文件！)"),
                   QStringLiteral("错误"));
        return 0;
    }
    m_written = file;
    // Sent only once the file is saved, so a listener that has heard OnWorkBegin cannot count on
    // hearing this.
    emit OnWorkEnd();
    if (OpenAfterExport && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        Msg::information(window,
                         QStringLiteral("没有可以打开Excel文件的程序，导出的文件保存在：\n") +
                             QDir::toNativeSeparators(file));
    return written;
}

// Returns the number of rows written, or -1 when the workbook could not be created or saved.
int TDBGridToExcel::write(const Dataset &dataset, const QStringList &fields, const QStringList &widths,
                          const QStringList &captions, const QString &file)
{
    BusyCursor busy;  // only while writing: the dialogs and boxes around it keep the normal cursor
    QList<int> columns;
    QList<Kind> kinds;
    for (const QString &field : fields) {
        // Field names are looked up once here, so the cell loop can work with indexes.
        columns << dataset.fieldIndex(field);
        kinds << kindOf(dataset, columns.last());
    }
    const int total = dataset.count();
    showProgress(total);
    emit OnWorkBegin(total);

    Workbook book(file);
    if (!book.isOpen()) {
        hideProgress();
        return -1;
    }
    lxw_format *head = book.format(HeadFont, true, m_grid, true, GeneralFormat);
    lxw_format *title = book.format(TitleFont, true, false, m_mergeTitle, GeneralFormat);
    // One format per kind: libxlsxwriter hashes a format again on every cell when an equal one
    // exists already, which made the export twice as slow.
    QHash<Kind, lxw_format *> cellFormatOf, columnFormatOf;
    QList<lxw_format *> cellFormats, columnFormats;
    for (Kind kind : std::as_const(kinds)) {
        if (!cellFormatOf.contains(kind)) {
            cellFormatOf[kind] = book.format(DataFont, false, m_grid, false, numberFormatOf(kind));
            // Formats the column as a whole, including the cells below the data. It has no
            // borders, so the grid lines stop at the last row; a Number column needs no format of
            // its own.
            columnFormatOf[kind] =
                kind == Kind::Number ? nullptr : book.format(DataFont, false, false, false, numberFormatOf(kind));
        }
        cellFormats << cellFormatOf[kind];
        columnFormats << columnFormatOf[kind];
    }
    const HeaderLayout header = HeaderLayout::of(captions);
    const lxw_col_t firstCol = lxw_col_t(m_dataBeginCol - 1);

    lxw_worksheet *sheet = nullptr;
    lxw_row_t row = 0;
    // Sets up a sheet with its column widths, title and header, and leaves row on the first line
    // for data. Running it for each new sheet repeats the title and header there.
    const auto startSheet = [&] {
        sheet = book.addSheet();
        for (int c = 0; c < fields.size(); ++c) {
            bool ok = false;
            // A missing or unreadable width leaves ok false and gives 10; 255 is the widest column
            // Excel allows.
            const double width = std::min(widths.value(c).toDouble(&ok), 255.0);
            worksheet_set_column(sheet, lxw_col_t(firstCol + c), lxw_col_t(firstCol + c), ok ? width : 10,
                                 columnFormats[c]);
        }
        if (!m_title.isEmpty() && m_titleRow > 0 && m_titleCol > 0) {
            const QByteArray text = m_title.toUtf8();
            // A merge needs more than one cell. A merged title reaches from the top row down to
            // m_titleRow across the exported columns, so m_titleCol matters only for a title that
            // is not merged.
            if (m_mergeTitle && (m_titleRow > 1 || fields.size() > 1))
                worksheet_merge_range(sheet, 0, firstCol, lxw_row_t(m_titleRow - 1),
                                      lxw_col_t(firstCol + fields.size() - 1), text.constData(), title);
            else
                worksheet_write_string(sheet, lxw_row_t(m_titleRow - 1), lxw_col_t(m_titleCol - 1), text.constData(),
                                       title);
        }
        const lxw_row_t top = lxw_row_t(m_dataBeginRow - 1);
        // Rows go out strictly in order (constant-memory mode): a merged block is declared on its
        // last row, when the rows above it are already written.
        for (int level = 0; level < header.levels; ++level) {
            // Gives the whole header row its format first, so that cells without a text of their
            // own have borders too; the texts then replace the blanks.
            for (int c = 0; c < fields.size(); ++c)
                worksheet_write_blank(sheet, top + level, lxw_col_t(firstCol + c), head);
            for (const HeaderCell &cell : header.cells) {
                if (cell.level == level)
                    worksheet_write_string(sheet, top + level, lxw_col_t(firstCol + cell.column),
                                           cell.text.toUtf8().constData(), head);
            }
            for (const HeaderCell &cell : header.cells) {
                // Declares only blocks larger than one cell; a single cell was finished by the
                // loop above.
                if (cell.lastLevel == level && (cell.lastLevel > cell.level || cell.lastColumn > cell.column))
                    worksheet_merge_range(sheet, top + cell.level, lxw_col_t(firstCol + cell.column),
                                          top + cell.lastLevel, lxw_col_t(firstCol + cell.lastColumn),
                                          cell.text.toUtf8().constData(), head);
            }
        }
        row = top + lxw_row_t(header.levels);
    };

    int done = 0;
    while (done < total) {
        if (!sheet || row >= RowsPerSheet)
            startSheet();
        const int blockEnd = std::min(total, done + m_block);
        // Stops at the end of the block or of the sheet. With 65535 data rows to a sheet and
        // blocks of 1000, the 66th block ends after 535 rows and the outer loop carries on from
        // done in a new sheet.
        for (; done < blockEnd && row < RowsPerSheet; ++done, ++row) {
            for (int c = 0; c < fields.size(); ++c) {
                const QVariant value = dataset.value(done, columns[c]);
                const lxw_col_t col = lxw_col_t(firstCol + c);
                lxw_format *format = cellFormats[c];
                if (value.isNull()) {
                    worksheet_write_blank(sheet, row, col, format);
                } else if (value.typeId() == qMetaTypeId<Money>()) {
                    worksheet_write_number(sheet, row, col, double(value.value<Money>().units()) / Money::Scale,
                                           format);
                } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
                    worksheet_write_number(sheet, row, col, value.toDouble(), format);
                } else {
                    // Types other than Money, LongLong and Double are written as text, even in a
                    // column of kind Number.
                    worksheet_write_string(sheet, row, col, value.toString().toUtf8().constData(), format);
                }
            }
            emit OnWork(done + 1);
        }
        if (m_progress)
            m_progress->setValue(done);
        // Lets the progress bar repaint between blocks while mouse and keyboard input is held
        // back, so the user cannot start anything in the middle of the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A file that another program keeps locked is noticed only here, after the rows have been gone
    // through.
    const bool saved = book.close();
    hideProgress();
    return saved ? done : -1;
}
