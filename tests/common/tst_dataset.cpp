#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

namespace {

QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Contracts in entry order: number, name, amount.
void addContracts(Database &db, const QList<std::tuple<QString, QString, QVariant>> &rows)
{
    for (const auto &[number, name, amount] : rows)
        db.exec("insert into pactinfo (htbh, htmc, htje) values (?, ?, ?)", {number, name, amount});
}

QStringList column(const Dataset &ds, const QString &field)
{
    QStringList values;
    for (int r = 0; r < ds.count(); ++r)
        values << ds.value(r, field).toString();
    return values;
}

}  // namespace

class TestDataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsEveryRowWithTypedValues()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("100.5")}, {"HT-2", "乙", QVariant()}});
        Dataset ds(&t.db(), "pactinfo");
        QSignalSpy current(&ds, &Dataset::currentRowChanged);
        ds.open("select * from pactinfo where htbh like ? order by id", {"HT-%"});
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(current.count(), 1);
        QCOMPARE(ds.field("HTMC").toString(), QStringLiteral("甲"));
        QCOMPARE(ds.field("htje").value<Money>(), *Money::parse(u"100.5"));
        QCOMPARE(ds.data(ds.index(0, ds.fieldIndex("htje"))).toString(), QStringLiteral("100.50"));
        QCOMPARE(ds.value(1, "htje").value<Money>(), Money());  // the column default
        QCOMPARE(ds.value(0, "htsfgd").typeId(), int(QMetaType::LongLong));
        QCOMPARE(ds.value(0, "start_date").toString(), QString());
        QCOMPARE(ds.sum("htje"), *Money::parse(u"100.5"));
    }

    void appendEditCancelDelete()
    {
        TestDatabase t;
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo");
        QVERIFY(ds.isEmpty());
        QCOMPARE(ds.currentRow(), -1);

        ds.append();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(ds.count(), 1);
        ds.setField("htbh", "HT-20260101-0001");
        ds.setField("htmc", "采购合同");
        ds.setField("htje", money("0.1"));
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        const qint64 id = ds.field("id").toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(ds.field("htsfgd").toLongLong(), 0);  // defaults read back
        QCOMPARE(t.db().scalar("select htmc from pactinfo where id=?", {id}).toString(), QStringLiteral("采购合同"));

        ds.edit();
        ds.setField("htmc", "改名");
        ds.cancel();
        QCOMPARE(ds.field("htmc").toString(), QStringLiteral("采购合同"));

        ds.edit();
        ds.setField("htmc", "改名");
        ds.setField("htje", money("2.25"));
        ds.post();
        QCOMPARE(t.db().scalar("select htmc from pactinfo where id=?", {id}).toString(), QStringLiteral("改名"));
        QCOMPARE(t.db().scalar("select htje from pactinfo where id=?", {id}).value<Money>(), *Money::parse(u"2.25"));

        ds.append();
        ds.setField("htbh", "HT-2");
        ds.cancel();
        QCOMPARE(ds.count(), 1);
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(1));

        ds.deleteCurrent();
        QCOMPARE(ds.count(), 0);
        QCOMPARE(ds.currentRow(), -1);
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(0));
    }

    void clientAssignedIdIsKept()
    {
        TestDatabase t;
        Dataset ds(&t.db(), "htfl");
        ds.open("select * from htfl order by id");
        ds.append();
        ds.setField("id", 7);
        ds.setField("pid", 0);
        ds.setField("htfl_name", "采购类");
        ds.post();
        QCOMPARE(ds.field("id").toLongLong(), 7);
        QCOMPARE(t.db().scalar("select htfl_name from htfl where id=7").toString(), QStringLiteral("采购类"));
    }

    void duplicateKeepsTheChangePending()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo");
        ds.append();
        ds.setField("htbh", "HT-1");
        try {
            ds.post();
            QFAIL("duplicate posted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Duplicate);
        }
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QVERIFY(!ds.setCurrentRow(0));
        ds.setField("htbh", "HT-2");
        ds.post();
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(2));
    }

    void rowDeletedElsewhere()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        const auto other = t.openAnother();
        other->exec("delete from pactinfo");

        ds.edit();
        ds.setField("htmc", "改");
        try {
            ds.post();
            QFAIL("edited a vanished row");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::RowMissing);
        }
        ds.cancel();
        try {
            ds.deleteCurrent();
            QFAIL("deleted a vanished row");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::RowMissing);
        }
        QCOMPARE(ds.count(), 2);
    }

    void sortsInMemory()
    {
        TestDatabase t;
        addContracts(t.db(),
                     {{"HT-1", "中", money("10")},
                      {"HT-2", "阿", money("2.5")},
                      {"HT-3", "白", money("10")},
                      {"HT-4", "Zeta", money("-1")},
                      {"HT-5", "", money("2.5")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        QItemSelectionModel selection(&ds);
        selection.select(ds.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ds.setCurrentRow(2);                  // HT-3
        t.db().exec("delete from pactinfo");  // no query is sent again

        ds.sortBy("htmc", Qt::AscendingOrder);
        // Chinese in pinyin order (the locale's collation puts Han before Latin)
        QCOMPARE(column(ds, "htmc"), QStringList({"", "阿", "白", "中", "Zeta"}));
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-3"));
        QCOMPARE(selection.selectedRows().first().row(), ds.currentRow());

        // equal amounts keep the order they had, in both directions
        ds.sortBy("htje", Qt::DescendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-3", "HT-1", "HT-5", "HT-2", "HT-4"}));
        ds.sortBy("htje", Qt::AscendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-4", "HT-5", "HT-2", "HT-3", "HT-1"}));
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-3"));

        ds.sortBy("id", Qt::DescendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-5", "HT-4", "HT-3", "HT-2", "HT-1"}));
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
