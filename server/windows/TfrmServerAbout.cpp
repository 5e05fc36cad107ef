#include "server/windows/TfrmServerAbout.h"

#include "common/db/seed.h"
#include "common/widgets/aboutinfo.h"
#include "ui_TfrmServerAbout.h"

TfrmServerAbout::TfrmServerAbout(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmServerAbout)
{
    ui->setupUi(this);
    ui->LblName->setText(QString::fromUtf8(ProgramName) + u' ' + QString::fromUtf8(ProgramEdition) +
                         QStringLiteral("（服务器端）"));
    ui->LblVersion->setText(aboutinfo::versionText());
    ui->LblLicence->setText(aboutinfo::licenceText());
    // ICU is appended to the shared list here, with the GBK conversion as its stated use.
    ui->TextLibraries->setHtml(
        aboutinfo::librariesHtml(aboutinfo::sharedLibraries() << aboutinfo::icu(QStringLiteral("GBK 编码转换"))));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmServerAbout::~TfrmServerAbout() = default;
