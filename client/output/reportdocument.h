#pragma once
#include "client/output/reportdata.h"
#include "client/output/reportlayout.h"
#include "client/output/reportpages.h"

#include <QRectF>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

class Dataset;
class PlainTextLayout;
class QTextDocument;

// A layout filled with data and laid out on pages: bands are measured (a QTextDocument per band
// instance, font metrics for rows of plain cells), placed on pages by the engine and painted page
// by page. Laid out on first use, so changing the paper before that costs nothing.
class ReportDocument : public ReportPages
{
public:
    // Values are shown in the layout's formats (reportformat::apply).
    ReportDocument(ReportLayout layout, const ReportData &data);
    ~ReportDocument() override;
    ReportDocument(const ReportDocument &) = delete;  // the bindings point into its own layout
    ReportDocument &operator=(const ReportDocument &) = delete;

    QPageLayout pageLayout() const override { return m_page; }
    void setPageLayout(const QPageLayout &layout) override;
    int pageCount() override;
    void paintPage(QPainter &painter, int index) override;
    std::vector<ReportText> pageTexts(int index) override;

    const ReportLayout &layout() const { return m_layout; }
    // Unknown datasets, fields and values (they print empty), and the layout's own problems.
    QStringList problems() const { return m_problems; }

    // Where band instances stand on a page, in points from the paper's top-left corner.
    struct Placement
    {
        int band;  // index in the layout's bands
        int row;   // row of the band's dataset
        QRectF rect;
    };
    std::vector<Placement> placements(int page);

private:
    // A segment with its dataset and field looked up once.
    struct Bound
    {
        const ReportSegment *segment;
        const Dataset *dataset;
        int field;
        bool followsRow;  // a field of the band's own dataset: the row being repeated
        // "amount:field" or "amount:dataset.field": where the currency is named (the row being
        // repeated, else the first row)
        const Dataset *currencyDataset = nullptr;
        int currency = -1;
    };
    using BoundTemplate = std::vector<Bound>;
    struct BandBinding
    {
        BoundTemplate content;
        std::vector<BoundTemplate> cells;
        std::vector<std::pair<qreal, qreal>> columns;  // left and width of each cell, in points
    };
    // Consecutive instances of one band on a page, all `height` high.
    struct Run
    {
        int band;
        int firstRow;
        int rows;
        qreal top;
        qreal height;
        // a band taller than a page is laid out in slices: where this one starts in it
        qreal offset = 0;
        bool slice = false;
    };
    struct Instance
    {
        int band;
        int row;
        int page;  // -1 while measuring
    };

    void bind();
    BoundTemplate bindTemplate(const ReportTemplate &t, const ReportBand &band);
    const Dataset *datasetOf(const ReportBand &band) const;
    void layOut();
    void placeBands();
    void placeRows(int band, const Dataset *ds);
    void place(int band, int row, qreal height);
    // Before a band that closes a list (its totals) and would start a page alone: the list's last
    // row goes over with it.
    void keepWithLastRow(int rowsBand, qreal height);
    qreal firstRowHeight(int header) const;
    qreal headedHeight(int text) const;
    void startPage();
    qreal measure(const Instance &in) const;
    qreal plainRowHeight() const;
    qreal plainRowHeight(const Instance &in) const;
    int lengthBound(size_t cell, const Instance &in) const;
    qreal wrappedHeight(const QString &text, qreal room) const;
    void computeColumns(int band);

    void bindCurrency(Bound &b, const QString &currency, const QString &dataset, const ReportBand &band);
    QString inCurrency(const Bound &b, const QVariant &amount, const Instance &in) const;
    QString valueText(const Bound &b, const Instance &in) const;
    QString plainCellText(size_t cell, const Instance &in) const;
    QRectF plainCellRect(const Run &run, int row, size_t cell) const;
    void addHtmlTexts(const Run &run, int page, std::vector<ReportText> &texts) const;
    QString html(const Instance &in) const;
    void prepare(QTextDocument &doc, const Instance &in) const;
    bool readsTheSameOnEveryPage(int band) const;
    void paintHtml(QPainter &painter, const Instance &in, qreal top, qreal offset = 0, qreal height = -1) const;
    // Where a band instance taller than a page may be cut: below each line, where no line of
    // another column goes on.
    std::vector<qreal> lineBreaks(const Instance &in) const;
    void placeInSlices(const Instance &in, qreal height);
    void paintPlainRows(QPainter &painter, const Run &run, int page) const;

    ReportLayout m_layout;
    ReportData m_data;
    QPageLayout m_page;
    QStringList m_problems;
    std::vector<BandBinding> m_bound;
    std::vector<std::vector<Run>> m_pages;
    bool m_laidOut = false;
    QRectF m_paper;  // the printable area, in points
    qreal m_bodyTop = 0, m_bodyBottom = 0, m_y = 0;
    int m_repeatHeader = -1;  // the header band repeated at the top of each page, or -1
    qreal m_repeatHeaderHeight = 0;
    std::vector<qreal> m_pageBandHeights;  // of the page header and footer bands, by band
    mutable std::unordered_map<int, std::unique_ptr<QTextDocument>> m_sameOnEveryPage;
    std::unique_ptr<PlainTextLayout> m_text;  // the layout's font, for rows of plain cells
    qreal m_widestChar = 0;
};
