#pragma once
#include <QDialog>

namespace Ui {
class TfrmServerAbout;
}

// The server's about window: name, version, licence and the libraries it uses.
class TfrmServerAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmServerAbout(QWidget *parent = nullptr);
    ~TfrmServerAbout() override;

private:
    Ui::TfrmServerAbout *ui;
};
