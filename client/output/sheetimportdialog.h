#pragma once
#include "client/output/sheetimport.h"

#include <QDialog>

class Database;
class QLineEdit;
class QProgressBar;

// The window of a sheet import: the path box, the browse, template, import and exit buttons and
// the progress bar of the window's form, found by their names. Stays open for another file.
class SheetImportDialog : public QDialog
{
    Q_OBJECT
public:
    // Rows imported since the window opened.
    int imported() const { return m_imported; }

Q_SIGNALS:
    // An import wrote `rows` rows (more than none), while the window stays open for another file.
    void rowsImported(int rows);

protected:
    SheetImportDialog(Database &db, const sheetimport::Table &table, const QString &templateFile,
                      QWidget *parent = nullptr);
    // Called once the form is set up.
    void connectControls();

private:
    void chooseFile();
    void openTemplate();
    void runImport();

    Database &m_db;
    const sheetimport::Table &m_table;
    QString m_templateFile;
    QLineEdit *m_path = nullptr;
    QProgressBar *m_progress = nullptr;
    int m_imported = 0;
};
