#pragma once
#include <QList>
#include <QString>
#include <QWidget>

// The count analysis's chart: a pie or a bar per group, with the title above and a legend on the
// right. Drawn with QPainter: Qt Charts is GPL-3.0 only, which the programs' licence cannot take.
class CountChart : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Pie, Bars };
    struct Mark
    {
        QString label;  // legend and mark text
        qint64 count = 0;
    };

    explicit CountChart(QWidget *parent = nullptr);

    void setKind(Kind kind);
    void setTitle(const QString &title);
    const QString &title() const { return m_title; }
    void setMarks(const QList<Mark> &marks);
    const QList<Mark> &marks() const { return m_marks; }

    QSize minimumSizeHint() const override { return {320, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLegend(QPainter &painter, const QRect &area) const;
    void paintPie(QPainter &painter, const QRect &area) const;
    void paintBars(QPainter &painter, const QRect &area) const;
    static QColor colourOf(int index);

    Kind m_kind = Kind::Pie;
    QString m_title;
    QList<Mark> m_marks;
};

// The count axis: whole numbers, a tick every 1, 2, 5, 10, 20, 50, ... contracts, about ten at
// most, up to the first tick at or above the largest count.
struct CountAxis
{
    qint64 step = 1;
    qint64 top = 1;
};
CountAxis countAxis(qint64 most);
