#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmStartByWindows;
}

// Registers the server to start with the user's session, or removes that.
class TfrmStartByWindows : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStartByWindows(QWidget *parent = nullptr);
    ~TfrmStartByWindows() override;

private:
    std::unique_ptr<Ui::TfrmStartByWindows> ui;
};
