#include "client/foundation/loginsupport.h"
#include "client/queries/Tfrmtzsjtx_add.h"
#include "client/records/Tfrmhtbg_add.h"
#include "client/records/Tfrmhtsp_add.h"
#include "client/records/Tfrmhtwy_add.h"
#include "client/records/Tfrmsfkjl_add.h"
#include "client/register/Tfrmhtgl_add.h"
#include "common/db/dataset.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <iterator>
#include <memory>

namespace {

// A kind of record with automatic numbers, its editor, and what saving one needs.
struct NumberedKind
{
    const char *name;
    const char *table;
    const char *column;
    const char *prefix;
    const char *setting;
    const char *numberEdit;
    const char *saveButton;
    const char *required;   // "control=value|…" besides the number
    const char *saved;      // the usual box after an add; %1 the number
    const char *duplicate;  // the refusal of a number in use
    std::unique_ptr<QDialog> (*open)(TDM &dm, Dataset &list);
};

template <typename Editor> std::unique_ptr<QDialog> openRecords(TDM &dm, Dataset &list)
{
    return std::make_unique<Editor>(dm, list, RecordMode::Add);
}

std::unique_ptr<QDialog> openContracts(TDM &dm, Dataset &list)
{
    return std::make_unique<Tfrmhtgl_add>(dm, list, Tfrmhtgl_add::Mode::Add);
}

const NumberedKind Kinds[] = {
    {"contract", "pactinfo", "htbh", "HT", "HTID_Add", "Edthtbh", "BtnSave",
     "Edthtmc=测试合同|Cmbsflx=收款|Edthtjf=甲公司|Edthtyf=乙公司|Cmbhtzt=执行中", "合同〖测试合同〗信息录入成功！",
     "合同编号重复，请检查！", openContracts},
    {"payment", "sfkjl", "sfbh", "SF", "SFKID_Add", "Edtsfbh", "BtnSave", "Edtfpje=10|Edtsjje=10",
     "收付款〖%1〗记录录入成功！", "收付编号重复，请检查！", openRecords<Tfrmsfkjl_add>},
    {"change", "htbgqk", "bgbh", "BG", "HtbgID_Add", "Edtbgbh", "BtnSave", "Cmbbgxm=合同名称|Pel_Edit_bgh=新名称",
     "该合同变更信息录入成功！", "合同变更编号重复，请检查！", openRecords<Tfrmhtbg_add>},
    {"breach", "htwyqk", "wybh", "WY", "HtwyID_Add", "Edtwybh", "BtnSave", "Edtwyyy=逾期交货",
     "该合同违约信息录入成功！", "合同违约编号重复，请检查！", openRecords<Tfrmhtwy_add>},
    {"claim", "htspqk", "spbh", "SP", "HtspID_Add", "Edtspbh", "BtnSave", "Edtspyy=质量问题",
     "该合同索赔信息录入成功！", "合同索赔编号重复，请检查！", openRecords<Tfrmhtsp_add>},
    {"notice", "tongzhi", "tzbh", "TZ", "TZID_Add", "Edttzbh", "Btnok", "Edttzmc=例会", "通知〖%1〗记录录入成功！",
     "通知编号重复，请检查！", openRecords<Tfrmtzsjtx_add>},
};

// The number of today with this serial ("0001"), or with a tail that is no serial ("00AB").
QString todays(const NumberedKind &kind, const QString &serial)
{
    return QStringLiteral("%1-%2-%3")
        .arg(QLatin1String(kind.prefix), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), serial);
}

// A workstation with one contract in its register, HT-A (amount 1000), and the list the kind's
// editor writes through: the register itself, HT-A's records, or the notices.
struct NumbersFixture : ClientFixture
{
    const NumberedKind &kind;
    Dataset records;

    NumbersFixture(const NumberedKind &numbered, bool automatic) : kind(numbered)
    {
        signInAdministrator(dm->db());
        share::login_ok = 1;
        dm->db().exec("insert into pactinfo (htbh, htmc, htje, money_type, htzt, htjf, htyf, sfklx) values ('HT-A', "
                      "'采购合同', ?, '人民币', '执行中', '甲公司', '乙公司', '收款')",
                      {QVariant::fromValue(Money::parse(QStringLiteral("1000")).value())});
        dm->UniQry1().open(QStringLiteral("select * from pactinfo order by id"));
        records.setDatabase(&dm->db());
        records.setTable(QLatin1String(kind.table));
        if (!isContract())
            records.open(hasContract()
                             ? QStringLiteral("select * from %1 where htbh='HT-A' order by id").arg(records.table())
                             : QStringLiteral("select * from tongzhi order by id desc"));
        dm->db().exec(QStringLiteral("update baseset set %1=?").arg(QLatin1String(kind.setting)), {automatic ? 1 : 0});
    }

    bool isContract() const { return QLatin1String(kind.table) == QLatin1String("pactinfo"); }
    bool hasContract() const { return QLatin1String(kind.table) != QLatin1String("tongzhi"); }
    Dataset &list() { return isContract() ? dm->UniQry1() : records; }
    std::unique_ptr<QDialog> open() { return kind.open(*dm, list()); }

    // A number saved by this workstation before, or by another one (`by`).
    void enter(const QString &number, Database &by)
    {
        by.exec(
            QStringLiteral("insert into %1 (%2) values (?)").arg(QLatin1String(kind.table), QLatin1String(kind.column)),
            {number});
    }
    int saved(const QString &number)
    {
        return int(dm->db().count(QStringLiteral("select count(*) from %1 where %2=?")
                                      .arg(QLatin1String(kind.table), QLatin1String(kind.column)),
                                  {number}));
    }
};

QLineEdit *numberBox(QWidget *editor, const NumberedKind &kind)
{
    return child<QLineEdit>(editor, kind.numberEdit);
}

QCheckBox *automaticBox(QWidget *editor)
{
    return child<QCheckBox>(editor, "Chkautoid");
}

// Fills a control as the operator does: a list's entry is chosen with the arrow keys (which
// some editors act on), anything else typed.
void fill(QWidget *editor, const QString &change)
{
    const QString name = change.section(u'=', 0, 0), value = change.section(u'=', 1);
    QWidget *control = child<QWidget>(editor, name.toLatin1().constData());
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        const int index = box->findText(value);
        if (index < 0)
            return box->setEditText(value);
        box->setCurrentIndex(index == 0 ? 1 : index - 1);
        QTest::keyClick(box, index == 0 ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(value);
    } else {
        static_cast<QLineEdit *>(control)->setText(value);
    }
}

void fillRequired(QWidget *editor, const NumberedKind &kind)
{
    for (const QString &change : QString::fromUtf8(kind.required).split(u'|'))
        fill(editor, change);
}

// One row for each kind of record, named "kind: case".
template <typename Row> void forEachKind(const char *name, Row row)
{
    for (int k = 0; k < int(std::size(Kinds)); ++k)
        row(QTest::addRow("%s: %s", Kinds[k].name, name) << k);
}

}  // namespace

class TestAutoNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Another workstation saves the number this one proposed, before the save (the duplicate
    // check finds it) or during it (the unique index refuses the row). With 自动 the record is
    // saved under the next free number of the day and one box says which; the next proposal
    // follows it. Without 自动 the number stays refused and nothing is written.
    void aTakenNumberMovesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("duringTheSave");
        QTest::addColumn<QStringList>("before");  // serials of the day entered earlier, in order
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("savedAs");  // empty: refused
        const auto rows = [](const char *name, bool automatic, bool during, const QStringList &before,
                             const char *proposed, const char *savedAs) {
            forEachKind(name, [&](QTestData &row) {
                row << automatic << during << before << QString::fromLatin1(proposed) << QString::fromLatin1(savedAs);
            });
        };
        rows("taken before the save", true, false, {}, "0001", "0002");
        rows("taken during the save", true, true, {}, "0001", "0002");
        rows("past numbers entered out of order", true, false, {"0005", "0003"}, "0004", "0006");
        rows("during the save, past numbers out of order", true, true, {"0003", "0001"}, "0002", "0004");
        rows("without 自动, taken before the save", false, false, {}, "0001", "");
        rows("without 自动, taken during the save", false, true, {}, "0001", "");
    }
    void aTakenNumberMovesOn()
    {
        QFETCH(int, kind);
        QFETCH(bool, automatic);
        QFETCH(bool, duringTheSave);
        QFETCH(QStringList, before);
        QFETCH(QString, proposed);
        QFETCH(QString, savedAs);
        const NumberedKind &k = Kinds[kind];
        NumbersFixture f(k, automatic);
        if (duringTheSave && QLatin1String(k.table) == QLatin1String("sfkjl") &&
            f.dm->db().dialect().engine() == Engine::SQLite)
            QSKIP("on SQLite a payment's save holds the write lock from its start: no other workstation writes in "
                  "between");
        for (const QString &serial : before)
            f.enter(todays(k, serial), f.dm->db());
        const auto editor = f.open();
        QLineEdit *number = numberBox(editor.get(), k);
        if (!automatic)
            number->setText(todays(k, proposed));
        QCOMPARE(number->text(), todays(k, proposed));
        fillRequired(editor.get(), k);
        Msg::takeShown();

        const auto other = f.t.openAnother();
        bool taken = false;
        if (duringTheSave) {
            // once this workstation has checked the number and starts writing its row
            QObject::connect(&f.list(), &Dataset::stateChanged, editor.get(), [&](Dataset::State state) {
                if (state == Dataset::State::Insert && !taken) {
                    taken = true;
                    f.enter(number->text(), *other);
                }
            });
        } else {
            f.enter(todays(k, proposed), *other);
        }
        click(editor.get(), k.saveButton);
        QCOMPARE(taken, duringTheSave);
        QCOMPARE(f.saved(todays(k, proposed)), 1);  // the other workstation's

        if (savedAs.isEmpty()) {
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|") + QString::fromUtf8(k.duplicate)});
            QCOMPARE(number->text(), todays(k, proposed));
            QCOMPARE(f.list().state(), Dataset::State::Browse);
            QCOMPARE(int(f.dm->db().count(QStringLiteral("select count(*) from %1").arg(QLatin1String(k.table)))),
                     int(before.size()) + 1 + (f.isContract() ? 1 : 0));
            return;
        }
        const QString usual = QString::fromUtf8(k.saved).arg(todays(k, savedAs));
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("提示|%1\n编号“%2”已被占用，已改用“%3”保存。")
                                 .arg(usual, todays(k, proposed), todays(k, savedAs))});
        QCOMPARE(f.saved(todays(k, savedAs)), 1);
        if (f.hasContract())
            QCOMPARE(f.dm->db()
                         .scalar(QStringLiteral("select htbh from %1 where %2=?")
                                     .arg(QLatin1String(k.table), QLatin1String(k.column)),
                                 {todays(k, savedAs)})
                         .toString(),
                     f.isContract() ? todays(k, savedAs) : QStringLiteral("HT-A"));
        QCOMPARE(f.list().field(QLatin1String(k.column)).toString(), todays(k, savedAs));  // the list shows it

        // the next proposal follows the saved number, and its save says only the usual
        const QString next = todays(k, QStringLiteral("%1").arg(savedAs.toInt() + 1, 4, 10, QLatin1Char('0')));
        QCOMPARE(number->text(), next);
        fillRequired(editor.get(), k);
        click(editor.get(), k.saveButton);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|") + QString::fromUtf8(k.saved).arg(next)});
        QCOMPARE(f.saved(next), 1);
    }

    // A number typed over the proposal is the operator's own: taken, it is refused as ever.
    void aTypedNumberStaysRefused_data()
    {
        QTest::addColumn<int>("kind");
        forEachKind("typed over the proposal", [](QTestData &) {});
    }
    void aTypedNumberStaysRefused()
    {
        QFETCH(int, kind);
        const NumberedKind &k = Kinds[kind];
        NumbersFixture f(k, true);
        f.enter(todays(k, "0007"), *f.t.openAnother());
        const auto editor = f.open();
        QCOMPARE(numberBox(editor.get(), k)->text(), todays(k, "0008"));
        numberBox(editor.get(), k)->setText(todays(k, "0007"));
        fillRequired(editor.get(), k);
        Msg::takeShown();
        click(editor.get(), k.saveButton);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|") + QString::fromUtf8(k.duplicate)});
        QCOMPARE(numberBox(editor.get(), k)->text(), todays(k, "0007"));
        QCOMPARE(f.saved(todays(k, "0008")), 0);
    }

    // When the latest number of the day does not end in four digits no number can follow it: the
    // standard error box names what is not a number, the number box keeps its text and 自动 stays
    // as the operator set it.
    void aLatestNumberWithoutASerialIsNamed_data()
    {
        QTest::addColumn<int>("kind");
        forEachKind("typed 00AB last", [](QTestData &) {});
    }
    void aLatestNumberWithoutASerialIsNamed()
    {
        QFETCH(int, kind);
        const NumberedKind &k = Kinds[kind];
        NumbersFixture f(k, true);
        f.enter(todays(k, "0001"), f.dm->db());
        f.enter(todays(k, "00AB"), f.dm->db());
        const auto editor = f.open();
        QCOMPARE(shownTexts(), QStringList{"错误|“00AB”不是有效的整数值"});
        QCOMPARE(numberBox(editor.get(), k)->text(), QString());
        QVERIFY(automaticBox(editor.get())->isChecked());

        automaticBox(editor.get())->setChecked(false);
        numberBox(editor.get(), k)->setText(todays(k, "0002"));
        automaticBox(editor.get())->setChecked(true);
        QCOMPARE(shownTexts(), QStringList{"错误|“00AB”不是有效的整数值"});
        QCOMPARE(numberBox(editor.get(), k)->text(), todays(k, "0002"));
    }

    // After serial 9999 no number is proposed: the operator is told to type one, and the number
    // box keeps its text.
    void theDaysLastSerialIsSaid_data()
    {
        QTest::addColumn<int>("kind");
        forEachKind("9999 last", [](QTestData &) {});
    }
    void theDaysLastSerialIsSaid()
    {
        QFETCH(int, kind);
        const NumberedKind &k = Kinds[kind];
        NumbersFixture f(k, false);
        f.enter(todays(k, "9999"), f.dm->db());
        const auto editor = f.open();
        numberBox(editor.get(), k)->setText(QStringLiteral("TYPED-1"));
        automaticBox(editor.get())->setChecked(true);
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("提示|今天的自动编号已用到“%1”，请手工填写编号。").arg(todays(k, "9999"))});
        QCOMPARE(numberBox(editor.get(), k)->text(), QStringLiteral("TYPED-1"));
    }

    // A copied contract keeps its number when no automatic number can replace it.
    void aCopyKeepsItsNumberWhenNoneCanBeProposed()
    {
        const NumberedKind &k = Kinds[0];
        NumbersFixture f(k, true);
        f.enter(todays(k, "00AB"), f.dm->db());
        f.dm->UniQry1().open(QStringLiteral("select * from pactinfo where htbh='HT-A'"));
        Tfrmhtgl_add editor(*f.dm, f.dm->UniQry1(), Tfrmhtgl_add::Mode::CopyAdd);
        QCOMPARE(shownTexts(), QStringList{"错误|“00AB”不是有效的整数值"});
        QCOMPARE(numberBox(&editor, k)->text(), QStringLiteral("HT-A"));
    }
};

QTEST_MAIN(TestAutoNumbers)
#include "tst_autonumbers.moc"
