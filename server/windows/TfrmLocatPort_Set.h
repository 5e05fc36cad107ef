#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmLocatPort_Set;
}
class ServerCore;

// The listening port: applied at once and kept as Dk in Ser_PactIni.ini.
class TfrmLocatPort_Set : public QDialog
{
    Q_OBJECT
public:
    TfrmLocatPort_Set(ServerCore &core, const QString &settingsDir, QWidget *parent = nullptr);
    ~TfrmLocatPort_Set() override;

Q_SIGNALS:
    void portChanged(quint16 port);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    std::unique_ptr<Ui::TfrmLocatPort_Set> ui;
    ServerCore &m_core;
    QString m_dir;
};
