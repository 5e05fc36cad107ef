/*
 * Takes text out of contract files, stores it and searches it, checking each step and the whole
 * path. contractfiles::add keeps the bytes and returns their sha256, textextract::extract turns
 * the bytes into a state and a text, and fulltext::store files that result under the hash, where
 * the searches find it. Most cases run these steps at once through addRead; the last one leaves
 * the reading to fulltextjobs, started by a hook in contractfiles. That hook is shared by the
 * whole program, while each test that needs a database opens its own.
 */
#include "common/db/contractfiles.h"
#include "common/db/fulltext.h"
#include "common/db/fulltextjobs.h"
#include "common/text/textextract.h"
#include "tests/support/testdb.h"
#include "tests/support/textfiles.h"

#include <QStringEncoder>
#include <QTest>

using textextract::State;

namespace {

// The search rows depend on which words these texts share: 合同 is in the PDF and DOCX texts, 违约金
// only in the PDF's, 生效 only in the DOCX's, and the Latin letters and search signs only in the
// TXT's. Changing one text can change the expected files of several rows.
const QString PdfText = QStringLiteral("本合同约定违约金为合同总额的百分之五");
const QString DocxText = QStringLiteral("双方签订合同后生效");
const QString TxtText = QStringLiteral("Late Delivery Penalty: 5% per week, code A_B \"quoted\" x*y");

// The encoder is looked up by name at run time, so the tests need a Qt that can supply GB18030.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Two shared strings, the second split into two runs with a phonetic reading beside it, and one
// inline string in the sheet. The expected text joins the runs to 乙方合同, leaves the reading out,
// and does not repeat the string that cell A1 points to by index.
const QByteArray Workbook = zipOf({
    {QStringLiteral("xl/sharedStrings.xml"),
     QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<si><t>甲方名称</t></si><si><r><t>乙方</t></r><r><t>合同</t></r>"
                    "<rPh><t>イツ</t></rPh></si></sst>")
         .toUtf8()},
    {QStringLiteral("xl/worksheets/sheet1.xml"),
     QStringLiteral(
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>内联文字</t></is></c>"
         "</row></sheetData></worksheet>")
         .toUtf8()},
});

// Fills only the number and the name; the other columns keep what the table gives them.
void addContract(Database &db, const QString &number, const QString &name)
{
    db.exec("insert into pactinfo (htbh, htmc) values (?, ?)", {number, name});
}

// Stored and read at once, as a background job does it.
contractfiles::StoredFile addRead(Database &db, const QString &contract, const QString &name, const QByteArray &bytes)
{
    // The file must be added first, since its sha256 is the key the text is stored under.
    contractfiles::StoredFile file = contractfiles::add(db, contract, name, bytes, QStringLiteral("张三"));
    fulltext::store(db, file.sha256, textextract::extract(name, bytes));
    return file;
}

// Three files of two contracts.
void addRegister(Database &db)
{
    // HT-1 holds just the PDF and HT-2 the other two. The removal test takes the first file of
    // HT-1 to be the one with 违约金.
    addContract(db, "HT-1", QStringLiteral("采购合同"));
    addContract(db, "HT-2", QStringLiteral("服务协议"));
    addRead(db, "HT-1", QStringLiteral("合同.pdf"), pdfWithPages({PdfText}));
    addRead(db, "HT-2", QStringLiteral("附件.docx"), docxWithParagraphs({DocxText}));
    addRead(db, "HT-2", QStringLiteral("说明.txt"), TxtText.toUtf8());
}

// Keeps the order and the number of the hits, so a comparison also notices a file listed twice.
QStringList hitFiles(Database &db, const QString &typed)
{
    QStringList names;
    for (const fulltext::Hit &hit : fulltext::search(db, typed))
        names << hit.contract + u'/' + hit.fileName;
    return names;
}

// Counts stored texts, which is one for each content and not for each file: two files with the
// same bytes count once.
qint64 texts(Database &db)
{
    return db.count("select count(*) from htwjwb");
}

}  // namespace

// QTest runs a slot ending in _data first and then its namesake once for each row. The object has
// no fields, so nothing passes from one test to another through it.
class TestFullText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each test function and each data row, also after a failed one.
    // Without it the hook set by readsInTheBackground would stay in place and start background
    // reads for files added afterwards.
    void cleanup() { contractfiles::onContentAdded({}); }

    // Each kind gives its text, lines kept, without OCR.
    void readsEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extractor");
        QTest::addColumn<QString>("text");
        // Each paragraph ends with a line break, the last one too.
        QTest::newRow("docx paragraphs") << "a.docx" << docxWithParagraphs({DocxText, QStringLiteral("第二段")})
                                         << "docx" << DocxText + QStringLiteral("\n第二段\n");
        // The upper-case ending must still be taken for a workbook. The shared strings come first
        // and the sheet's inline text after them, one line each.
        QTest::newRow("xlsx shared and inline strings")
            << "b.XLSX" << Workbook << "xlsx" << QStringLiteral("甲方名称\n乙方合同\n内联文字\n");
        QTest::newRow("txt in GB18030") << "c.txt" << gb18030(PdfText) << "txt" << PdfText;
        QTest::newRow("txt in UTF-8") << "d.txt" << TxtText.toUtf8() << "txt" << TxtText;
        // The mark must not end up in the text, or the stored text would begin with an unseen
        // character.
        QTest::newRow("txt with a byte order mark")
            << "e.txt" << QByteArray("\xef\xbb\xbf") + PdfText.toUtf8() << "txt" << PdfText;
        // A kind without a reader counts as extracted with no extractor and no text, not as
        // failed, even when its bytes would be readable.
        QTest::newRow("unknown kind") << "f.dwg" << PdfText.toUtf8() << ""
                                      << "";
    }
    void readsEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extractor);
        QFETCH(QString, text);
        const textextract::Result read = textextract::extract(name, bytes);
        QCOMPARE(int(read.state), int(State::Extracted));
        QCOMPARE(read.extractor, extractor);
        QCOMPARE(read.text, text);
    }

    void readsPdfPages()
    {
        const textextract::Result read =
            textextract::extract("a.pdf", pdfWithPages({PdfText, QStringLiteral("第二页 Penalty")}));
        QCOMPARE(int(read.state), int(State::Extracted));
        QCOMPARE(read.extractor, QStringLiteral("pdf"));
        // Where a PDF's text breaks into lines and blanks depends on the page layout, so these are
        // removed and only the run of characters is compared.
        const QString joined = QString(read.text).remove(u' ').remove(u'\n');
        QVERIFY2(joined.contains(PdfText) && joined.contains(QStringLiteral("第二页Penalty")), qPrintable(read.text));
    }

    // Damaged and hostile files give the failed state, and nothing else happens.
    void damagedFilesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray docx = docxWithParagraphs({DocxText});
        // Begins with the signature of a zip entry, so a look at the first bytes is not enough to
        // turn it down.
        QTest::newRow("no zip at all") << "a.docx" << QByteArray("PK\3\4 not really a zip");
        // A zip keeps its directory at the end, so the first half of the file has lost it.
        QTest::newRow("cut short") << "b.docx" << docx.left(docx.size() / 2);
        // The zip itself is whole; the failure has to come from the unclosed elements inside it.
        QTest::newRow("broken XML") << "c.docx"
                                    << zipOf({{QStringLiteral("word/document.xml"), QByteArray("<w:document><w:p>")}});
        // One byte more than the cap. The result must be a failure with empty text, not the part
        // that fitted.
        QTest::newRow("unpacks beyond the cap")
            << "d.xlsx"
            << zipOf({{QStringLiteral("xl/sharedStrings.xml"), QByteArray(textextract::MaxUnpackedBytes + 1, ' ')}});
        QTest::newRow("not a PDF") << "e.pdf" << QByteArray("%PDF-1.4 garbage");
        // 0x81 cannot begin a UTF-8 character, and as the start of a four-byte GB18030 character
        // it would need a third byte no higher than 0xFE.
        QTest::newRow("txt neither UTF-8 nor GB18030") << "f.txt" << QByteArray("\x81\x30\xff\xff");
    }
    void damagedFilesFail()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const textextract::Result read = textextract::extract(name, bytes);
        QCOMPARE(int(read.state), int(State::Failed));
        QVERIFY(read.text.isEmpty());
    }

    // Images and pages without a text layer wait for OCR, which reads them.
    void readsScansThroughOcr_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // One picture serves both rows, as an image file and as a PDF page that has no text layer.
        const QImage scan = scannedText(QStringLiteral("合同违约金"));
        QTest::newRow("png") << "scan.png" << pngOf(scan);
        QTest::newRow("pdf page without text") << "scan.pdf" << scannedPdf(scan);
    }
    void readsScansThroughOcr()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Checked before the skip, so it also runs where tesseract is not installed: extract does
        // no OCR itself and only reports that the file needs it.
        QCOMPARE(int(textextract::extract(name, bytes).state), int(State::WaitingForOcr));
        if (!textextract::ocrAvailable())
            QSKIP("tesseract with chi_sim is not installed (Debian: tesseract-ocr tesseract-ocr-chi-sim)");
        TestDatabase t;
        addContract(t.db(), "HT-1", QStringLiteral("扫描"));
        const auto file = contractfiles::add(t.db(), "HT-1", name, bytes, QStringLiteral("张三"));
        // Only this call runs OCR. Its result is stored under the same hash as any other text, so
        // the search needs no special case for scans.
        const textextract::Result read = textextract::extractWithOcr(name, bytes);
        QCOMPARE(int(read.state), int(State::Extracted));
        QCOMPARE(read.extractor, QStringLiteral("ocr"));
        fulltext::store(t.db(), file.sha256, read);
        QVERIFY2(read.text.contains(QStringLiteral("合同违约金")), qPrintable(read.text));
        QCOMPARE(hitFiles(t.db(), QStringLiteral("违约金")), QStringList{"HT-1/" + name});
    }

    // Words of two, three and more characters, any case; typed syntax means itself.
    void findsFilesContaining_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("files");
        const QStringList pdf{QStringLiteral("HT-1/合同.pdf")};
        const QStringList txt{QStringLiteral("HT-2/说明.txt")};
        // The PDF text contains 合同 twice, yet the file is expected once; the list follows the
        // contract numbers.
        QTest::newRow("two characters") << QStringLiteral("合同")
                                        << pdf + QStringList{QStringLiteral("HT-2/附件.docx")};
        QTest::newRow("three characters") << QStringLiteral("违约金") << pdf;
        QTest::newRow("four characters") << QStringLiteral("百分之五") << pdf;
        QTest::newRow("one character") << QStringLiteral("五") << pdf;
        // Blanks around the typed text are dropped before the search.
        QTest::newRow("a whole sentence") << QStringLiteral(" 约定违约金为合同总额的百分之五 ") << pdf;
        QTest::newRow("not there") << QStringLiteral("不存在的词") << QStringList();
        QTest::newRow("another case") << QStringLiteral("DELIVERY penalty") << txt;
        QTest::newRow("two Latin letters") << QStringLiteral("ER") << txt;
        QTest::newRow("percent sign") << QStringLiteral("5%") << txt;
        // Taken as a wildcard this would match 合同 and find two files; nothing contains it as
        // written.
        QTest::newRow("percent as a wildcard") << QStringLiteral("合%同") << QStringList();
        QTest::newRow("underscore") << QStringLiteral("A_B") << txt;
        // 签订合 in the DOCX text would match if the underscore stood for any one character.
        QTest::newRow("underscore as a wildcard") << QStringLiteral("签_合") << QStringList();
        QTest::newRow("double quotes") << QStringLiteral("\"quoted\"") << txt;
        // A lone quote is an unfinished phrase in full-text syntax. Here it must find the text
        // that contains it, without an error.
        QTest::newRow("one double quote") << QStringLiteral("\"") << txt;
        QTest::newRow("star") << QStringLiteral("x*y") << txt;
        // As a prefix search this would find Penalty in the TXT file.
        QTest::newRow("star as a prefix search") << QStringLiteral("Pen*") << QStringList();
        // As an operator this would find the PDF by its first word and the DOCX by its second.
        QTest::newRow("OR as an operator") << QStringLiteral("违约金 OR 生效") << QStringList();
        QTest::newRow("backslash") << QStringLiteral("\\") << QStringList();
        // An empty search finds nothing rather than every file.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList();
    }
    void findsFilesContaining()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, files);
        TestDatabase t;
        addRegister(t.db());
        QCOMPARE(hitFiles(t.db(), typed), files);
        // The marked part of the passage has to spell the typed text, apart from outer blanks and
        // case. Rows that expect no file run through this loop without a check.
        for (const fulltext::Hit &hit : fulltext::search(t.db(), typed))
            QCOMPARE(hit.passage.mid(hit.hitStart, hit.hitLength).toLower(), typed.trimmed().toLower());
    }

    void hitShowsItsContractAndPassage()
    {
        TestDatabase t;
        addContract(t.db(), "HT-9", QStringLiteral("租赁合同"));
        const QString text = QString(60, u'甲') + QStringLiteral("违约金\n") + QString(60, u'乙');
        const auto file = addRead(t.db(), "HT-9", QStringLiteral("长文.txt"), text.toUtf8());
        const QList<fulltext::Hit> hits = fulltext::search(t.db(), QStringLiteral("违约金"));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].contract, QStringLiteral("HT-9"));
        QCOMPARE(hits[0].contractName, QStringLiteral("租赁合同"));
        QCOMPARE(hits[0].fileId, file.id);
        // The passage takes 40 characters on either side of the hit. The 40 before are all 甲; the
        // 40 after are the line break, shown as a blank, and 39 of 乙. The hit therefore starts at
        // 40 and is 3 long.
        QCOMPARE(hits[0].passage, QString(40, u'甲') + QStringLiteral("违约金 ") + QString(39, u'乙'));
        QCOMPARE(hits[0].hitStart, 40);
        QCOMPARE(hits[0].hitLength, 3);
    }

    // A content kept for two files is read and indexed once, and found through both.
    void contentKeptOnceFoundForEachFile()
    {
        TestDatabase t;
        addContract(t.db(), "HT-1", QStringLiteral("甲"));
        addContract(t.db(), "HT-2", QStringLiteral("乙"));
        addRead(t.db(), "HT-1", QStringLiteral("一.txt"), PdfText.toUtf8());
        addRead(t.db(), "HT-2", QStringLiteral("二.txt"), PdfText.toUtf8());
        // Both files have the same bytes and so the same hash; storing the text a second time must
        // not add a row.
        QCOMPARE(texts(t.db()), qint64(1));
        QCOMPARE(hitFiles(t.db(), QStringLiteral("违约金")), (QStringList{"HT-1/一.txt", "HT-2/二.txt"}));
    }

    // A file removed takes its text once no other file has its content.
    void removedFileTakesItsText_data()
    {
        // Both flags are never true together. The copy is added to HT-1 as well, so it would go
        // with the contract and the expectation below, which keeps the copy, would not hold.
        QTest::addColumn<bool>("sharedContent");
        QTest::addColumn<bool>("byContract");
        QTest::newRow("the only file") << false << false;
        QTest::newRow("one of two with the content") << true << false;
        QTest::newRow("with its contract") << false << true;
    }
    void removedFileTakesItsText()
    {
        QFETCH(bool, sharedContent);
        QFETCH(bool, byContract);
        TestDatabase t;
        Database &db = t.db();
        addRegister(db);
        const qint64 first = contractfiles::list(db, "HT-1").first().id;
        if (sharedContent)  // the same bytes: a PDF written again may carry another second as its date
            addRead(db, "HT-1", QStringLiteral("副本.pdf"), contractfiles::content(db, first));
        // Counted after the copy was added. The copy brings no new text, so the count is 3 in each
        // row and drops to 2 only when the last file with the content goes.
        const qint64 before = texts(db);
        // Deleting the contract with plain SQL bypasses contractfiles, so dropOrphans has to clear
        // the files left without a contract, and their texts with them.
        if (byContract) {
            db.exec("delete from pactinfo where htbh=?", {"HT-1"});
            contractfiles::dropOrphans(db);
        } else {
            contractfiles::remove(db, first);
        }
        const QStringList left = sharedContent ? QStringList{QStringLiteral("HT-1/副本.pdf")} : QStringList();
        QCOMPARE(hitFiles(db, QStringLiteral("违约金")), left);
        QCOMPARE(texts(db), sharedContent ? before : before - 1);
        // Asks the index table directly with SQLite's match, hence only on that engine. The index
        // holds each character doubled, so 违约金 has to be asked for as 违违约约金金.
        if (db.dialect().engine() == Engine::SQLite)  // the index forgets it too
            QCOMPARE(db.count("select count(*) from htwjsy where htwjsy match ?", {"\"违违约约金金\""}),
                     qint64(sharedContent ? 1 : 0));
    }

    // The combined search's condition: contracts with a file containing the text.
    void contractsContainingText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("contracts");
        QTest::newRow("one contract") << QStringLiteral("违约金") << QStringList{"HT-1"};
        QTest::newRow("both") << QStringLiteral("合同") << QStringList{"HT-1", "HT-2"};
        QTest::newRow("one character") << QStringLiteral("效") << QStringList{"HT-2"};
        QTest::newRow("none") << QStringLiteral("100%") << QStringList();
    }
    void contractsContainingText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, contracts);
        TestDatabase t;
        addRegister(t.db());
        // A contract without files, which no search text may bring up.
        addContract(t.db(), "HT-3", QStringLiteral("无文件"));
        // The condition comes as SQL with placeholders and the values to bind, so it can stand in
        // a larger where clause; the values must be bound in the order of their placeholders.
        const BoundQuery condition = fulltext::contractsContaining(t.db().dialect(), "htbh", typed);
        QSqlQuery rows =
            t.db().exec("select htbh from pactinfo where " + condition.sql + " order by htbh", condition.values);
        QStringList found;
        while (rows.next())
            found << rows.value(0).toString();
        QCOMPARE(found, contracts);
    }

    // A file an operator adds is read in the background over a connection of its own, and an
    // operator without special rights may store its text; a content nobody read is read later.
    void readsInTheBackground()
    {
        TestDatabase t;
        t.addOperator(QStringLiteral("李四"), QStringLiteral("pw-1234"));
        const auto clerk = t.openAs(QStringLiteral("李四"), QStringLiteral("pw-1234"));
        addContract(*clerk, "HT-1", QStringLiteral("甲"));
        // Added while no hook is set, so nobody reads it until startWaiting is called below.
        const auto later = contractfiles::add(*clerk, "HT-1", QStringLiteral("后读.txt"), DocxText.toUtf8(), "李四");
        contractfiles::onContentAdded(fulltextjobs::start);
        const auto now = contractfiles::add(*clerk, "HT-1", QStringLiteral("即读.txt"), gb18030(PdfText), "李四");
        // The reading runs in the background; searching before it has finished could miss the
        // text.
        fulltextjobs::waitForAll();
        QCOMPARE(hitFiles(*clerk, QStringLiteral("违约金")), QStringList{"HT-1/即读.txt"});
        // An unread content has no state at all, which differs from a failed one.
        QVERIFY(!fulltext::stateOf(*clerk, later.sha256));

        // Returns how many contents it started: 1, as only the later file is unread. The second
        // call below returns 0 because that file has been read by then.
        QCOMPARE(fulltextjobs::startWaiting(t.owner(), 10), 1);
        fulltextjobs::waitForAll();
        // A missing state is turned into Failed, so the comparison fails instead of reading an
        // empty optional.
        QCOMPARE(int(fulltext::stateOf(t.owner(), later.sha256).value_or(State::Failed)), int(State::Extracted));
        QCOMPARE(hitFiles(*clerk, QStringLiteral("生效")), QStringList{"HT-1/后读.txt"});
        QCOMPARE(fulltextjobs::startWaiting(t.owner(), 10), 0);
        QCOMPARE(int(fulltext::stateOf(t.owner(), now.sha256).value_or(State::Failed)), int(State::Extracted));
    }
};

QTEST_MAIN(TestFullText)
#include "tst_fulltext.moc"
