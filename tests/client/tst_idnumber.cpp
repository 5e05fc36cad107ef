/*
 * Checks the decoding of Chinese identity numbers, the loading of the region list, and the window
 * that puts both together. A number goes through decode and describe and comes back as one joined
 * string, so that a table row can state all its fields at once. Region lists are written to a
 * temporary GBK file, loaded into a RegionList, and compared by their entries or by the name
 * composed for a code. The last two slots use the real list instead.
 */
#include "client/foundation/datamodule.h"
#include "client/tools/Tfrmshengfenidsearch.h"
#include "client/tools/idnumber.h"
#include "common/text/gbk.h"
#include "tests/support/widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace idnumber;

namespace {

// A region file in GBK holding these lines, CR LF between them.
QString regionFile(const QTemporaryDir &dir, const QStringList &lines)
{
    // The name is fixed, so a second call with the same directory replaces the file. The directory
    // must outlive the use of the returned path, since QTemporaryDir deletes its contents when it
    // goes.
    const QString name = dir.filePath(QStringLiteral("regioncode.dat"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(gbk::encode(lines.join(QStringLiteral("\r\n")))) < 0)
        qFatal("cannot write %s", qPrintable(name));
    return name;
}

QStringList codes(const RegionList &list)
{
    QStringList out;
    for (const TRegionCodeTransRec &r : list.regions())
        out << r.code + u',' + r.name;
    return out;
}

// What the window shows of a number, its fields joined by "|"; "" when it is invalid.
QString shown(const QString &number)
{
    // No RegionList takes part here, so the region of each valid number reads 未知.
    TIDNumInfo info;
    if (!decode(number, info))
        return {};
    const Description d = describe(info);
    return QStringList{d.kind, d.regionCode, d.region, d.birthday, d.sex, d.check}.join(u'|');
}

}  // namespace

class TestIdNumber : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decoding_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // The digits split into 110105, 850307 and 003: the region, the date with 1900 added to
        // its year, and a sequence whose last digit gives the sex, 3 being odd and so male. This
        // form has no check character.
        QTest::newRow("15 characters: born 1900 + 85") << "110105850307003"
                                                       << "15位号码|110105|未知|1985年3月7日|男|无校验";
        QTest::newRow("15 characters, even sex digit") << "110105850307002"
                                                       << "15位号码|110105|未知|1985年3月7日|女|无校验";
        // The first 17 digits times the weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2 add up to 167,
        // and 167 mod 11 = 2 calls for X. The sex comes from the 17th digit, here 2, so female.
        QTest::newRow("18 characters ending in X") << "11010519491231002X"
                                                   << "18位号码|110105|未知|1949年12月31日|女|校验正确";
        QTest::newRow("18 characters ending in x") << "11010519491231002x"
                                                   << "18位号码|110105|未知|1949年12月31日|女|校验正确";
        QTest::newRow("18 characters, digit check") << "440524188001010014"
                                                    << "18位号码|440524|未知|1880年1月1日|男|校验正确";
        QTest::newRow("29 February of a leap year") << "110105200002290048"
                                                    << "18位号码|110105|未知|2000年2月29日|女|校验正确";
        // With 003 for 002 the sum grows to 169; 169 mod 11 = 4 calls for 8, and the X no longer
        // fits.
        QTest::newRow("one digit changed") << "11010519491231003X"
                                           << "";
        QTest::newRow("check character wrong") << "440524188001010015"
                                               << "";
        QTest::newRow("X where a digit is due") << "44052418800101001X"
                                                << "";
        QTest::newRow("17 characters") << "11010519491231002"
                                       << "";
        QTest::newRow("16 characters") << "1101051949123100"
                                       << "";
        QTest::newRow("letter among the first 17") << "1101051949A231002X"
                                                   << "";
        QTest::newRow("X in a 15-character number") << "11010585030700X"
                                                    << "";
        // The sum is 155, and 155 mod 11 = 1 calls for the 0 that is there. Only the date can fail
        // this number.
        QTest::newRow("30 February, check character right") << "110105194902300020"
                                                            << "";
        // Year 00 becomes 1900, which divides by 100 but not by 400 and so had no 29 February.
        QTest::newRow("29 February 1900") << "110105000229003"
                                          << "";
        QTest::newRow("month 13") << "110105851307003"
                                  << "";
        QTest::newRow("leading space") << " 110105850307003"
                                       << "";
        QTest::newRow("trailing space") << "110105850307003 "
                                        << "";
        // The space makes up the 15th character, so the length is right and only a look at the
        // characters refuses it.
        QTest::newRow("leading space within 15 characters") << " 11010585030700"
                                                            << "";
        // Unicode counts these as digits too, so QChar::isDigit would accept them; only 0 to 9 may
        // pass.
        QTest::newRow("full-width digits") << QString::fromUtf8("１１０１０５８５０３０７００３") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void decoding()
    {
        QFETCH(QString, number);
        QTEST(shown(number), "shown");
    }

    void fileRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("comments and empty lines")
            << QStringList{"# 代码,名称", "", "110000,北京市", "#110100,市辖区", "110101,东城区", ""} << true
            << QStringList{"110000,北京市", "110101,东城区"};
        // A line counts only as a code, one comma and a name that is not empty. Others are dropped
        // one by one while the rest still loads.
        QTest::newRow("trailing comma, third field, empty name")
            << QStringList{"110000,北京市,", "110100,市辖区,x", "110101,", "110102,西城区"} << true
            << QStringList{"110102,西城区"};
        QTest::newRow("codes that are not six digits")
            << QStringList{"11000,北京市",   "1100000,北京市",      "11000a,北京市",
                           " 110000,北京市", "１１００００,北京市", "110000,北京市"}
            << true << QStringList{"110000,北京市"};
        // Without one usable line load returns false, although the file itself could be read.
        QTest::newRow("no comma") << QStringList{"110000 北京市"} << false << QStringList{};
        QTest::newRow("only comments") << QStringList{"# 行政区划", ""} << false << QStringList{};
    }
    void fileRules()
    {
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        RegionList list;
        QTEST(list.load(regionFile(dir, lines)), "loaded");
        QTEST(codes(list), "kept");
    }

    void missingFileEmptiesTheList()
    {
        QTemporaryDir dir;
        RegionList list;
        // The list is filled first, so the empty list at the end shows that a failed load drops
        // the former entries.
        QVERIFY(list.load(regionFile(dir, {"110000,北京市"})));
        QVERIFY(!list.load(dir.filePath(QStringLiteral("none.dat"))));
        QVERIFY(list.isEmpty());
    }

    void regionNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // The name is put together from three entries, here 110000, 110100 and 110101. The middle
        // one is called 市辖区, which names no particular city, and is left out.
        QTest::newRow("市辖区 skipped") << "110101"
                                        << "北京市东城区";
        QTest::newRow("province, city and county") << "130102"
                                                   << "河北省石家庄市长安区";
        QTest::newRow("县 skipped") << "500229"
                                    << "重庆市城口县";
        QTest::newRow("county unknown") << "130199"
                                        << "河北省石家庄市";
        // 139901 itself is in the list, but its city 139900 is not, so the name stops at the
        // province.
        QTest::newRow("city unknown: no county") << "139901"
                                                 << "河北省";
        QTest::newRow("province alone") << "130000"
                                        << "河北省";
        QTest::newRow("city code as county: named once") << "441900"
                                                         << "广东省东莞市";
        QTest::newRow("province unknown") << "120101"
                                          << "";
        // All three levels of this code are in the list below, and still the name must be empty.
        QTest::newRow("province 10 although listed") << "100101"
                                                     << "";
        QTest::newRow("five digits") << "11010"
                                     << "";
        QTest::newRow("not digits") << "11010a"
                                    << "";
    }
    void regionNames()
    {
        QFETCH(QString, code);
        QTemporaryDir dir;
        RegionList list;
        QVERIFY(list.load(
            regionFile(dir,
                       {"100000,十号省", "100100,十号市", "100101,十号县", "110000,北京市", "110100,市辖区",
                        "110101,东城区", "130000,河北省", "130100,石家庄市", "130102,长安区", "139901,无市之县",
                        "440000,广东省", "441900,东莞市", "500000,重庆市", "500200,县", "500229,城口县"})));
        QTEST(list.regionName(code), "name");
    }

    // The list shipped beside the program: every line usable and the codes ascending, as the
    // binary search needs.
    void shippedList()
    {
        QFile file(QStringLiteral(REGION_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = gbk::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        RegionList list;
        QVERIFY(list.load(file.fileName()));
        // Fewer regions than lines without # would mean that load dropped one. The cast gives
        // QCOMPARE the same type on both sides.
        QCOMPARE(qsizetype(list.regions().size()), lines.size() - lines.filter(QRegularExpression("^#")).size());
        for (size_t i = 1; i < list.regions().size(); ++i)
            QVERIFY2(list.regions()[i - 1].code.toInt() < list.regions()[i].code.toInt(),
                     qPrintable(list.regions()[i].code));
        QCOMPARE(list.regionName(QStringLiteral("110105")), QStringLiteral("北京市朝阳区"));
        QCOMPARE(list.regionName(QStringLiteral("320102")), QStringLiteral("江苏省南京市玄武区"));
        QCOMPARE(list.regionName(QStringLiteral("650102")), QStringLiteral("新疆维吾尔自治区乌鲁木齐市天山区"));
    }

    // The window finds the list beside the program; Enter in the number queries once.
    void window()
    {
        QTemporaryDir settings;
        TDM dm(settings.path());
        Msg::setAnswerUnasked(true);
        Tfrmshengfenidsearch w(dm);
        QVERIFY(shownTexts().isEmpty());
        auto *number = child<QLineEdit>(&w, "leIDNum");
        QCOMPARE(number->maxLength(), 18);
        number->setText(QStringLiteral("11010519491231002X"));
        click(&w, "Btnok");
        const auto field = [&w](const char *name) { return child<QLineEdit>(&w, name)->text(); };
        QCOMPARE(field("leRegionStr"), QStringLiteral("北京市朝阳区"));
        QCOMPARE(field("leBirthday"), QStringLiteral("1949年12月31日"));
        QCOMPARE(field("leChecksum"), QStringLiteral("校验正确"));
        number->setText(QStringLiteral("11010519491231003X"));
        // If the box and a default button both handled the key, the message would be there twice.
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(shownTexts(), QStringList{"提示|输入的身份证号码不正确！"});
        // These fields were filled by the valid number before; a refused one has to empty them
        // again.
        for (const char *name : {"leRegionCode", "leRegionStr", "leBirthday", "leSex", "leIDNumType", "leChecksum"})
            QVERIFY2(field(name).isEmpty(), name);
    }
};

// The widgets need the QApplication this macro creates. The class has Q_OBJECT inside a .cpp file,
// so its moc code is included after it.
QTEST_MAIN(TestIdNumber)
#include "tst_idnumber.moc"
