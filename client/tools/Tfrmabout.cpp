/*
 * Fills the about window once, in the constructor, from the program constants and the aboutinfo
 * texts. The library table joins the shared list with the entries that clientLibraries() adds for
 * the client.
 */
#include "client/tools/Tfrmabout.h"

#include "common/db/seed.h"
#include "common/widgets/aboutinfo.h"
#include "ui_Tfrmabout.h"

#include <xlsxwriter.h>

namespace {

QList<aboutinfo::Library> clientLibraries()
{
    // A local list, so appending the client's entries leaves the shared list as it is for other
    // callers.
    QList<aboutinfo::Library> libraries = aboutinfo::sharedLibraries();
    // The libxlsxwriter version comes from the macro in its header, so it names the version
    // compiled against.
    libraries << aboutinfo::icu(QStringLiteral("GBK 编码转换、农历"))
              << aboutinfo::Library{QStringLiteral("libxlsxwriter"), QStringLiteral(LXW_VERSION),
                                    QStringLiteral("BSD-2-Clause"), QStringLiteral("导出 Excel 工作簿")}
              << aboutinfo::Library{QStringLiteral("minizip"), QString(), QStringLiteral("zlib License"),
                                    QStringLiteral("读取 .xlsx 工作簿")}
              << aboutinfo::Library{QStringLiteral("libgsf"), QString(), QStringLiteral("LGPL-2.1"),
                                    QStringLiteral("读取 .xls 工作簿")};
    return libraries;
}

}  // namespace

Tfrmabout::Tfrmabout(TDM &, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmabout)
{
    ui->setupUi(this);
    // The program constants are byte strings in UTF-8 and are converted before being joined with
    // the client suffix.
    ui->LblName->setText(QString::fromUtf8(ProgramName) + u' ' + QString::fromUtf8(ProgramEdition) +
                         QStringLiteral("（客户端）"));
    ui->LblVersion->setText(aboutinfo::versionText());
    ui->LblLicence->setText(aboutinfo::licenceText());
    ui->TextLibraries->setHtml(aboutinfo::librariesHtml(clientLibraries()));
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

Tfrmabout::~Tfrmabout() = default;
