/*
 * Feeds the shared import dialog the contract table and its template file, and builds the form
 * before connecting the controls that setupUi creates.
 */
#include "client/register/Tfrmht_in_excel.h"

#include "client/foundation/datamodule.h"
#include "client/register/contractimport.h"
#include "ui_Tfrmht_in_excel.h"

Tfrmht_in_excel::Tfrmht_in_excel(TDM &dm, QWidget *parent)
    : SheetImportDialog(dm.db(), contractimport::table(), contractimport::templateFile(), parent),
      ui(new Ui::Tfrmht_in_excel)
{
    ui->setupUi(this);
    connectControls();
}

Tfrmht_in_excel::~Tfrmht_in_excel() = default;
