/*
 * Lets the user pick a workbook, imports it through sheetimport::run and reports the result, or
 * opens the template for filling in. A derived window builds its form, then calls
 * connectControls(), which looks up the widgets the other methods use. During an import the
 * progress callback drives the bar. The running total grows only after a run without error or
 * refusal.
 */
#include "client/output/sheetimportdialog.h"

#include "client/output/workbook.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

// The table is held by reference and must outlive the window. The widget pointers stay null until
// connectControls().
SheetImportDialog::SheetImportDialog(Database &db, const sheetimport::Table &table, const QString &templateFile,
                                     QWidget *parent)
    : QDialog(parent), m_db(db), m_table(table), m_templateFile(templateFile)
{}

void SheetImportDialog::connectControls()
{
    // findChild() gives null for an unknown name, so the form's object names must match these
    // strings exactly.
    m_path = findChild<QLineEdit *>(QStringLiteral("Edtexcelpath"));
    m_progress = findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    const auto button = [this](const char *name) { return findChild<QPushButton *>(QLatin1String(name)); };
    connect(button("BitBtn1"), &QPushButton::clicked, this, &SheetImportDialog::chooseFile);
    connect(button("BtnOpen"), &QPushButton::clicked, this, &SheetImportDialog::openTemplate);
    connect(button("Btnok"), &QPushButton::clicked, this, &SheetImportDialog::runImport);
    connect(button("Btnexit"), &QPushButton::clicked, this, &QDialog::reject);
}

void SheetImportDialog::chooseFile()
{
    const QString file = FileDialog::openFileName(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                                  QStringLiteral("Excel(*.xls *.xlsx)"));
    // A cancelled dialog returns an empty name and leaves the earlier path in place.
    if (!file.isEmpty())
        m_path->setText(QDir::toNativeSeparators(file));
}

// A template deleted beside the program is written again before it opens.
void SheetImportDialog::openTemplate()
{
    guarded(this, [this] {
        const BusyCursor busy;
        const QString &file = m_templateFile;
        if (!QFileInfo::exists(file))
            sheetimport::writeTemplate(file, sheetimport::titles(m_table));
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            throw sheetimport::ImportError(QStringLiteral("无法打开文件 %1").arg(QDir::toNativeSeparators(file)));
    });
}

void SheetImportDialog::runImport()
{
    const QString path = m_path->text();
    if (path.isEmpty()) {
        Msg::warning(this, QStringLiteral("请选择要导入数据的外部EXCEL文件！"), QStringLiteral("提醒"));
        m_path->setFocus();
        return;
    }
    // Lives outside the lambda because the messages below need it after the guarded part has
    // ended.
    sheetimport::Outcome outcome;
    const bool done = guarded(this, [&] {
        const BusyCursor busy;
        const Sheet sheet = readFirstSheet(QDir::fromNativeSeparators(path));
        // A maximum of 0 would turn the bar into an endless busy indicator, so a sheet without
        // rows gets 1.
        m_progress->setMaximum(std::max(1, int(sheet.rows.size())));
        outcome = sheetimport::run(m_db, m_table, sheet.titles, sheet.rows, [this](int row, int) {
            m_progress->setValue(row);
            // Lets the bar repaint during the loop, yet holds back clicks and keys that could
            // start a second import inside the open transaction.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // Reset before the result is looked at, so the bar is also cleared after an error or a
    // refusal.
    m_progress->setValue(0);
    if (!done)
        return;
    // The path stays in the box, so the same file can be corrected and run again.
    if (!outcome.refusal.isEmpty()) {
        Msg::warning(this, outcome.refusal, QStringLiteral("提示"));
        return;
    }
    m_imported += outcome.imported;
    // An empty sheet sends no signal but still gets the message below, with a count of 0.
    if (outcome.imported > 0)
        emit rowsImported(outcome.imported);
    Msg::information(this, QStringLiteral("数据导入成功！本次共导入数据%1条。").arg(outcome.imported),
                     QStringLiteral("提醒"));
    m_path->clear();
}
