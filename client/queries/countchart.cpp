/*
 * Paints the counts of a list of groups as a pie or as bars. The setters store their value and
 * request a repaint; paintEvent() then divides the widget from the outside in, title first, then
 * the legend, then the chart in what is left. Legend, slices and bars take their colour from the
 * position in m_marks, which is what ties them together. countAxis() chooses the scale of the
 * bars.
 */
#include "client/queries/countchart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 10;

}  // namespace

CountAxis countAxis(qint64 most)
{
    CountAxis axis;
    // The factors 2, 2.5 and 2 repeat, giving 1, 2, 5, 10, 20 and so on. Multiplying by 5 before
    // halving keeps the step whole: 2 * 5 / 2 = 5. For a largest count of 37 the step goes from 1
    // to 2 to 5 and stops, as 37 is not above 50.
    for (int k = 0; most > 10 * axis.step; ++k)
        axis.step = k % 3 == 1 ? axis.step * 5 / 2 : axis.step * 2;
    // Rounds up to a whole number of steps: 37 with step 5 gives (37 + 4) / 5 = 8 steps, so 40. At
    // least one step is kept, so top is 1 for a count of 0 and can be divided by.
    axis.top = std::max<qint64>(1, (most + axis.step - 1) / axis.step) * axis.step;
    return axis;
}

CountChart::CountChart(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CountChart::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void CountChart::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void CountChart::setMarks(const QList<Mark> &marks)
{
    m_marks = marks;
    update();
}

// Position 1 gets hue 137, position 2 hue 275, and position 3 wraps round to 52.
QColor CountChart::colourOf(int index)
{
    // evenly spread hues, alternating lightness so neighbours differ
    return QColor::fromHsv(int(std::fmod(index * 137.508, 360.0)), 150, index % 2 ? 200 : 235);
}

void CountChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.2);
    painter.setFont(titleFont);
    const int titleHeight = painter.fontMetrics().height();
    painter.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignCenter, m_title);
    painter.setFont(font());
    area.setTop(area.top() + titleHeight + Margin);
    // Without groups only the title is drawn; paintBars() depends on this, as it divides by the
    // number of marks.
    if (m_marks.isEmpty())
        return;

    int legendWidth = 0;
    for (const Mark &mark : m_marks)
        legendWidth = std::max(legendWidth, painter.fontMetrics().horizontalAdvance(mark.label));
    // One text height covers the colour square and its gap. The cap of a third keeps long labels
    // from squeezing out the chart; paintLegend() shortens them with an ellipsis.
    legendWidth = std::min(legendWidth + painter.fontMetrics().height() + Margin, area.width() / 3);
    paintLegend(painter, QRect(area.right() - legendWidth, area.top(), legendWidth, area.height()));
    area.setRight(area.right() - legendWidth - Margin);
    if (m_kind == Kind::Pie)
        paintPie(painter, area);
    else
        paintBars(painter, area);
}

void CountChart::paintLegend(QPainter &painter, const QRect &area) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height() + 4;
    const int swatch = metrics.height() - 4;
    // Centres the entries vertically, or starts at the top when they are taller than the area.
    int y = area.top() + std::max(0, (area.height() - line * int(m_marks.size())) / 2);
    for (int i = 0; i < m_marks.size() && y + line <= area.bottom() + line; ++i, y += line) {
        painter.fillRect(QRect(area.left(), y + 2, swatch, swatch), colourOf(i));
        const QRect text(area.left() + swatch + 4, y, area.width() - swatch - 4, line);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_marks[i].label, Qt::ElideRight, text.width()));
    }
}

void CountChart::paintPie(QPainter &painter, const QRect &area) const
{
    qint64 total = 0;
    for (const Mark &mark : m_marks)
        total += mark.count;
    // Also keeps the division by total below from meeting zero.
    if (total <= 0)
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    // room around the pie for the labels: beside it as wide as the widest, above and below a line
    int widest = 0;
    for (const Mark &mark : m_marks)
        widest = std::max(widest, metrics.horizontalAdvance(mark.label));
    const int side =
        std::max(10, std::min(area.width() - 2 * (widest + metrics.height()), area.height() - 4 * metrics.height()));
    const QRectF pie(area.center().x() - side / 2.0, area.center().y() - side / 2.0, side, side);
    double start = 90.0;  // from twelve o'clock, clockwise
    for (int i = 0; i < m_marks.size(); ++i) {
        // Qt counts angles counter-clockwise, so a negative span runs clockwise. With counts 1 and
        // 3 the first slice spans -90 degrees, from twelve to three o'clock, and the second takes
        // the other 270.
        const double span = -360.0 * double(m_marks[i].count) / double(total);
        painter.setPen(QPen(palette().color(QPalette::Base), 1));
        painter.setBrush(colourOf(i));
        // drawPie() expects sixteenths of a degree.
        painter.drawPie(pie, int(start * 16), int(span * 16));
        const double middle = (start + span / 2) * M_PI / 180.0;
        // The sine is negated because y grows downwards on the screen.
        const QPointF direction(std::cos(middle), -std::sin(middle));
        const QPointF anchor = pie.center() + direction * (side / 2.0 + metrics.height() * 0.8);
        const QString &text = m_marks[i].label;
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        // Labels on the right half begin at the anchor and those on the left end there, so the
        // text runs away from the pie.
        const QPointF topLeft(direction.x() >= 0 ? anchor.x() : anchor.x() - size.width(),
                              anchor.y() - size.height() / 2);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(topLeft, size), Qt::AlignCenter, text);
        start += span;
    }
}

void CountChart::paintBars(QPainter &painter, const QRect &area) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    qint64 most = 0;
    for (const Mark &mark : m_marks)
        most = std::max(most, mark.count);
    const CountAxis axis = countAxis(most);
    const QString countTitle = QStringLiteral("合同数量");
    const QString optionTitle = QStringLiteral("统计选项");
    // top is the largest number on the axis, so its width is enough for the other ticks.
    const int numberWidth = metrics.horizontalAdvance(QString::number(axis.top));
    // the count axis's title, turned, then its numbers, then the plot
    const QRect plot(area.left() + metrics.height() + numberWidth + 2 * Margin, area.top() + metrics.height(),
                     area.width() - metrics.height() - numberWidth - 2 * Margin,
                     area.height() - 3 * metrics.height() - Margin);
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const QColor text = palette().color(QPalette::Text);
    painter.setPen(text);
    // The turned coordinates serve the axis title only; restore() brings back the normal ones for
    // the rest.
    painter.save();
    painter.translate(area.left(), plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), metrics.height()), Qt::AlignCenter, countTitle);
    painter.restore();
    painter.drawText(QRect(plot.left(), plot.bottom() + metrics.height() + Margin / 2, plot.width(), metrics.height()),
                     Qt::AlignCenter, optionTitle);

    const auto yOf = [&](qint64 count) {
        // Count 0 lies on the bottom edge and axis.top one plot height above it: at height 200 and
        // top 40, a count of 10 is 50 pixels up.
        return plot.bottom() - double(plot.height()) * double(count) / double(axis.top);
    };
    // top is a multiple of step, so the last tick falls exactly on it.
    for (qint64 tick = 0; tick <= axis.top; tick += axis.step) {
        const double y = yOf(tick);
        painter.setPen(QPen(palette().color(QPalette::Mid), 0, tick ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(
            QRectF(plot.left() - numberWidth - Margin, y - metrics.height() / 2.0, numberWidth, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(tick));
    }
    const double slot = double(plot.width()) / double(m_marks.size());
    const double barWidth = std::max(2.0, slot * 0.6);
    for (int i = 0; i < m_marks.size(); ++i) {
        // Centres the bar in its slot: five groups on 500 pixels get slots of 100 and bars of 60,
        // each starting 20 in.
        const double x = plot.left() + slot * i + (slot - barWidth) / 2;
        const QRectF bar(QPointF(x, yOf(m_marks[i].count)), QPointF(x + barWidth, plot.bottom()));
        painter.fillRect(bar, colourOf(i));
        painter.setPen(text);
        // Widened by a slot on both sides, so the number has room over a narrow bar and stays
        // centred on it.
        painter.drawText(QRectF(x - slot, bar.top() - metrics.height(), barWidth + 2 * slot, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignBottom, QString::number(m_marks[i].count));
    }
}
