#pragma once
#include "client/foundation/cellsearch.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class FindDialog;
class QPrinter;
class ReportData;
class ReportPages;

namespace Ui {
class ReportPreview;
}

// The preview of a laid-out report: one page at a time on grey, painted only when it comes into
// view, so the first page shows at once however long the report. Prints, sets the paper up and
// saves a PDF.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // The modal preview; "报表预览" when the title is empty.
    static void show(QWidget *parent, ReportPages &pages, const QString &title);
    // The installed layout `baseName` filled with `data`, in the modal preview. Throws ReportError
    // when the layout cannot be loaded (nothing is shown).
    static void showLayout(QWidget *parent, const QString &baseName, const ReportData &data, const QString &title);
    using QDialog::show;
    // For tests: show() hands the pages to `hook` instead of opening the window; empty: the window.
    using ShowHook = std::function<void(ReportPages &pages, const QString &title)>;
    static void setWhileShown(const ShowHook &hook);

    explicit ReportPreview(ReportPages &pages, const QString &title = QString(), QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The page shown, from 0.
    int currentPage() const;
    void setCurrentPage(int index);

    // Shows the next text that answers the query, from the last one found or from the page shown,
    // wrapping round at either end, and marks it on its page; false when no page has it.
    bool find(const cellsearch::Query &query);

    // The system's print and page setup dialogs, replaceable for tests: given the printer set up
    // for the pages, true when the user accepted.
    using PrinterDialog = std::function<bool(QWidget *parent, QPrinter &printer)>;
    void setPrintDialog(const PrinterDialog &dialog);
    void setPageSetupDialog(const PrinterDialog &dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class PageView;

    void fitScreen();
    void connectControls();
    void addShortcuts();
    void setZoom(double zoom);
    void zoomBy(int steps);
    void fitWidth();
    void showPage();
    void updateNavigation();
    void printPages();
    void setUpPage();
    void savePdf();
    void openFind();
    void showHit(int page, int index, const QRectF &rect);

    std::unique_ptr<Ui::ReportPreview> m_ui;
    ReportPages &m_pages;
    PageView *m_view = nullptr;
    QString m_title;
    int m_pageCount = 0;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    PrinterDialog m_printDialog;
    PrinterDialog m_pageSetupDialog;
    FindDialog *m_find = nullptr;
    struct Hit
    {
        int page = -1;
        int index = -1;  // in the page's texts
    } m_hit;
};
