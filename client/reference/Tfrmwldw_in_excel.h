#pragma once
#include "client/output/sheetimportdialog.h"

#include <memory>

namespace Ui {
class Tfrmwldw_in_excel;
}
class TDM;

// Partners from an Excel workbook into the register, all or nothing; stays open for another file.
class Tfrmwldw_in_excel : public SheetImportDialog
{
    Q_OBJECT
public:
    explicit Tfrmwldw_in_excel(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmwldw_in_excel() override;

private:
    std::unique_ptr<Ui::Tfrmwldw_in_excel> ui;
};
