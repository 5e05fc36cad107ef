/*
 * Checks that share::HandOver yields a given value on the first take() and a default one on the
 * next. One test runs this over combinations of numeric flags, the other over a struct holding a
 * string.
 */
#include "client/foundation/share.h"

#include <QTest>

namespace {

// what the contract editor is told, and what a tree's name form is told
struct EditorMode
{
    // The zero defaults matter: they are what a second take() is expected to return.
    quint8 add = 0, copy = 0, view = 0;
};
struct NameMode
{
    quint8 add = 0;
    QString oldName;
};

}  // namespace

class TestHandOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void takenOnce_data()
    {
        QTest::addColumn<int>("add");
        QTest::addColumn<int>("copy");
        QTest::addColumn<int>("view");
        QTest::newRow("add") << 1 << 0 << 0;
        QTest::newRow("copy-add") << 1 << 1 << 0;
        QTest::newRow("modify") << 0 << 0 << 0;
        QTest::newRow("view") << 0 << 0 << 1;
    }

    void takenOnce()
    {
        QFETCH(int, add);
        QFETCH(int, copy);
        QFETCH(int, view);
        share::HandOver<EditorMode> handOver;
        // Braces forbid narrowing an int to quint8, hence the explicit conversions.
        handOver.give({quint8(add), quint8(copy), quint8(view)});
        const EditorMode mode = handOver.take();
        QCOMPARE(int(mode.add), add);
        QCOMPARE(int(mode.copy), copy);
        QCOMPARE(int(mode.view), view);
        const EditorMode again = handOver.take();
        // The flags are unsigned, so the sum is zero only when all three are.
        QCOMPARE(int(again.add) + again.copy + again.view, 0);
    }

    void textsAreTakenOnceToo()
    {
        share::HandOver<NameMode> handOver;
        handOver.give({0, QStringLiteral("采购类")});
        QCOMPARE(handOver.take().oldName, QStringLiteral("采购类"));
        QVERIFY(handOver.take().oldName.isEmpty());
    }
};

QTEST_MAIN(TestHandOver)
#include "tst_handover.moc"
