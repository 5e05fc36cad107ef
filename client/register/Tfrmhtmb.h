#pragma once
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmhtmb;
}
class TDM;

// The .docx templates of contract documents: added from a file, replaced, renamed, given the class
// of contract they serve, saved out for editing, deleted; the placeholders a template may use are
// listed for copying into it. Opened with the print design right.
class Tfrmhtmb : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmhtmb(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmhtmb() override;

private:
    void reload(qint64 currentId);
    void showCurrent();
    void selectClass(const QString &contractClass);
    qint64 currentId() const;
    QString chosenClass() const;
    // The .docx the operator picks, read; empty when cancelled or refused (the reason shown).
    bool pickDocx(const QString &caption, QString &fileName, QByteArray &bytes);
    void addTemplate();
    void replaceFile();
    void saveDescription();
    void deleteTemplate();
    void saveCopy();

    std::unique_ptr<Ui::Tfrmhtmb> ui;
    TDM &m_dm;
    Dataset m_templates;
};
