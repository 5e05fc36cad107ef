#pragma once
#include "client/output/reportpages.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class DataGrid;
class PlainTextLayout;

// A grid as it is shown, laid out on pages for the reports' preview, printer and PDF: its visible
// columns in their order, each as wide as its title and values need (long texts wrap inside their
// column, a value never breaks), fitted to the page by the orientation and a smaller font, down to
// a readable size, and past that in groups of columns one after the other, the first column
// repeated in each. Titles wrap in their cells and repeat on every page; amounts stand right; the
// grid's footer row closes the list with at least its last row; pages are numbered.
class GridPages : public ReportPages
{
public:
    // The grid must outlive the pages.
    GridPages(const DataGrid &grid, QString title);
    ~GridPages() override;

    QPageLayout pageLayout() const override { return m_page; }
    // Other paper: the columns are fitted to it as they are, its orientation kept.
    void setPageLayout(const QPageLayout &layout) override;
    int pageCount() override;
    void paintPage(QPainter &painter, int index) override;
    std::vector<ReportText> pageTexts(int index) override;

    // How it was fitted (for tests): the text's point size and the groups of columns.
    qreal pointSize();
    int columnGroups();

private:
    struct Column
    {
        int logical;   // in the grid's model
        int position;  // in the grid's columns, for its footer
        QString title;
        bool money;
        bool checkBox;
        qreal natural = 0;           // width at the largest size, in points
        QString widest = QString();  // the value that needs it, when it is not a long text that wraps
        qreal width = 0;             // as laid out
    };
    struct Page  // a group's rows from `firstRow`, and whether the footer row follows them
    {
        int group;
        int firstRow;
        int rows;
        bool footer;
    };

    void layOut();
    void measureColumns();
    void fit();
    void paginate();
    QString cellText(int row, const Column &c) const;
    qreal rowHeight(const std::vector<std::pair<const Column *, qreal>> &cells, int row) const;
    qreal wrappedHeight(const QString &text, qreal width, const QFont &font) const;
    qreal headerHeight(int group) const;
    qreal footerHeight(int group) const;
    QFont font(bool bold = false) const;
    // The columns of a group, with their left edges.
    std::vector<std::pair<const Column *, qreal>> placed(int group) const;
    enum class Kind { Title, Heading, Value, Footer, Number };
    // Calls cell(text, rect, alignment, kind, row, column) for every text of page `index`, top to
    // bottom: the title, the column titles, each row's cells, the footer row and the page number
    // (row -1 and column null where there is none).
    template <typename Cell> void eachCell(int index, Cell cell) const;

    const DataGrid &m_grid;
    QString m_title;
    QPageLayout m_page;
    bool m_paperChosen = false;  // by the user: keep its orientation
    std::vector<Column> m_columns;
    std::vector<std::vector<int>> m_groups;  // indexes into m_columns
    std::vector<Page> m_pages;
    std::vector<std::vector<qreal>> m_rowHeights;  // per group and row
    qreal m_size = 10;
    std::unique_ptr<PlainTextLayout> m_text;  // of the values, at the size fitted
    bool m_laidOut = false;
};
