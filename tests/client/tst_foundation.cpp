/*
 * Checks three helpers that need no window: short codes made from Chinese text, counting a piece
 * within a text, and finding text in the cells of an item model. Each of the larger tests takes
 * its cases from the function of the same name ending in _data, whose columns QFETCH reads by
 * name. The search cases share one small model of three rows, and a cell is written there as a
 * point of column and row.
 */
#include "client/foundation/cellsearch.h"
#include "client/foundation/share.h"
#include "client/foundation/shortcode.h"

#include <QStandardItemModel>
#include <QTest>

class TestFoundation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("two characters") << QStringLiteral("中国") << QStringLiteral("ZG");
        QTest::newRow("ascii kept") << QStringLiteral("a中国") << QStringLiteral("aZG");
        QTest::newRow("outer blanks") << QStringLiteral("  中国 ") << QStringLiteral("ZG");
        QTest::newRow("control characters trimmed") << QStringLiteral("\t中国\x01") << QStringLiteral("ZG");
        QTest::newRow("customary reading of 重") << QStringLiteral("重") << QStringLiteral("Z");
        QTest::newRow("customary reading of 行") << QStringLiteral("银行") << QStringLiteral("YX");
        QTest::newRow("customary reading of 长") << QStringLiteral("长城") << QStringLiteral("CC");
        QTest::newRow("traditional form") << QStringLiteral("中國") << QStringLiteral("ZG");
        QTest::newRow("earlier line's traditional form wins") << QStringLiteral("乾") << QStringLiteral("G");
        // Ten characters give ten letters, one initial each.
        QTest::newRow("company name") << QStringLiteral("北京岚拓科技有限公司") << QStringLiteral("BJLTKJYXGS");
        // The wide digit stays wide; it is not turned into an ASCII 1.
        QTest::newRow("full-width digit maps to itself") << QStringLiteral("１号") << QStringLiteral("１H");
        // An unknown character adds nothing to the code, whereas ASCII characters are passed
        // through as they are.
        QTest::newRow("not in the table") << QStringLiteral("丂") << QString();
        QTest::newRow("digits and letters") << QStringLiteral("A4纸") << QStringLiteral("A4Z");
        QTest::newRow("empty") << QString() << QString();
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(shortcode::of(text), code);
    }

    void otherFields()
    {
        // The full readings are joined without a separator: ZHONG and GUO.
        QCOMPARE(shortcode::of(QStringLiteral("中国"), shortcode::Field::Pinyin), QStringLiteral("ZHONGGUO"));
        QCOMPARE(shortcode::of(QStringLiteral("中国"), shortcode::Field::Wubi), QStringLiteral("KL"));
        QCOMPARE(shortcode::of(QStringLiteral("重"), shortcode::Field::Wubi), QStringLiteral("TGJ"));
        // One letter for each character: 重 has the code TGJ above and adds only its T here.
        QCOMPARE(shortcode::of(QStringLiteral("吖重"), shortcode::Field::WubiInitial), QStringLiteral("KT"));
    }

    void substringCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::newRow("no quote") << QStringLiteral("张三") << QStringLiteral("'") << 0;
        QTest::newRow("one quote") << QStringLiteral("O'Neil") << QStringLiteral("'") << 1;
        QTest::newRow("several") << QStringLiteral("''a'") << QStringLiteral("'") << 3;
        // Two whole pieces fit; the remaining "ab" is too short to count.
        QTest::newRow("longer piece") << QStringLiteral("abcabcab") << QStringLiteral("abc") << 2;
        // An empty piece fits at each position, so the expected 0 settles a case that has no
        // natural count.
        QTest::newRow("empty piece") << QStringLiteral("abc") << QString() << 0;
    }
    void substringCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, piece);
        QFETCH(int, count);
        QCOMPARE(share::substringCount(text, piece), count);
    }

    void findingInCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeCell");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QPoint>("from");  // (column, row); (-1, -1) for none
        QTest::addColumn<QPoint>("found");
        const QPoint none(-1, -1);
        QTest::newRow("part, from the top") << "合同" << false << true << none << QPoint(1, 0);
        QTest::newRow("part, next") << "合同" << false << true << QPoint(1, 0) << QPoint(1, 1);
        // The start lies on the last match, so the search goes round to the first row.
        QTest::newRow("part, wraps at the end") << "合同" << false << true << QPoint(1, 2) << QPoint(1, 0);
        QTest::newRow("previous") << "合同" << false << false << QPoint(1, 1) << QPoint(1, 0);
        QTest::newRow("previous, from the end") << "合同" << false << false << none << QPoint(1, 2);
        // Nothing precedes the first cell, so going backwards continues from the last one.
        QTest::newRow("previous, wraps at the top") << "合同" << false << false << QPoint(0, 0) << QPoint(1, 2);
        QTest::newRow("whole cell") << "合同" << true << true << none << QPoint(1, 2);
        // The start cell is the only match. It is looked at last, after a full round, and is then
        // found again instead of giving no hit.
        QTest::newRow("whole cell, only one") << "合同" << true << true << QPoint(1, 2) << QPoint(1, 2);
        QTest::newRow("letters in any case") << "ht-2" << false << true << none << QPoint(0, 1);
        // The cell right of the start has no 2, so the search moves on to HT-2 in the next row.
        QTest::newRow("left to right within a row") << "2" << false << true << QPoint(0, 0) << QPoint(0, 1);
        QTest::newRow("no such text") << "租赁" << false << true << none << none;
        QTest::newRow("empty text") << "" << false << true << none << none;
    }
    void findingInCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeCell);
        QFETCH(bool, forward);
        QFETCH(QPoint, from);
        QFETCH(QPoint, found);
        QStandardItemModel model(0, 3);
        for (const QStringList &row : {QStringList{"HT-1", "采购合同", "x"}, QStringList{"HT-2", "销售合同", "2"},
                                       QStringList{"HT-3", "合同", "y"}}) {
            QList<QStandardItem *> items;
            for (const QString &cell : row)
                items << new QStandardItem(cell);
            model.appendRow(items);
        }
        // An invalid index stands for no start: the search then begins at the first cell, or at
        // the last one when going backwards.
        const QModelIndex start = from.x() < 0 ? QModelIndex() : model.index(from.y(), from.x());
        // Only the listed columns are searched, in the given order. Column 2 has a cell that is
        // exactly "2", which must not come up as a hit.
        const QModelIndex hit = cellsearch::next(model, {0, 1}, start, {text, wholeCell, forward});  // column 2 hidden
        QCOMPARE(hit.isValid() ? QPoint(hit.column(), hit.row()) : QPoint(-1, -1), found);
    }
};

// No widgets are created, so the test runs with a plain core application and needs no display.
QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
