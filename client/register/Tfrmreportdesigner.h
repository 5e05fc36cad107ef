#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmreportdesigner;
}
class TDM;

// The contract layouts: open one in the layout designer, or preview it with the current data.
class Tfrmreportdesigner : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmreportdesigner(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmreportdesigner() override;

private:
    // The chosen layout's index; -1 after telling the user to choose one.
    int chosen(const QString &refusal);
    void design();
    void preview();

    std::unique_ptr<Ui::Tfrmreportdesigner> ui;
    TDM &m_dm;
};
