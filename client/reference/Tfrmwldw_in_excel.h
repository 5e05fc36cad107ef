#pragma once
#include <QDialog>

namespace Ui {
class Tfrmwldw_in_excel;
}
class TDM;

// Partners from an Excel workbook into the register, all or nothing; stays open for another file.
class Tfrmwldw_in_excel : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmwldw_in_excel(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmwldw_in_excel() override;

    // Partners imported since the window opened.
    int imported() const { return m_imported; }

private:
    void chooseFile();
    void openTemplate();
    void runImport();

    Ui::Tfrmwldw_in_excel *ui;
    TDM &m_dm;
    int m_imported = 0;
};
