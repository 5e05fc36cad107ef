#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringView>

#include <memory>
#include <vector>

// Lines of a plain text wrapped to a width in one font, told from the advances of its characters
// (kept once for each character) rather than by laying the text out: a hundred thousand rows are
// measured at once, and measuring and painting break the lines alike. Lines break after a blank,
// around Chinese, Japanese and Korean characters (not before a closing mark such as "，" or "）", not
// after an opening one such as "（"), and inside a word only where the word alone is wider than the
// line. Measured in points.
class PlainTextLayout
{
public:
    explicit PlainTextLayout(const QFont &font);
    // A device of 72 dots per inch: text measured on it is measured in points.
    static const QPaintDevice &pointDevice();

    struct Line
    {
        int start;
        int length;
    };
    // The text's lines in `room`; one line (the whole text) when it fits.
    std::vector<Line> lines(QStringView text, qreal room) const;
    qreal width(QStringView text) const;
    qreal lineHeight() const { return m_metrics.height(); }
    qreal widestCharacter() const { return m_metrics.maxWidth(); }
    qreal ascent() const { return m_metrics.ascent(); }

private:
    qreal advance(QStringView text, int at) const;

    QFontMetricsF m_metrics;
    mutable std::vector<float> m_advances;  // by UTF-16 unit, negative until measured
};
