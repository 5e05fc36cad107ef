#include "client/reference/Tfrmwldw_in_excel.h"

#include "client/foundation/datamodule.h"
#include "client/output/workbook.h"
#include "client/reference/partnerimport.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmwldw_in_excel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

Tfrmwldw_in_excel::Tfrmwldw_in_excel(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmwldw_in_excel), m_dm(dm)
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmwldw_in_excel::chooseFile);
    connect(ui->BtnOpen, &QPushButton::clicked, this, &Tfrmwldw_in_excel::openTemplate);
    connect(ui->Btnok, &QPushButton::clicked, this, &Tfrmwldw_in_excel::runImport);
    connect(ui->Btnexit, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmwldw_in_excel::~Tfrmwldw_in_excel()
{
    delete ui;
}

void Tfrmwldw_in_excel::chooseFile()
{
    const QString file = FileDialog::openFileName(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                                  QStringLiteral("Excel(*.xls *.xlsx)"));
    if (!file.isEmpty())
        ui->Edtexcelpath->setText(QDir::toNativeSeparators(file));
}

// A template deleted beside the program is written again before it opens.
void Tfrmwldw_in_excel::openTemplate()
{
    guarded(this, [this] {
        const QString file = partnerimport::templateFile();
        if (!QFileInfo::exists(file))
            partnerimport::writeTemplate(file);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            throw partnerimport::ImportError(QStringLiteral("无法打开文件 %1").arg(QDir::toNativeSeparators(file)));
    });
}

void Tfrmwldw_in_excel::runImport()
{
    const QString path = ui->Edtexcelpath->text();
    if (path.isEmpty()) {
        Msg::warning(this, QStringLiteral("请选择要导入数据的外部EXCEL文件！"), QStringLiteral("提醒"));
        ui->Edtexcelpath->setFocus();
        return;
    }
    partnerimport::Outcome outcome;
    const bool done = guarded(this, [&] {
        const BusyCursor busy;
        const Sheet sheet = readFirstSheet(QDir::fromNativeSeparators(path));
        ui->ProgressBar1->setMaximum(std::max(1, int(sheet.rows.size())));
        outcome = partnerimport::run(m_dm.db(), sheet.titles, sheet.rows, [this](int row, int) {
            ui->ProgressBar1->setValue(row);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    ui->ProgressBar1->setValue(0);
    if (!done)
        return;
    if (!outcome.refusal.isEmpty()) {
        Msg::warning(this, outcome.refusal, QStringLiteral("提示"));
        return;
    }
    m_imported += outcome.imported;
    Msg::information(this, QStringLiteral("数据导入成功！本次共导入数据%1条。").arg(outcome.imported),
                     QStringLiteral("提醒"));
    ui->Edtexcelpath->clear();
}
