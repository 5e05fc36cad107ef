#pragma once
#include <QFont>
#include <QObject>
#include <QStringList>

class DataGrid;
class Dataset;
class QFrame;
class QProgressBar;
class QWidget;

// Copies a grid's visible columns and its dataset's rows into a new .xlsx workbook: a bold
// header (captions stacked at "|"), text columns formatted as text, money as "0.00", numbers as
// numbers, 65,536
// rows a sheet with the header again on the next one; then opens it with the desktop's program.
class TDBGridToExcel : public QObject
{
    Q_OBJECT
public:
    // With a window as owner, a small progress panel is shown on it during the export.
    explicit TDBGridToExcel(QObject *owner = nullptr);

    quint16 DataBeginCol() const { return m_dataBeginCol; }
    void setDataBeginCol(quint16 column);  // 1..255
    quint16 DataBeginRow() const { return m_dataBeginRow; }
    void setDataBeginRow(quint16 row);  // at least 1, two rows below a title
    int MAX_VAR_ONCE() const { return m_block; }
    void setMAX_VAR_ONCE(int rows);  // 100..5000, else 1000
    bool MergeTitle() const { return m_mergeTitle; }
    void setMergeTitle(bool on) { m_mergeTitle = on; }
    bool Grid() const { return m_grid; }
    void setGrid(bool on) { m_grid = on; }
    const QString &Title() const { return m_title; }
    void setTitle(const QString &title);
    quint16 TitleRow() const { return m_titleRow; }
    void setTitleRow(quint16 row);
    quint16 TitleCol() const { return m_titleCol; }
    void setTitleCol(quint16 column);
    // Where the workbook goes; when empty the user is asked.
    const QString &FileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    QFont HeadFont, DataFont, TitleFont;
    // Open the workbook with the desktop's program afterwards (tests turn it off).
    bool OpenAfterExport = true;

    // The visible columns with a field, in grid order, width = pixels / 7.
    int ExportGrid(DataGrid *grid);
    // The export itself; the number of rows written (0 when nothing was exported).
    int ExportDataSet(Dataset *dataset, const QStringList &fields, const QStringList &widths,
                      const QStringList &captions);

    // The file of the last export.
    const QString &writtenFile() const { return m_written; }

Q_SIGNALS:
    void OnWorkBegin(int rows);
    void OnWork(int rowsDone);
    void OnWorkEnd();

private:
    QString targetFile();
    // The rows written, or -1 when the file could not be written.
    int write(const Dataset &dataset, const QStringList &fields, const QStringList &widths, const QStringList &captions,
              const QString &file);
    void showProgress(int maximum);
    void hideProgress();

    quint16 m_dataBeginCol = 1;
    quint16 m_dataBeginRow = 1;
    int m_block = 1000;
    bool m_mergeTitle = false;
    bool m_grid = true;
    QString m_title;
    quint16 m_titleRow = 0;
    quint16 m_titleCol = 0;
    QString m_fileName;
    QString m_written;
    QFrame *m_panel = nullptr;
    QProgressBar *m_progress = nullptr;
};
