#pragma once
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Tfrmhtwb;
}
class TDM;

// A contract's document made from one of the templates: saved as .docx and, where LibreOffice is
// installed, as PDF too; on request kept as files of the contract at once. Placeholders no value is
// known for stay in the document and are named to the operator.
class Tfrmhtwb : public QDialog
{
    Q_OBJECT
public:
    Tfrmhtwb(TDM &dm, const QString &contract, QWidget *parent = nullptr);
    ~Tfrmhtwb() override;

    // For the current contract of the main list; refused when the list has none.
    static void openFor(TDM &dm, QWidget *parent);

private:
    void listTemplates();
    void make();
    // The files written, in the order made; false when the operator cancelled or writing failed.
    bool saveOut(const QString &templateName, const QByteArray &docx, QList<QPair<QString, QByteArray>> &made);
    void keepWithContract(const QList<QPair<QString, QByteArray>> &made);

    std::unique_ptr<Ui::Tfrmhtwb> ui;
    TDM &m_dm;
    QString m_contract;
};
