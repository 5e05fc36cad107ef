#pragma once
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmzdsz;
}
class TDM;

// The names of the six spare contract columns: renamed one by one, or all restored at once. A
// name is the column's title in the main grid's settings as well.
class Tfrmzdsz : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmzdsz(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmzdsz() override;

private:
    void modify();
    void restoreDefaults();

    std::unique_ptr<Ui::Tfrmzdsz> ui;
    TDM &m_dm;
    Dataset m_names;
};
