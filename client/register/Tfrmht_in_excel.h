#pragma once
#include "client/output/sheetimportdialog.h"

#include <memory>

namespace Ui {
class Tfrmht_in_excel;
}
class TDM;

// Contracts from an Excel workbook into the register, all or nothing; stays open for another file.
class Tfrmht_in_excel : public SheetImportDialog
{
    Q_OBJECT
public:
    explicit Tfrmht_in_excel(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmht_in_excel() override;

private:
    std::unique_ptr<Ui::Tfrmht_in_excel> ui;
};
