/*
 * Hands the partner table and template from partnerimport to the SheetImportDialog base, and
 * builds the form before the inherited connectControls runs.
 */
#include "client/reference/Tfrmwldw_in_excel.h"

#include "client/foundation/datamodule.h"
#include "client/reference/partnerimport.h"
#include "ui_Tfrmwldw_in_excel.h"

Tfrmwldw_in_excel::Tfrmwldw_in_excel(TDM &dm, QWidget *parent)
    : SheetImportDialog(dm.db(), partnerimport::table(), partnerimport::templateFile(), parent),
      ui(new Ui::Tfrmwldw_in_excel)
{
    ui->setupUi(this);
    connectControls();
}

Tfrmwldw_in_excel::~Tfrmwldw_in_excel() = default;
