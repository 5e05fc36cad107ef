#include "client/foundation/share.h"

#include <QTest>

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
        share::HandOver<share::ContractEditorMode> handOver;
        handOver.give({quint8(add), quint8(copy), quint8(view)});
        const share::ContractEditorMode mode = handOver.take();
        QCOMPARE(int(mode.htgl_add_mode), add);
        QCOMPARE(int(mode.htgl_copy_mode), copy);
        QCOMPARE(int(mode.htgl_view_mode), view);
        const share::ContractEditorMode again = handOver.take();
        QCOMPARE(int(again.htgl_add_mode) + again.htgl_copy_mode + again.htgl_view_mode, 0);
    }

    void textsAreTakenOnceToo()
    {
        share::HandOver<share::TreeNameMode> handOver;
        handOver.give({0, QStringLiteral("采购类")});
        QCOMPARE(handOver.take().tree_old_name, QStringLiteral("采购类"));
        QVERIFY(handOver.take().tree_old_name.isEmpty());
    }
};

QTEST_MAIN(TestHandOver)
#include "tst_handover.moc"
