#include "client/output/plaintextlayout.h"

#include <QImage>
#include <QString>

namespace {

bool isWide(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Marks a line may not start with, and marks it may not end with.
bool closes(char16_t c)
{
    static const QString marks = QStringLiteral("，。、；：？！）】」』》〉”’,.;:?!)]}%");
    return marks.contains(QChar(c));
}
bool opens(char16_t c)
{
    static const QString marks = QStringLiteral("（【「『《〈“‘([{");
    return marks.contains(QChar(c));
}

// Whether a line may break between text[at - 1] and text[at].
bool breaksBefore(QStringView text, int at)
{
    const char16_t before = text[at - 1].unicode(), after = text[at].unicode();
    if (closes(after) || opens(before))
        return false;
    return QChar::isSpace(before) || isWide(before) || isWide(after);
}

}  // namespace

const QPaintDevice &PlainTextLayout::pointDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(72 / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

PlainTextLayout::PlainTextLayout(const QFont &font)
    : m_metrics(font, &PlainTextLayout::pointDevice()), m_advances(0x10000, -1.0f)
{}

qreal PlainTextLayout::advance(QStringView text, int at) const
{
    const char16_t c = text[at].unicode();
    if (QChar::isSurrogate(c))  // rare: measured where it stands, with its pair
        return QChar::isHighSurrogate(c) && at + 1 < text.size()
            ? m_metrics.horizontalAdvance(text.mid(at, 2).toString())
            : 0;
    float &kept = m_advances[c];
    if (kept < 0)
        kept = float(m_metrics.horizontalAdvance(QChar(c)));
    return kept;
}

qreal PlainTextLayout::width(QStringView text) const
{
    qreal w = 0;
    for (int i = 0; i < text.size(); ++i)
        w += advance(text, i);
    return w;
}

std::vector<PlainTextLayout::Line> PlainTextLayout::lines(QStringView text, qreal room) const
{
    std::vector<Line> result;
    int start = 0;
    while (start < text.size()) {
        qreal used = 0;
        int lastBreak = -1;  // the last place this line may end, where it may
        int end = start;
        for (; end < text.size(); ++end) {
            if (end > start && breaksBefore(text, end))
                lastBreak = end;
            used += advance(text, end);
            if (used > room && end > start)
                break;
        }
        if (end == text.size()) {
            result.push_back({start, end - start});
            break;
        }
        // at the last break if the line has one, else inside the word, where it is full
        const int next = lastBreak > start ? lastBreak : end;
        int length = next - start;
        while (length > 0 && text[start + length - 1].isSpace())
            --length;  // the blanks a line ends with take no room
        result.push_back({start, length});
        start = next;
        while (start < text.size() && text[start].isSpace())
            ++start;
    }
    if (result.empty())
        result.push_back({0, 0});
    return result;
}
