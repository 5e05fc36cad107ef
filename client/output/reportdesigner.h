#pragma once
#include "client/output/layoutedit.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <memory>
#include <optional>

namespace Ui {
class ReportDesigner;
}
class QTreeWidgetItem;
class ReportData;
class ReportDocument;

// A layout file beside a live preview with the data at hand. The clerk edits the columns of its
// lists in a strip, retypes its fixed texts in a list and adds fields as columns; the markup
// itself stays on a tab of its own. Every change is one step of undo. Saving writes the file the
// next print loads; reverting reads it again.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Modal.
    static void edit(QWidget *parent, const QString &file, const ReportData &data);

    ReportDesigner(const QString &file, const ReportData &data, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // The preview after the last change (laid out at once, not waiting for the pause in typing).
    void refreshNow();
    int previewPageCount() const;
    bool isModified() const;
    bool save();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectFieldList();
    void connectTexts();
    void connectColumnControls();
    void connectUndo();
    void listInsertables();
    // Enter or a double-click in the field list: a field becomes a column of its list when the
    // layout has one, anything else goes into the markup at its cursor.
    void useInsertable(QTreeWidgetItem *item);
    void insertIntoSource(const QTreeWidgetItem *item);
    // The field as a new column of its dataset's list, titles and rows.
    void addColumn(const QTreeWidgetItem *item);
    // The lists in the list choice, the chosen one's columns in the strip, the current kept.
    void listColumns();
    void showColumns(int current);
    QString chosenList() const;
    void chooseList(const QString &dataset);
    void moveColumn(int index, int to);
    void resizeColumn(int index, double percent);
    void retitleColumn(int index, const QString &title);
    void removeColumn(int index);
    // A change of the chosen list made as one step, column `current` chosen afterwards.
    void applyColumnEdit(const std::optional<QString> &edited, int current);
    void listTexts();
    void retypeText(int row, const QString &text);
    QString placeOf(const layoutedit::Literal &literal) const;
    // Replaces what differs from `text` in one step for Ctrl+Z, and lays the preview out again.
    void replaceSource(const QString &text);
    void undo();
    void redo();
    void revert();
    void showPage(int index);
    bool readFile();

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    QString m_file;
    const ReportData &m_data;
    std::unique_ptr<ReportDocument> m_document;
    QList<layoutedit::Column> m_columns;    // every list's, as the text has them
    QList<layoutedit::Literal> m_literals;  // as the text list shows them
    QTimer m_pause;                         // lays the preview out once typing pauses
    int m_page = 0;
};
