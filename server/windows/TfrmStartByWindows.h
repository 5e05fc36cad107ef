#pragma once
#include <QDialog>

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
    Ui::TfrmStartByWindows *ui;
};
