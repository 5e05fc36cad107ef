/*
 * Checks where PlainTextLayout breaks a text into lines of a given width. A data row gives the
 * text, the room in Chinese characters and the expected lines; the test turns the ranges returned
 * by the layout back into strings and compares them. Whatever the row, no line may be wider than
 * the room unless it is a single character.
 */
#include "client/output/plaintextlayout.h"

#include <QTest>

namespace {

QStringList linesOf(const PlainTextLayout &layout, const QString &text, qreal room)
{
    QStringList lines;
    for (const PlainTextLayout::Line &l : layout.lines(text, room))
        lines << text.mid(l.start, l.length);
    return lines;
}

}  // namespace

class TestPlainTextLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Where a line may break, in a room of `chars` Chinese characters' width.
    void linesBreakWhereTheyMay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "合同编号" << 6 << QStringList{"合同编号"};
        QTest::newRow("Chinese breaks anywhere") << "甲方延迟交货乙方" << 4 << QStringList{"甲方延迟", "交货乙方"};
        // 迟 would still fit on the first line, but the comma may not begin the second, so both
        // move down.
        QTest::newRow("a closing mark stays with its word")
            << "甲方延迟，交货" << 4 << QStringList{"甲方延", "迟，交货"};
        QTest::newRow("an opening mark goes on with its word")
            << "甲方延（迟）" << 4 << QStringList{"甲方延", "（迟）"};
        QTest::newRow("a number is not split")
            << "付款 HT-20261214-0001" << 9 << QStringList{"付款", "HT-20261214-0001"};
        // The empty list marks a break that depends on the font's letter widths; the test then
        // checks that the text is split and nothing is lost.
        QTest::newRow("a word wider than the line is") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << 5 << QStringList();
        QTest::newRow("blanks at a break take no room") << "aaaa   bbbb" << 3 << QStringList{"aaaa", "bbbb"};
        QTest::newRow("empty") << "" << 3 << QStringList{""};
    }
    void linesBreakWhereTheyMay()
    {
        QFETCH(QString, text);
        QFETCH(int, chars);
        QFETCH(QStringList, lines);
        QFont font;
        font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
        font.setPointSizeF(10);
        const PlainTextLayout layout(font);
        // The extra half unit absorbs rounding when a line fills the room exactly.
        const qreal room = chars * layout.width(QStringLiteral("中")) + 0.5;
        const QStringList got = linesOf(layout, text, room);
        if (lines.isEmpty()) {  // cut where full, every character kept
            QVERIFY(got.size() > 1);
            QCOMPARE(got.join(QString()), text);
        } else {
            QCOMPARE(got, lines);
        }
        for (const QString &line : got)
            QVERIFY2(layout.width(line) <= room || line.size() == 1, qPrintable(line));
    }
};

QTEST_MAIN(TestPlainTextLayout)
#include "tst_plaintextlayout.moc"
