#pragma once
#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class ReportDesigner;
}
class QTreeWidgetItem;
class ReportData;
class ReportDocument;

// A layout file's text beside a live preview with the data at hand, and the datasets, fields and
// values that can be inserted. Saving writes the file the next print loads; reverting reads it again.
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

private:
    void listInsertables();
    void insert(QTreeWidgetItem *item);
    // The chosen field as a new column of its dataset's list, titles and rows.
    void addColumn();
    // The columns of the layout's lists, the chosen one kept chosen.
    void listColumns();
    void moveColumn(int step);
    void removeColumn();
    // Column `index` of the dataset's list; -1 or past its end: the list's last column.
    void chooseColumn(const QString &dataset, int index);
    // The whole text replaced in one step for Ctrl+Z, and the preview laid out again.
    void replaceSource(const QString &text);
    void revert();
    void showPage(int index);
    bool readFile();

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    QString m_file;
    const ReportData &m_data;
    std::unique_ptr<ReportDocument> m_document;
    QTimer m_pause;  // lays the preview out once typing pauses
    int m_page = 0;
};
