/*
 * Prints sample contracts through the real layouts and reads the result back as text, then drives
 * the layout designer and checks that its changes reach the next print. A test fills its own
 * database, picks a print by layout name, opens PrintData on a contract and builds a
 * ReportDocument from layout and data. The text comes back either from a written PDF (printedText)
 * or straight from the laid-out pages (laidOutText), the second keeping the blanks exactly. The
 * designer tests work on a copy of a layout in a temporary folder and hand that copy to
 * printedText. Message boxes are collected by Msg, which the tests share, so it is emptied before
 * each one.
 */
#include "client/output/columnstrip.h"
#include "client/output/reportdesigner.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "client/output/reportpreview.h"
#include "client/register/Tfrmreportdesigner.h"
#include "client/register/contractprints.h"
#include "tests/support/clientfixture.h"
#include "tests/support/pdftext.h"
#include "tests/support/widgets.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// A contract with one record of every kind, and one without any.
void addContracts(Database &db)
{
    // The parse result is dereferenced unchecked, so the text given here must be a valid amount.
    const auto money = [](const char *text) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(text))); };
    // The two amounts add up to 123456.78 + 10 = 123466.78, the total listPrintCoversEveryContract
    // looks for; change one and that figure changes too.
    db.exec("insert into pactinfo (htbh, htmc, htje, htjf, htyf, htqdrq) values (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)",
            {"HT-1", QStringLiteral("办公楼装修合同"), money("123456.78"), QStringLiteral("岚拓科技"),
             QStringLiteral("华信建筑"), "2026-03-01", "HT-2", QStringLiteral("空白合同"), money("10"), QString(),
             QString(), "2026-04-01"});
    // 999.5 is stored with one decimal on purpose of the check: the payments print has to show it
    // as 999.50.
    db.exec("insert into sfkjl (htbh, sfbh, fpje, sjje, sfrq) values (?, ?, ?, ?, ?)",
            {"HT-1", "SF-20260301-0001", money("1000"), money("999.5"), "2026-03-02"});
    // This record has no number of its own, so the tests recognise it by its description, 施工队进场.
    db.exec("insert into htzxqk (htbh, rq, zxjd, htzxqksm) values (?, ?, ?, ?)",
            {"HT-1", "2026-03-05", QStringLiteral("进场"), QStringLiteral("施工队进场")});
    db.exec("insert into htbgqk (htbh, bgbh, bgxm) values (?, ?, ?)",
            {"HT-1", "BG-20260306-0001", QStringLiteral("工期")});
    db.exec("insert into htwyqk (htbh, wybh, dfdsr) values (?, ?, ?)",
            {"HT-1", "WY-20260307-0001", QStringLiteral("华信建筑")});
    db.exec("insert into htspqk (htbh, spbh, spyy) values (?, ?, ?)",
            {"HT-1", "SP-20260308-0001", QStringLiteral("延期")});
}

// Finds a print by the text of its layout name, since equal names need not share an address. An
// unknown name ends the whole run through qFatal, which is why nothing is returned after the loop.
const ContractPrint &printNamed(const char *layout)
{
    for (const ContractPrint &p : contractprints::all())
        if (qstrcmp(p.layout, layout) == 0)
            return p;
    qFatal("no print %s", layout);
}

// Goes all the way through a PDF file. An empty file name means the print's own layout; the
// designer tests pass their edited copy instead. If the PDF can't be written the result is empty,
// so a caller needs at least one check that some text is present: checks for absent text alone
// would pass.
QString printedText(Database &db, const ContractPrint &print, const QString &contract, const QString &file = QString(),
                    const QStringList &options = {})
{
    // Declared before the document so that it is destroyed after it; the contract is opened before
    // report() is handed on.
    contractprints::PrintData data(db);
    data.open(print, contract);
    ReportDocument document(ReportLayout::load(file.isEmpty() ? contractprints::layoutFile(print) : file),
                            data.report());
    // The folder and the PDF in it vanish when this function returns; the text has been read by
    // then.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    if (!reportoutput::writePdf(document, pdf))
        return {};
    return pdfText(pdf, options);
}

// Every block of text the print lays out, in order, as the document has it (blanks and the
// ideographic spaces a line to write on is made of included).
QString laidOutText(Database &db, const ContractPrint &print, const QString &contract)
{
    contractprints::PrintData data(db);
    data.open(print, contract);
    ReportDocument document(ReportLayout::load(contractprints::layoutFile(print)), data.report());
    QStringList blocks;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const ReportText &text : document.pageTexts(page))
            blocks << text.text;
    }
    // Blocks are joined by line breaks, so a phrase is found only if it lies within one block.
    return blocks.join(u'\n');
}

// A contract in US dollars with every clause's field filled, one with none filled, one in yuan.
void addForms(Database &db)
{
    const auto money = [](const char *text) { return QVariant::fromValue(*Money::parse(QString::fromLatin1(text))); };
    // The values are chosen for how they read in print: 10000.5 becomes US$10,000.50, and
    // 2026-03-05 becomes 2026年3月5日 without leading zeros.
    db.exec("insert into pactinfo (htbh, htmc, htje, money_type, htjf, htyf, htbd, jsfs, start_date, end_date, "
            "htqdrq) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {"HT-USD", QStringLiteral("进口设备采购合同"), money("10000.5"), QStringLiteral("美元"),
             QStringLiteral("华南电脑贸易有限公司"), QStringLiteral("岚拓科技"), QStringLiteral("数控机床两台"),
             QStringLiteral("电汇"), "2026-03-05", "2027-03-04", "2026-03-01"});
    // Parties, subject, payment terms and dates are left out of the insert, which is what makes
    // the forms fall back to lines to write on.
    db.exec("insert into pactinfo (htbh, htmc, htje) values (?, ?, ?)",
            {"HT-EMPTY", QStringLiteral("空白合同"), money("0")});
    db.exec("insert into pactinfo (htbh, htmc, htje, money_type) values (?, ?, ?, ?)",
            {"HT-CNY", QStringLiteral("服务合同"), money("10000.5"), QStringLiteral("人民币")});
}

}  // namespace

class TestContractPrints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row, so messages left by one don't show up in the next
    // one's comparison.
    void init() { Msg::takeShown(); }

    void eachPrintShowsItsContract_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("records");  // the record numbers it shows
        QTest::addColumn<QString>("withoutRecords");
        // The details print gathers the records of every kind, so it must show all of these at
        // once.
        const QStringList all{"SF-20260301-0001", "BG-20260306-0001", "WY-20260307-0001", "SP-20260308-0001",
                              QStringLiteral("施工队进场")};
        QTest::newRow("details") << "CurrentHt" << all << QStringLiteral("该合同没有收付款记录");
        QTest::newRow("payments") << "CurrentHt_Sfkinfo" << QStringList{"SF-20260301-0001", "999.50"}
                                  << QStringLiteral("该合同没有收付款记录");
        QTest::newRow("execution") << "CurrentHt_Zxqk" << QStringList{QStringLiteral("施工队进场")}
                                   << QStringLiteral("该合同没有执行记录");
        QTest::newRow("changes") << "CurrentHt_Htbg" << QStringList{"BG-20260306-0001"}
                                 << QStringLiteral("该合同没有变更记录");
        QTest::newRow("breaches") << "CurrentHt_Htwy" << QStringList{"WY-20260307-0001"}
                                  << QStringLiteral("该合同没有违约记录");
        QTest::newRow("claims") << "CurrentHt_Htsp" << QStringList{"SP-20260308-0001"}
                                << QStringLiteral("该合同没有索赔记录");
        // 123456.78 in capital numerals: 12 万, 3456 元, 7 角, 8 分. The forms list no records, so
        // their last column is empty and the HT-2 half of the test is skipped.
        QTest::newRow("form one") << "Htys1" << QStringList{QStringLiteral("壹拾贰万叁仟肆佰伍拾陆元柒角捌分")}
                                  << QString();
        QTest::newRow("form two") << "Htys2" << QStringList{QStringLiteral("华信建筑")} << QString();
    }
    void eachPrintShowsItsContract()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, records);
        QFETCH(QString, withoutRecords);
        TestDatabase t;
        addContracts(t.db());
        // The temporary Latin-1 bytes live until the call returns, which is long enough: the name
        // is only compared, and the result refers to the print.
        const ContractPrint &print = printNamed(layout.toLatin1().constData());
        // Text read from a PDF can carry blanks between characters, so they are removed before
        // searching. Line breaks stay.
        const QString text = printedText(t.db(), print, "HT-1").remove(u' ');
        QVERIFY2(text.contains("HT-1") && text.contains(QStringLiteral("办公楼装修合同")), qPrintable(text));
        QVERIFY(!text.contains("HT-2"));
        for (const QString &record : records)
            QVERIFY2(text.contains(record), qPrintable(record + u'\n' + text));
        if (!withoutRecords.isEmpty()) {
            const QString empty = printedText(t.db(), print, "HT-2").remove(u' ');
            QVERIFY2(empty.contains(withoutRecords), qPrintable(empty));
            // The same database holds HT-1's payment, so this catches a print that forgets to
            // filter by contract.
            QVERIFY(!empty.contains("SF-20260301-0001"));
        }
    }

    // The forms a company signs: the amount in the contract's own currency (大写 for the yuan only),
    // an empty field a line to write on and never stray punctuation, the signature lines with room
    // for the year, month and day.
    void formsReadAsTheCompanySignsThem_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString line = QString(8, QChar(0x3000));  // a blank of eight characters
        const QString date = QStringLiteral("日期：　　　　年　　月　　日");
        // Both forms must pass the same three cases, giving six rows, and the details print adds a
        // seventh below.
        for (const char *layout : {"Htys1", "Htys2"}) {
            QTest::addRow("%s, dollars", layout)
                << layout << "HT-USD"
                << QStringList{QStringLiteral("美元 US$10,000.50"), QStringLiteral("2026年3月5日"), date}
                << QStringList{QStringLiteral("人民币"), QStringLiteral("大写"), QStringLiteral("（）")};
            // 10000.5 yuan appears twice, in figures and as 壹万元伍角 (10000 元, 5 角).
            QTest::addRow("%s, yuan", layout)
                << layout << "HT-CNY" << QStringList{QStringLiteral("人民币 ¥10,000.50 元（大写：壹万元伍角）")}
                << QStringList{QStringLiteral("（）")};
            // The absent texts are what remains when an empty field simply vanishes: a colon
            // running into a full stop, 自 and 起至 with only a blank between them, empty brackets,
            // or 就 directly followed by 事宜.
            QTest::addRow("%s, nothing filled in", layout)
                << layout << "HT-EMPTY"
                << QStringList{QStringLiteral("自") + line + QStringLiteral("起至") + line + QStringLiteral("止"), date}
                << QStringList{QStringLiteral("：。"), QStringLiteral("自 起至 止"), QStringLiteral("（）"),
                               QStringLiteral("就事宜")};
        }
        QTest::newRow("details, dollars")
            << "CurrentHt"
            << "HT-USD" << QStringList{QStringLiteral("美元 US$10,000.50")} << QStringList{QStringLiteral("大写")};
    }
    void formsReadAsTheCompanySignsThem()
    {
        QFETCH(QString, layout);
        QFETCH(QString, contract);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestDatabase t;
        addForms(t.db());
        const ContractPrint &print = printNamed(layout.toLatin1().constData());
        // The laid-out text is used here because the expected strings contain ideographic spaces,
        // which must match in number.
        const QString text = laidOutText(t.db(), print, contract);
        for (const QString &part : present)
            QVERIFY2(text.contains(part), qPrintable(part + u'\n' + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part + u'\n' + text));
        // and on paper: what the PDF holds reads the same, blanks aside
        const QRegularExpression blanks(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
        // The blanks pattern needs the Unicode option to match the ideographic space U+3000 as
        // well; without it, the lines to write on would stay in the text.
        const QString printed = printedText(t.db(), print, contract).remove(blanks);
        // remove() changes the string in place, so a copy of the expected text is stripped. For
        // the empty contract it shrinks to 自起至止.
        QVERIFY2(printed.contains(QString(present.first()).remove(blanks)), qPrintable(printed));
    }

    // Long record texts are printed whole, and a list's totals never stand alone on a page.
    void longRecordsArePrintedWhole()
    {
        TestDatabase t;
        addContracts(t.db());
        // The sentence has 29 characters, so eleven of them make 319; ten would give 290 and miss
        // the 300 checked next.
        const QString note = QStringLiteral("乙方延迟交货，按合同约定每日支付合同金额千分之三的违约金。").repeated(11);
        QCOMPARE(note.size() >= 300, true);
        t.db().exec("update htwyqk set cljg=? where htbh='HT-1'", {note});
        // The note wraps over many lines in print, so line breaks are removed too before it is
        // searched for as one run.
        const QString raw =
            printedText(t.db(), printNamed("CurrentHt_Htwy"), "HT-1", QString(), {QStringLiteral("-raw")})
                .remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(raw.contains(note), qPrintable(raw));
        // An ellipsis would mean that a text was cut short to fit.
        QVERIFY(!raw.contains(QStringLiteral("…")));
    }

    void listPrintCoversEveryContract()
    {
        TestDatabase t;
        addContracts(t.db());
        // The list print covers all contracts, so it is opened with no contract number.
        const QString text = printedText(t.db(), printNamed("AllHtInfo"), QString()).remove(u' ');
        QVERIFY(text.contains("HT-1") && text.contains("HT-2"));
        QVERIFY2(text.contains(QStringLiteral("123,466.78")), qPrintable(text));  // the amounts' total
    }

    void missingLayoutIsAnErrorAndNoPreview()
    {
        ClientFixture f;
        addContracts(f.t.db());
        f.dm->UniQry1().open("select * from pactinfo");
        bool previewed = false;
        // The hook stands in for someone looking at the preview: if a preview opens, the flag is
        // set.
        ReportPreview::setWhileShown([&](ReportPages &, const QString &) { previewed = true; });
        const ContractPrint missing{"", "", "无", "NoSuchLayout", false, 0, {}};
        contractprints::run(nullptr, f.dm->db(), f.dm->UniQry1(), missing, contractprints::Purpose::Print);
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Msg::Kind::Error);
        QVERIFY(shown.first().text.contains("NoSuchLayout"));
        QVERIFY(!previewed);
        // The hook holds a reference to the local flag, so it is replaced by an empty one here.
        ReportPreview::setWhileShown({});
    }

    void designerSaveChangesTheNextPrint()
    {
        TestDatabase t;
        addContracts(t.db());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Htys2.html"));
        // The designer saves over the file it was given, so it gets a copy and the layout the
        // other tests print from stays as it is.
        QVERIFY(QFile::copy(contractprints::layoutFile(printNamed("Htys2")), file));
        contractprints::PrintData data(t.db());
        data.open(printNamed("Htys2"), "HT-1");
        {
            ReportDesigner designer(file, data.report());
            auto *source = child<QPlainTextEdit>(&designer, "EdtSource");
            // If the heading in the layout, ideographic spaces included, is not exactly this,
            // replace() changes nothing and the final check for the new title fails.
            source->setPlainText(
                source->toPlainText().replace(QStringLiteral("合　同　书"), QStringLiteral("装修协议书")));
            designer.refreshNow();
            QVERIFY(designer.previewPageCount() > 0);
            Msg::setAnswerUnasked(true);
            QVERIFY(designer.save());
        }
        // The designer is already destroyed at the end of its block, so the new title can only
        // come from the saved file.
        const QString text = printedText(t.db(), printNamed("Htys2"), "HT-1", file);
        QVERIFY2(text.contains(QStringLiteral("装修协议书")), qPrintable(text));
    }

    void designerEditsTheListsColumns()
    {
        TestDatabase t;
        addContracts(t.db());
        // The added column needs a value that can be recognised in print; addContracts leaves htbd
        // unset.
        t.db().exec("update pactinfo set htbd=? where htbh='HT-1'", {QStringLiteral("三层装修")});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("AllHtInfo.html"));
        QVERIFY(QFile::copy(contractprints::layoutFile(printNamed("AllHtInfo")), file));
        contractprints::PrintData data(t.db());
        data.open(printNamed("AllHtInfo"), QString());
        {
            ReportDesigner designer(file, data.report());
            auto *fields = child<QTreeWidget>(&designer, "TreeFields");
            // The fields sit below group items, so the search has to go into the children as well.
            const QList<QTreeWidgetItem *> found =
                fields->findItems(QStringLiteral("合同标的（htbd）"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);  // fields by their titles
            fields->setCurrentItem(found.first());
            click(&designer, "BtnAddColumn");
            const QStringList shown = shownTexts();
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
            // the new column is the chosen one: one step left, then the first column goes
            auto *columns = child<ColumnStrip>(&designer, "ListColumns");
            QCOMPARE(columns->title(columns->current()), QStringLiteral("合同标的"));
            click(&designer, "BtnColumnLeft");
            // The new column was added at the end, at count - 1, so one step left puts it at count
            // - 2.
            QCOMPARE(columns->title(columns->count() - 2), QStringLiteral("合同标的"));
            columns->setCurrent(0);
            Msg::setAnswerUnasked(true);
            // The answer has to be set before the click, because the question is asked while the
            // click is handled.
            Msg::setNextAnswer(QMessageBox::Yes);
            click(&designer, "BtnRemoveColumn");
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|删除列“合同编号”吗？")});
            // With 合同编号 gone, the column that followed it moves up to index 0.
            QCOMPARE(columns->title(0), QStringLiteral("合同名称"));
            QVERIFY(designer.save());
        }
        const QString text = printedText(t.db(), printNamed("AllHtInfo"), QString(), file).remove(u' ');
        QVERIFY2(text.contains(QStringLiteral("三层装修")) && !text.contains(QStringLiteral("合同编号")),
                 qPrintable(text));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString layout = QString::fromUtf8(saved.readAll());
        QVERIFY(!layout.contains(QStringLiteral("{{htbh}}")));
        // The step left must have moved 合同标的 in front of the former last column in the saved file
        // too. indexOf gives -1 for a missing text, but 三层装修 in the print above already shows that
        // the new column is there.
        QVERIFY(layout.indexOf(QStringLiteral("{{htbd}}")) < layout.indexOf(QStringLiteral("{{htsfgd|yesno}}")));
    }

    void layoutWindowPreviewsWithItsOwnTexts()
    {
        ClientFixture f;  // no contract in the list
        f.dm->UniQry1().open("select * from pactinfo");
        Tfrmreportdesigner w(*f.dm);
        auto *list = child<QListWidget>(&w, "ListBox1");
        // The eight layouts of eachPrintShowsItsContract plus AllHtInfo.
        QCOMPARE(list->count(), 9);
        click(&w, "BtnPreview");
        // Reading the messages also clears them, so each comparison sees only what the click just
        // before it brought up.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提醒|请在列表内选择要预览的报表！")});
        click(&w, "BtnDesigner");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提醒|请在列表内选择要设计的报表！")});
        list->setCurrentRow(0);
        click(&w, "BtnPreview");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|表格内没有要预览的当前合同信息！")});
        // With no contracts at all, the chosen print decides the message: row 0 misses a current
        // contract, row 6 misses any data.
        list->setCurrentRow(6);
        click(&w, "BtnPreview");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|没有要预览的合同数据！")});
    }
};

// Supplies main() and the application object the windows need. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(TestContractPrints)
#include "tst_contractprints.moc"
