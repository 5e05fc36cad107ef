#pragma once
#include "client/tools/idnumber.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmshengfenidsearch;
}
class TDM;

// Decodes an identity card number typed by the operator: region, birth date, sex and check
// character. The regions come from "regioncode.dat" beside the program; without it the window
// still decodes and names no region.
class Tfrmshengfenidsearch : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmshengfenidsearch(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmshengfenidsearch() override;

    // Where the window reads the region list.
    static QString regionFile();

private:
    void query();
    void display(const idnumber::Description &shown);

    std::unique_ptr<Ui::Tfrmshengfenidsearch> ui;
    idnumber::RegionList m_regions;
};
