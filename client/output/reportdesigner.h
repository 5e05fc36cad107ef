#pragma once
#include "client/output/layoutedit.h"
#include "client/output/layoutparts.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class ReportDesigner;
}
class QTextDocument;
class QTreeWidgetItem;
struct ReportBand;
class ReportData;
class ReportDocument;

// A layout file beside a live preview with the data at hand. The clerk edits the columns of its
// lists in a strip, retypes its fixed texts in a list and adds fields as columns; the markup
// itself stays on a tab of its own. The layout and each file it includes are parts, edited one at
// a time and previewed together. Every change is one step of one undo history. Saving writes the
// files the next print loads; reverting reads them again.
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
    // The texts of the page the preview shows, in reading order.
    QStringList previewTexts() const;
    bool isModified() const;
    bool save();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A list of the layout: the part it is in, its dataset as that part writes it.
    struct ListRef
    {
        int part = -1;
        QString dataset;
    };

    void connectFieldList();
    void connectTexts();
    void connectColumnControls();
    void connectUndo();
    void connectEditorMenu();
    void listInsertables();
    // Enter or a double-click in the field list: a field becomes a column of its list when the
    // layout has one, anything else goes into the markup at its cursor.
    void useInsertable(QTreeWidgetItem *item);
    void insertIntoSource(const QTreeWidgetItem *item);
    // The field as a new column of its dataset's list, titles and rows.
    void addColumn(const QTreeWidgetItem *item);
    // The lists of every part in the list choice, the chosen one's columns in the strip.
    void listColumns();
    void addList(const ListRef &list);
    void showColumns(int current);
    ListRef chosenList() const;
    void chooseList(const ListRef &list);
    // The list of `dataset` a new column goes to: the chosen one, else one in the chosen part,
    // else any.
    std::optional<ListRef> listFor(const QString &dataset) const;
    // The dataset a band of `part` without its own uses: the layout's.
    QString datasetOf(int part, const QString &dataset) const;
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
    void recordStep(int part);
    void undo();
    void redo();
    void afterStep();
    void enableSteps();
    void revert();
    void showPage(int index);
    // Reads the layout and every file it includes afresh, with a new history.
    void readParts();
    QTextDocument *newDocument(const QString &text, int part);
    void addIncludedParts();
    // The part the window opens on: the layout, unless it only includes others.
    int firstPart() const;
    // The part's text in the editor, the strip and the text list.
    void choosePart(int part);
    // What the clerk chose, shown in the preview where it prints.
    void partChosen(int part);
    void listChosen();
    // The preview at the first band that `shows`; a page header or footer on the page shown.
    void showWherePrinted(const std::function<bool(const ReportBand &band)> &shows);
    void showPartFile();
    // The preview scrolled to the place the clerk chose, while its page is shown.
    void scrollToSpot();
    void turnPage(int index);
    // The width a page is shown at.
    qreal previewWidth() const;
    QString textOf(int part) const;
    bool isChanged(int part) const;
    // Asks before a changed shared part is saved that other layouts include too.
    bool othersMayChange();
    bool savePart(int part);

    struct Part
    {
        LayoutPart source;                  // as read or last saved
        QTextDocument *document;            // as edited, with its own steps of undo
        std::optional<QStringList> others;  // the other layouts that include it, once looked up
    };

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    QString m_file;
    const ReportData &m_data;
    std::unique_ptr<ReportDocument> m_document;
    std::vector<Part> m_parts;                         // the layout first
    int m_part = -1;                                   // the one being edited
    std::vector<int> m_history;                        // the part of each step, oldest first
    size_t m_done = 0;                                 // the steps not undone; the rest can be redone
    std::vector<QList<layoutedit::Column>> m_columns;  // every part's lists, as its text has them
    QList<layoutedit::Literal> m_literals;             // as the text list shows them
    QString m_textKeys;                                // how the text list is used
    QTimer m_pause;                                    // lays the preview out once typing pauses
    int m_page = 0;
    // Where the preview stays, in points down the page, until the clerk scrolls or turns the page.
    struct PreviewSpot
    {
        int page;
        qreal top;
    };
    std::optional<PreviewSpot> m_spot;
};
