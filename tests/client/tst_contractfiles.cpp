/*
 * Exercises the storing of files with contracts: a row per file in htwj and the bytes in htwjnr,
 * one row per distinct content. The tests add files through contractfiles, then delete, renumber
 * or clear contracts through contractlist and dataclear, and check which files and contents are
 * left. Row counts of the two tables show what was shared and what went. Reads through a second
 * connection and rollbacks of an uncommitted Transaction show what really reached the database.
 */
#include "client/maintenance/dataclear.h"
#include "client/register/contractlist.h"
#include "common/db/contractfiles.h"
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

// The length is given because the text holds zero bytes: without it the array would end at the
// first one and keep only the 4 bytes "%PDF" of the 13.
const QByteArray Scan("%PDF\0\x01\x02\xff\xfe\0end", 13);
// 0xc3 opens a two-byte UTF-8 sequence, but 0x28 can't continue one, so a round trip through text
// would change these bytes. With no zero byte inside, no length is needed.
const QByteArray Letter("\xc3\x28\xa0\xa1 not UTF-8 \x80");

// The number doubles as the name. Only the data clear test passes a signing date, as it selects
// contracts by it.
void addContract(Database &db, const QString &number, const QString &signedOn = QString())
{
    db.exec("insert into pactinfo (htbh, htmc, htqdrq) values (?, ?, ?)", {number, number, signedOn});
}

// A table name can't be a bound value, so it is pasted into the statement; pass literals only.
qint64 rows(Database &db, const char *table)
{
    return db.count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
}

// Keeps the order in which list() returns the files, so comparisons with more than one name depend
// on that order too.
QStringList namesOf(Database &db, const QString &contract)
{
    QStringList names;
    for (const contractfiles::StoredFile &f : contractfiles::list(db, contract))
        names << f.name;
    return names;
}

// Only a DbError is caught; another exception passes on to the caller. Work that succeeds ends the
// whole run through qFatal, which never returns, so the function needs no value after it.
DbError::Kind failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.kind();
    }
    qFatal("no DbError");
}

// Returns a reference into kinds(), and the clear test passes its address on, so that list has to
// outlive the call. The names are compared as text because comparing the char pointers would
// compare addresses.
const dataclear::Kind &contractsKind()
{
    for (const dataclear::Kind &k : dataclear::kinds()) {
        if (QLatin1String(k.table) == QLatin1String("pactinfo"))
            return k;
    }
    qFatal("no contract kind");
}

}  // namespace

// Each test makes its own TestDatabase, so the absolute row counts below start from zero.
class TestContractFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Bytes come back exactly as they went in, whatever they hold, on both engines.
    void storesAndReadsBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes inside") << Scan;
        QTest::newRow("not UTF-8") << Letter;
        QTest::newRow("empty") << QByteArray();
        // 3 * 1048576 + 7 = 3145735 bytes. They may start uninitialized because the loop below
        // sets each one.
        QByteArray every(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator seeded(7);
        for (char &c : every)
            c = char(seeded.bounded(256));
        QTest::newRow("3 MB of every byte value") << every;
    }
    void storesAndReadsBack()
    {
        QFETCH(QByteArray, bytes);
        TestDatabase t;
        addContract(t.db(), "HT-1");
        const contractfiles::StoredFile added =
            contractfiles::add(t.db(), "HT-1", QStringLiteral("合同 扫描件.pdf"), bytes, QStringLiteral("张三"));
        // Read through another connection, so the result can't come from anything held by the one
        // that wrote it.
        const QList<contractfiles::StoredFile> listed = contractfiles::list(*t.openAnother(), "HT-1");
        QCOMPARE(listed.size(), 1);
        const contractfiles::StoredFile &file = listed.first();
        QCOMPARE(file.id, added.id);
        QCOMPARE(file.name, QStringLiteral("合同 扫描件.pdf"));
        QCOMPARE(file.size, qint64(bytes.size()));
        QCOMPARE(file.sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(file.addedBy, QStringLiteral("张三"));
        QVERIFY(file.addedAt.isValid());
        QCOMPARE(file.addedAt, added.addedAt);
        const QByteArray back = contractfiles::content(*t.openAnother(), file.id);
        // Sizes first: a truncated content then fails with both lengths shown.
        QCOMPARE(back.size(), bytes.size());
        QVERIFY(back == bytes);
    }

    // One content row per SHA-256, however many files have it; it goes with the last of them.
    void sameBytesAreKeptOnce()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, "HT-1");
        addContract(db, "HT-2");
        const qint64 first = contractfiles::add(db, "HT-1", "a.pdf", Scan, "x").id;
        const qint64 second = contractfiles::add(db, "HT-2", "b.pdf", Scan, "x").id;
        contractfiles::add(db, "HT-2", "c.txt", Letter, "x");
        // Three files but two contents: Scan is shared by a.pdf and b.pdf, and Letter belongs to
        // c.txt alone.
        QCOMPARE(rows(db, "htwj"), 3);
        QCOMPARE(rows(db, "htwjnr"), 2);

        contractfiles::remove(db, first);
        // b.pdf in the other contract still needs Scan, so the first removal must not drop a
        // content row; the second one leaves only Letter.
        QCOMPARE(rows(db, "htwjnr"), 2);
        QCOMPARE(contractfiles::content(db, second), Scan);
        contractfiles::remove(db, second);
        QCOMPARE(rows(db, "htwjnr"), 1);
        QCOMPARE(namesOf(db, "HT-2"), QStringList{"c.txt"});
    }

    void removedFileIsMissing()
    {
        TestDatabase t;
        addContract(t.db(), "HT-1");
        const qint64 id = contractfiles::add(t.db(), "HT-1", "a.pdf", Scan, "x").id;
        const auto elsewhere = t.openAnother();
        contractfiles::remove(*elsewhere, id);
        // The id was valid until the other connection removed the file. It has to fail rather than
        // give empty bytes, since an empty file is valid content.
        QCOMPARE(failureOf([&] { contractfiles::content(t.db(), id); }), DbError::Kind::RowMissing);
        QVERIFY(contractfiles::list(t.db(), "HT-1").isEmpty());
    }

    // A file needs its contract; inside a caller's transaction it goes or stays with the rest.
    void addNeedsItsContract()
    {
        TestDatabase t;
        Database &db = t.db();
        QCOMPARE(failureOf([&] { contractfiles::add(db, "HT-NONE", "a.pdf", Scan, "x"); }), DbError::Kind::RowMissing);
        {
            // Never committed, so the end of this block rolls back the contract, the file and its
            // content together.
            Transaction unsaved(db);
            addContract(db, "HT-1");
            contractfiles::add(db, "HT-1", "a.pdf", Scan, "x");
        }
        // Zero here also covers the refused add above: it left neither a file row nor orphaned
        // content.
        QCOMPARE(rows(db, "htwj"), 0);
        QCOMPARE(rows(db, "htwjnr"), 0);
        QVERIFY(!db.inTransaction());
    }

    void numberChangeCarriesTheFiles()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, "HT-1");
        contractfiles::add(db, "HT-1", "a.pdf", Scan, "x");
        contractfiles::add(db, "HT-1", "b.txt", Letter, "x");
        Transaction tx(db);
        // Moves the dependent records while the contract still has its old number; the contract's
        // own row is renumbered by the next statement, and one commit covers both.
        contractlist::moveRecords(db, "HT-1", "HT-9");
        db.exec("update pactinfo set htbh='HT-9' where htbh='HT-1'");
        tx.commit();
        QCOMPARE(namesOf(db, "HT-9"), QStringList({"a.pdf", "b.txt"}));
        QVERIFY(namesOf(db, "HT-1").isEmpty());
    }

    // The deleted contracts' files go, and the contents no remaining file has, in the delete's
    // transaction: undone with it.
    void deletingContractsRemovesTheirFiles()
    {
        TestDatabase t;
        Database &db = t.db();
        for (const char *number : {"HT-1", "HT-2", "HT-3"})
            addContract(db, QLatin1String(number));
        contractfiles::add(db, "HT-1", "shared.pdf", Scan, "x");
        contractfiles::add(db, "HT-1", "own.txt", Letter, "x");
        contractfiles::add(db, "HT-2", "shared.pdf", Scan, "x");
        contractfiles::add(db, "HT-3", "third.txt", QByteArray("3"), "x");
        QString missing;
        {
            Transaction undone(db);
            QVERIFY(contractlist::deleteContracts(db, {"HT-1", "HT-3"}, &missing));
            // Of the four files, HT-1 has two and HT-3 one, so one is left inside the transaction.
            QCOMPARE(rows(db, "htwj"), 1);
        }
        QCOMPARE(rows(db, "htwj"), 4);
        // Scan, Letter and "3": the rollback brings back the contents as well as the file rows.
        QCOMPARE(rows(db, "htwjnr"), 3);

        QVERIFY(contractlist::deleteContracts(db, {"HT-1", "HT-3"}, &missing));
        QCOMPARE(namesOf(db, "HT-2"), QStringList{"shared.pdf"});
        QCOMPARE(rows(db, "htwj"), 1);
        // The query needs no condition because one content row is left. It must be Scan, which
        // HT-2 still shares.
        QCOMPARE(db.scalar("select sha256 from htwjnr").toString(), contractfiles::sha256Of(Scan));
    }

    // Clearing the contracts signed in a range clears their files, not the others'.
    void dataClearRemovesTheClearedContractsFiles()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, "HT-MARCH", "2026-03-15");
        addContract(db, "HT-MAY", "2026-05-01");
        contractfiles::add(db, "HT-MARCH", "march.pdf", Scan, "x");
        contractfiles::add(db, "HT-MARCH", "letter.txt", Letter, "x");
        contractfiles::add(db, "HT-MAY", "may.pdf", Scan, "x");
        // 15 March lies in the range and 1 May doesn't. Letter goes with HT-MARCH, while Scan
        // stays for may.pdf, hence the single content row below.
        dataclear::clear(db, {{&contractsKind(), QDate(2026, 3, 1), QDate(2026, 3, 31)}});
        QVERIFY(namesOf(db, "HT-MARCH").isEmpty());
        QCOMPARE(namesOf(db, "HT-MAY"), QStringList{"may.pdf"});
        QCOMPARE(rows(db, "htwjnr"), 1);
    }

    void settingsFromBaseset_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stored");
        // The rows must stream a qint64 for this column, as QTest checks the type; so each product
        // starts with a qint64, such as 2000 * 1048576 = 2097152000.
        QTest::addColumn<qint64>("limit");
        QTest::newRow("a new database") << QString() << true << qint64(50) * 1024 * 1024;
        QTest::newRow("switched off") << "htwj_db=0" << false << qint64(50) * 1024 * 1024;
        QTest::newRow("one MB") << "htwj_max_mb=1" << true << qint64(1024) * 1024;
        QTest::newRow("2000 MB") << "htwj_max_mb=2000" << true << qint64(2000) * 1024 * 1024;
    }
    void settingsFromBaseset()
    {
        QFETCH(QString, change);
        QFETCH(bool, stored);
        QFETCH(qint64, limit);
        TestDatabase t;
        // An empty change leaves the database's initial settings in place; otherwise the text goes
        // straight after "set".
        if (!change.isEmpty())
            t.db().exec(QStringLiteral("update baseset set %1").arg(change));
        QCOMPARE(contractfiles::storedInDatabase(t.db()), stored);
        QCOMPARE(contractfiles::limitBytes(t.db()), limit);
    }
};

// Runs with a QCoreApplication only, so no test here may create a widget.
QTEST_GUILESS_MAIN(TestContractFiles)
#include "tst_contractfiles.moc"
