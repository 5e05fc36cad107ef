/*
 * Reads .xls and .xlsx fixtures with readFirstSheet() and checks the titles, rows and cell texts
 * it returns, or the WorkbookError it throws. Rules that need no file, namely number text, number
 * formats and date serials, are tested directly on the workbookcells functions. Fixtures come from
 * the TEST_DATA folder; tests that need a special or damaged file write one into a temporary
 * folder first. Cells are compared as text throughout, since a Sheet holds nothing else for them.
 */
#include "client/output/workbook.h"
#include "client/output/workbookcells.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using workbookcells::NumberKind;

namespace {

// TEST_DATA has to be a string literal set by the build, as it is joined with "/" at compile time.
// An empty name gives the folder itself, which unreadable_data() makes use of.
QString data(const QString &name)
{
    return QStringLiteral(TEST_DATA "/") + name;
}

// The order matters, because titles are compared as a list and a cell is found by the position of
// its title.
const QStringList partnerTitles = {"单位编号", "单位名称", "单位分类", "联系人",   "联系电话",
                                   "传真",     "手机",     "联系地址", "邮政编码", "开户银行",
                                   "银行帐号", "税号",     "公司法人", "电子邮件", "备注"};

// The text of spreadsheet line `line` under `title`.
QString cellAt(const Sheet &sheet, int line, const QString &title)
{
    return sheet.rows.value(line - 2).value(sheet.titles.indexOf(title), QStringLiteral("<none>"));
}

}  // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void generalFixture_data();
    void generalFixture();
    void manyStrings_data();
    void manyStrings();
    void sheetCells_data();
    void sheetCells();
    void richText();
    void unreadable_data();
    void unreadable();
    void truncatedCopies_data();
    void truncatedCopies();
    void numberText_data();
    void numberText();
    void formatKind_data();
    void formatKind();
    void serialDates_data();
    void serialDates();
};

// The same cells written by every program: text, numbers, dates in two formats, booleans, an empty
// cell and an empty row inside the data, a formula's text result, blanks around a text.
void TestWorkbook::generalFixture_data()
{
    QTest::addColumn<QString>("file");
    // One expectation for five files: differences between the writing programs and between the two
    // formats must not reach the Sheet.
    for (const char *file : {"general-sheetjs.xlsx", "general-sheetjs.xls", "general-xlwt.xls",
                             "general-libreoffice.xls", "general-libreoffice.xlsx"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestWorkbook::generalFixture()
{
    QFETCH(QString, file);
    const Sheet sheet = readFirstSheet(data(file));
    QCOMPARE(sheet.titles, QStringList({"文本", "整数", "小数", "日期", "布尔", "空", "公式", "空白"}));
    // The empty row in the middle counts; dropping it would shift the rows after it away from
    // their spreadsheet lines.
    QCOMPARE(sheet.rows.size(), 3);
    // Dates come out in ISO form whatever their cell format, booleans as TRUE or FALSE, and the
    // blanks around the last text are gone.
    QCOMPARE(sheet.rows[0], QStringList({"合同甲方", "12", "3.5", "2026-03-01", "TRUE", "", "甲乙", "前后空格"}));
    // An empty row still has a text for each of the eight titles, so it can be indexed like any
    // other.
    QCOMPARE(sheet.rows[1], QStringList(8, QString()));
    QCOMPARE(sheet.rows[2], QStringList({"乙方", "13800138000", "0.1", "1999-12-31", "FALSE", "", "", "x"}));
}

// Long shared string tables are split over CONTINUE records, some strings in the middle.
void TestWorkbook::manyStrings_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"many-strings-sheetjs.xls", "many-strings-xlwt.xls", "many-strings-libreoffice.xls"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestWorkbook::manyStrings()
{
    QFETCH(QString, file);
    const Sheet sheet = readFirstSheet(data(file));
    QCOMPARE(sheet.titles, QStringList({"序号", "文本"}));
    QCOMPARE(sheet.rows.size(), 600);
    for (int n = 1; n <= 600; ++n) {
        // The repeat count runs from 1 to 7, for example 6 for n = 600 (600 % 7 = 5, plus 1).
        // Strings of changing length let record ends fall at different places inside them.
        const QString text = QStringLiteral("第%1行：%2").arg(n).arg(QStringLiteral("合同文本").repeated(n % 7 + 1));
        QCOMPARE(sheet.rows[n - 1], QStringList({QString::number(n), text}));
    }
}

// Titles, row count and one cell of each fixture, written as .xls and as .xlsx.
void TestWorkbook::sheetCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The sheet with a missing column is expected to have the other titles unchanged and in the
    // same order.
    QStringList withoutTaxNumber = partnerTitles;
    withoutTaxNumber.removeOne(QStringLiteral("税号"));
    struct Check
    {
        const char *name;
        QStringList titles;
        int rows, line;
        const char *title, *text;
    };
    // Faulty content such as an empty or repeated number or an unknown class is returned as it
    // stands: the reader does not judge it. The empty sheet gives no titles and no rows and is no
    // error either.
    const QList<Check> checks = {
        {"partners-ok", partnerTitles, 3, 2, "单位名称", "北京华信建设有限公司"},
        {"partners-ok", partnerTitles, 3, 2, "手机", "13800138000"},
        {"partners-ok", partnerTitles, 3, 3, "邮政编码", "200120"},
        {"partners-ok", partnerTitles, 3, 3, "传真", ""},
        {"partners-ok", partnerTitles, 3, 4, "银行帐号", "6225880200012345"},
        {"partners-ok", partnerTitles, 3, 4, "备注", "前后有空格"},
        {"partners-empty-number", partnerTitles, 3, 4, "单位编号", ""},
        {"partners-empty-number", partnerTitles, 3, 4, "单位名称", "广州南方物流有限公司"},
        {"partners-duplicate-number", partnerTitles, 3, 4, "单位编号", "W001"},
        {"partners-unknown-class", partnerTitles, 2, 3, "单位分类", "不存在的分类"},
        {"partners-missing-title", withoutTaxNumber, 3, 4, "单位编号", "W003"},
        {"partners-empty-sheet", {}, 0, 2, "单位编号", "<none>"},
        {"dates-1904", {"日期"}, 1, 2, "日期", "2026-03-01"},
    };
    // Each entry becomes two data rows, one per format, so both files must exist for every name in
    // the table.
    for (const Check &c : checks)
        for (const char *extension : {".xls", ".xlsx"}) {
            const QString file = QLatin1String(c.name) + QLatin1String(extension);
            QTest::addRow("%s %s line %d", qPrintable(file), c.title, c.line)
                << file << c.titles << c.rows << c.line << QString::fromUtf8(c.title) << QString::fromUtf8(c.text);
        }
}

void TestWorkbook::sheetCells()
{
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(int, rows);
    QFETCH(int, line);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const Sheet sheet = readFirstSheet(data(file));
    QCOMPARE(sheet.titles, titles);
    QCOMPARE(sheet.rows.size(), rows);
    QCOMPARE(cellAt(sheet, line, title), text);
}

// A shared string in runs of different formats is one text.
void TestWorkbook::richText()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("rich.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // The library's struct takes a non-const char pointer, hence the cast. The blanks are at the
    // outer ends of the joined text.
    lxw_rich_string_tuple plain{nullptr, const_cast<char *>(" 合同")};
    lxw_rich_string_tuple strong{bold, const_cast<char *>("甲方 ")};
    // The null pointer marks the end of the runs.
    lxw_rich_string_tuple *runs[] = {&plain, &strong, nullptr};
    // Row 0, column 0: the text lands in the title line, so it can be read back without any data
    // rows.
    worksheet_write_rich_string(workbook_add_worksheet(book, nullptr), 0, 0, runs, nullptr);
    // The file is written on closing, so this must come before the reading below.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    // " 合同" and "甲方 " are joined first and trimmed afterwards, leaving no blank at either end.
    QCOMPARE(readFirstSheet(file).titles, QStringList({"合同甲方"}));
}

void TestWorkbook::unreadable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("why");
    // Plain text behind either extension must be recognised as no workbook, so the extension alone
    // does not decide.
    QTest::newRow("text named .xls") << data("not-a-workbook.xls") << "文件不是Excel工作簿";
    QTest::newRow("text named .xlsx") << data("not-a-workbook.xlsx") << "文件不是Excel工作簿";
    QTest::newRow("truncated .xls") << data("truncated.xls") << "文件不完整或已损坏";
    QTest::newRow("truncated .xlsx") << data("truncated.xlsx") << "文件不完整或已损坏";
    // A protected file gets its own reason instead of being reported as damaged.
    QTest::newRow("password") << data("password-protected.xlsx") << "文件设有密码";
    QTest::newRow("missing") << data("no-such-file.xls") << "文件不存在或无法打开";
    QTest::newRow("folder") << data(QString()) << "文件不存在或无法打开";
}

void TestWorkbook::unreadable()
{
    QFETCH(QString, file);
    QFETCH(QString, why);
    try {
        readFirstSheet(file);
        // Reached only when the reader returned normally, which for these files is the failure.
        QFAIL("no error");
    } catch (const WorkbookError &e) {
        // Compares the beginning only, so the message may go on after the reason. On failure the
        // full text is printed.
        QVERIFY2(e.text().startsWith(QStringLiteral("无法读取Excel文件：") + why), qPrintable(e.text()));
    }
}

// Every fixture cut short at a few places gives an error, never a crash or a partial sheet.
void TestWorkbook::truncatedCopies_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("kept");
    const QStringList files = {"general-sheetjs.xlsx",    "general-sheetjs.xls",      "general-xlwt.xls",
                               "general-libreoffice.xls", "general-libreoffice.xlsx", "partners-ok.xls",
                               "partners-ok.xlsx"};
    // Seven files at three lengths make 21 rows, from a bare beginning to a file that lacks its
    // last tenth.
    for (const QString &file : files)
        for (double kept : {0.1, 0.5, 0.9})
            QTest::addRow("%s %g", qPrintable(file), kept) << file << kept;
}

void TestWorkbook::truncatedCopies()
{
    QFETCH(QString, file);
    QFETCH(double, kept);
    QFile whole(data(file));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QTemporaryDir folder;
    // Keeps the original name, and with it the extension, in the temporary folder.
    QFile cut(folder.filePath(file));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The product is cut to whole bytes: 1000 bytes at 0.9 keep the first 900.
    cut.write(bytes.left(qsizetype(bytes.size() * kept)));
    // Closing writes out the buffered bytes; read earlier, the copy could be shorter than
    // intended.
    cut.close();
    // Outside the try block on purpose: an error on the whole file is a failure, not an accepted
    // outcome.
    const Sheet complete = readFirstSheet(whole.fileName());
    // Two outcomes pass: a WorkbookError with some text, or a sheet equal to the complete one. Any
    // other exception is not caught here and fails the test.
    try {
        const Sheet sheet = readFirstSheet(cut.fileName());
        // a cut that took only unused space of the compound file loses nothing
        QCOMPARE(sheet.titles, complete.titles);
        QCOMPARE(sheet.rows, complete.rows);
    } catch (const WorkbookError &e) {
        QVERIFY(!e.text().isEmpty());
    }
}

void TestWorkbook::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 12.0 << "12";
    QTest::newRow("decimal") << 3.5 << "3.5";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // In binary the sum is slightly above 0.3, and its full digits would read 0.30000000000000004.
    // The text has to be rounded to what a user would have typed.
    QTest::newRow("sum with float noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("phone number") << 13800138000.0 << "13800138000";
    QTest::newRow("negative") << -2.25 << "-2.25";
    // Very small and very large values are written out in full, since an exponent would be useless
    // in a number kept as text.
    QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
    QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
}

void TestWorkbook::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(workbookcells::numberText(value), text);
}

void TestWorkbook::formatKind_data()
{
    QTest::addColumn<int>("id");
    // An empty code stands for a file that defines none for this id, so the built-in meaning of
    // the id applies.
    QTest::addColumn<QString>("code");
    QTest::addColumn<NumberKind>("kind");
    QTest::newRow("general") << 0 << "" << NumberKind::Plain;
    QTest::newRow("built-in date") << 14 << "" << NumberKind::Date;
    QTest::newRow("built-in date and time") << 22 << "" << NumberKind::Date;
    QTest::newRow("built-in time") << 20 << "" << NumberKind::Time;
    QTest::newRow("built-in Chinese date") << 31 << "" << NumberKind::Date;
    QTest::newRow("built-in percent") << 10 << "" << NumberKind::Plain;
    // Id 14 alone is a date, as above, but the code stored in the file says otherwise and is
    // followed.
    QTest::newRow("file's code wins over built-in id") << 14 << "0.00" << NumberKind::Plain;
    QTest::newRow("iso date") << 164 << "yyyy-mm-dd" << NumberKind::Date;
    QTest::newRow("Chinese date, quoted") << 164 << "yyyy\"年\"m\"月\"d\"日\"" << NumberKind::Date;
    QTest::newRow("Chinese date, escaped") << 164 << "yyyy\\年m\\月d\\日" << NumberKind::Date;
    QTest::newRow("month and day") << 164 << "m/d" << NumberKind::Date;
    // The bracketed locale part is skipped and the letters after it decide.
    QTest::newRow("locale prefix") << 164 << "[$-804]yyyy\"年\"m\"月\"" << NumberKind::Date;
    // The letter m is ambiguous: beside seconds it means minutes, in "m/d" above it means the
    // month.
    QTest::newRow("minutes") << 164 << "mm:ss" << NumberKind::Time;
    // Brackets cannot simply be dropped: [h] is an hour count, whereas [Red] below is a colour
    // whose "d" must not be read as a day.
    QTest::newRow("hours") << 164 << "[h]:mm" << NumberKind::Time;
    // Letters that are quoted, or escaped as in the next row, are literal text and say nothing
    // about the kind.
    QTest::newRow("quoted unit") << 164 << "0.00\"m\"" << NumberKind::Plain;
    QTest::newRow("escaped unit") << 164 << "0\\d" << NumberKind::Plain;
    QTest::newRow("colour") << 164 << "[Red]0.00" << NumberKind::Plain;
    QTest::newRow("accounting") << 164 << "_(\"$\"* #,##0.00_)" << NumberKind::Plain;
    // The first section decides; a date letter in a later one does not turn the number into a
    // date.
    QTest::newRow("date only in a later section") << 164 << "0;-0;yyyy" << NumberKind::Plain;
    QTest::newRow("boolean") << 164 << "\"TRUE\";\"TRUE\";\"FALSE\"" << NumberKind::Plain;
    QTest::newRow("general by name") << 164 << "General" << NumberKind::Plain;
}

void TestWorkbook::formatKind()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(NumberKind, kind);
    // Left empty for rows without a code, which sends the lookup to the built-in ids.
    QHash<int, QString> codes;
    if (!code.isEmpty())
        codes.insert(id, code);
    QCOMPARE(workbookcells::formatKind(id, codes), kind);
}

void TestWorkbook::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<NumberKind>("kind");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("first day") << 1.0 << NumberKind::Date << false << "1900-01-01";
    QTest::newRow("day before the missing leap day") << 59.0 << NumberKind::Date << false << "1900-02-28";
    // 1900 had no 29 February, but the 1900 date system counts one. Serial 60 therefore needs
    // special handling, as no calendar class can produce this date, and serials above it are one
    // day ahead of a plain count.
    QTest::newRow("the missing leap day") << 60.0 << NumberKind::Date << false << "1900-02-29";
    QTest::newRow("day after it") << 61.0 << NumberKind::Date << false << "1900-03-01";
    QTest::newRow("recent") << 46082.0 << NumberKind::Date << false << "2026-03-01";
    QTest::newRow("time of day dropped") << 46082.75 << NumberKind::Date << false << "2026-03-01";
    // The fraction is less than a thousandth of a second short of midnight, so it is rounded up
    // and the date moves on with it.
    QTest::newRow("last second rounds to next day") << 46082.99999999 << NumberKind::Date << false << "2026-03-02";
    // The 1904 system starts later: 46082 - 44620 = 1462 days lie between the two serials for the
    // same date.
    QTest::newRow("1904 system") << 44620.0 << NumberKind::Date << true << "2026-03-01";
    // Zero is a valid day here, while the 1900 system begins with 1.
    QTest::newRow("1904 first day") << 0.0 << NumberKind::Date << true << "1904-01-01";
    // Half a day is 12 hours; 30 minutes and 15 seconds are added as fractions of a day.
    QTest::newRow("time") << 0.5 + 1.0 / 24 / 60 * 30 + 1.0 / 86400 * 15 << NumberKind::Time << false << "12:30:15";
    // A serial that cannot be a date falls back to its number text instead of giving an error or
    // an empty cell.
    QTest::newRow("negative is no date") << -3.0 << NumberKind::Date << false << "-3";
    QTest::newRow("plain number") << 46082.0 << NumberKind::Plain << false << "46082";
}

void TestWorkbook::serialDates()
{
    QFETCH(double, serial);
    QFETCH(NumberKind, kind);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    QCOMPARE(workbookcells::cellText(serial, kind, from1904), text);
}

// Reading workbooks needs no widgets, so this main runs without a display.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
