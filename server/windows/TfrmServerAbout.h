#pragma once
#include <QDialog>
#include <memory>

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
    std::unique_ptr<Ui::TfrmServerAbout> ui;
};
