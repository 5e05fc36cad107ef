/*
 * Drives three client windows of contract approval by their control names and checks both the
 * boxes they show and the rows they write. Tfrmsplc sets up flows, steps, approvers and groups;
 * Tfrmspdb decides waiting contracts; Tfrmhtgl_add submits a contract and refuses changes while
 * one is in approval. A test builds its own ApprovalFixture, then the window, then clicks and
 * reads the boxes with shownTexts() before looking at the database. The shown boxes are shared
 * state, so every check expects just those that came up since the previous one.
 */
#include "client/foundation/datagrid.h"
#include "client/queries/Tfrmspdb.h"
#include "client/reference/Tfrmsplc.h"
#include "client/register/Tfrmhtgl_add.h"
#include "common/db/approval.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Needed for Chinese literals held as plain char pointers: the bytes are decoded as UTF-8 whatever
// the platform's local encoding is.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The administrator sets flows up and approves.
struct ApprovalFixture : ClientFixture
{
    // login_ok belongs to the share namespace, not to the fixture, so it is set before a test
    // opens its window.
    ApprovalFixture() { share::login_ok = 1; }
    Database &db() { return dm->db(); }
    QVariant stored(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    qint64 adminId()
    {
        // Looked up by name, so the tests do not depend on the id the administrator's row happens
        // to have.
        return stored(QStringLiteral("select id from operator where czy=?"), {u(AdministratorName)}).toLongLong();
    }
    // A flow for every contract with one step the administrator decides, and a contract in it.
    qint64 contractWaiting()
    {
        // The order matters: the step needs the flow's id, the approver needs the step's id, and
        // the contract is submitted last, when a flow with somebody to decide it already exists.
        t.owner().exec(QStringLiteral("insert into splc (lcmc, yxj, qy, jszt) values (?, 1, 1, ?)"),
                       {u("通用审批"), u("执行中")});
        // The highest id is the row just inserted, since nothing else writes flows in between. The
        // step below is read back in the same way.
        const qint64 flow = t.owner().scalar(QStringLiteral("select max(id) from splc")).toLongLong();
        t.owner().exec(QStringLiteral("insert into spbz (lcid, xh, bzmc, hq) values (?, 1, ?, 0)"),
                       {flow, u("经理审批")});
        const qint64 step = t.owner().scalar(QStringLiteral("select max(id) from spbz")).toLongLong();
        t.owner().exec(QStringLiteral("insert into spry (bzid, czyid, zm) values (?, ?, '')"), {step, adminId()});
        // The contract is inserted as a draft directly, without the editor; approval::submit then
        // moves it into approval.
        db().exec(QStringLiteral("insert into pactinfo (htbh, htmc, htzt, htsfgd, spzt) values (?, ?, ?, 0, ?)"),
                  {QStringLiteral("HT-1"), u("设备合同"), u("新建"), u(approval::Draft)});
        const qint64 contract = stored(QStringLiteral("select id from pactinfo where htbh=?"), {"HT-1"}).toLongLong();
        approval::submit(db(), contract);
        return contract;
    }
    QString state() { return stored(QStringLiteral("select spzt from pactinfo where htbh=?"), {"HT-1"}).toString(); }
};

void chooseText(QComboBox *combo, const QString &text)
{
    // findText gives -1 for a text not in the list, which clears the selection, so the entry has
    // to be loaded before this is called.
    combo->setCurrentIndex(combo->findText(text));
}

}  // namespace

// The _data slots feed the test of the same name row by row; a fresh fixture in each run keeps the
// rows from seeing one another's flows and contracts.
class TestApprovalWindows : public QObject
{
    Q_OBJECT

private slots:
    // The bounds the setup window takes: each one given or not, and the from below the to.
    void flowBounds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("flows");
        QTest::addColumn<QString>("stored");  // jeqs_yx jeqs jejz_yx jejz
        QTest::addColumn<QStringList>("shown");
        // Both bounds given: 100 and 1000.5 are stored as "1 100 1 1000.5", a flag of 1 before
        // each amount.
        QTest::newRow("both") << "100"
                              << "1000.5" << 1 << "1 100 1 1000.5" << QStringList();
        // A bound left empty is stored as flag 0 with amount 0, so it is the flag that tells "no
        // bound" from a bound of zero.
        QTest::newRow("from only") << "100"
                                   << "" << 1 << "1 100 0 0" << QStringList();
        QTest::newRow("none") << ""
                              << "" << 1 << "0 0 0 0" << QStringList();
        // Equal bounds are refused as well: 1000 is not below 1000, so one box appears and no flow
        // is written.
        QTest::newRow("from not below to") << "1000"
                                           << "1000" << 0 << QString() << QStringList{u("提示|金额起点必须小于止点！")};
    }
    void flowBounds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        ApprovalFixture f;
        Tfrmsplc window(*f.dm);
        click(&window, "BtnAddFlow");
        child<QLineEdit>(&window, "Edtlcmc")->setText(u("采购审批"));
        child<QLineEdit>(&window, "Edtjeqs")->setText(from);
        child<QLineEdit>(&window, "Edtjejz")->setText(to);
        click(&window, "BtnSaveFlow");
        QTEST(shownTexts(), "shown");
        QTEST(int(f.stored(QStringLiteral("select count(*) from splc")).toLongLong()), "flows");
        QSqlQuery row = f.db().exec(QStringLiteral("select jeqs_yx, jeqs, jejz_yx, jejz, qy from splc"));
        // A refused flow leaves no row. Its count of 0 has been checked above, so there is nothing
        // more to compare.
        if (!row.next())
            return;
        const auto amount = [&](int column) {
            // The amount goes through the dialect and Money to plain text, so 1000.5 compares
            // equal however the engine returns the column.
            return f.db().dialect().fromDb(row.value(column), true).value<Money>().toPlain();
        };
        QTEST(QStringList({row.value(0).toString(), amount(1), row.value(2).toString(), amount(3)}).join(u' '),
              "stored");
        // A new flow is in force (qy = 1) without the test having ticked anything.
        QCOMPARE(row.value(4).toInt(), 1);
    }

    void aFlowTakesStepsApproversAndGroups()
    {
        // The parts build on each other: a step goes under the flow just saved, an approver under
        // the step just saved, and a group can be an approver only once it has a member.
        ApprovalFixture f;
        Tfrmsplc window(*f.dm);
        click(&window, "BtnAddFlow");
        child<QLineEdit>(&window, "Edtlcmc")->setText(u("采购审批"));
        click(&window, "BtnSaveFlow");
        click(&window, "BtnAddStep");
        child<QLineEdit>(&window, "Edtbzmc")->setText(u("财务会签"));
        child<QCheckBox>(&window, "Chkhq")->setChecked(true);
        click(&window, "BtnSaveStep");
        QCOMPARE(shownTexts(), QStringList());
        // The join is by the flow's name and s.lcid=f.id is selected, so a step filed under the
        // wrong flow shows up as false instead of as a missing row.
        QSqlQuery step = f.db().exec(QStringLiteral("select s.xh, s.hq, s.lcid=f.id from spbz s join splc f on "
                                                    "f.lcmc=?"),
                                     {u("采购审批")});
        QVERIFY(step.next());
        QCOMPARE(step.value(0).toInt(), 1);
        QCOMPARE(step.value(1).toInt(), 1);
        QVERIFY(step.value(2).toBool());
        chooseText(child<QComboBox>(&window, "Cmbczy"), u(AdministratorName));
        click(&window, "BtnAddCzy");
        // The second click is meant: the same approver again must be refused and leave a single
        // row in the table and in the grid.
        click(&window, "BtnAddCzy");
        QCOMPARE(shownTexts(), QStringList{u("提示|该审批人已在本步骤中！")});
        QCOMPARE(f.stored(QStringLiteral("select czyid from spry")).toLongLong(), f.adminId());
        QCOMPARE(window.findChild<DataGrid *>(QStringLiteral("DBGridEh3"))->dataset()->count(), 1);

        // The group does not exist yet, so its name is typed; adding the first member is what
        // creates it.
        child<QComboBox>(&window, "Cmbzmmc")->setEditText(u("财务部"));
        chooseText(child<QComboBox>(&window, "Cmbzmczy"), u(AdministratorName));
        click(&window, "BtnAddMember");
        click(&window, "BtnAddMember");
        QCOMPARE(shownTexts(), QStringList{u("提示|该操作员已在组中！")});
        QCOMPARE(f.stored(QStringLiteral("select zm from spzy where czyid=?"), {f.adminId()}).toString(), u("财务部"));
        // The new group must be offered as an approver in the window already open, or nothing
        // would be selected here.
        chooseText(child<QComboBox>(&window, "Cmbzm"), u("财务部"));
        click(&window, "BtnAddZm");
        QCOMPARE(f.stored(QStringLiteral("select count(*) from spry where zm=?"), {u("财务部")}).toLongLong(), 1);

        // A second flow of the same name is refused with an error box, and the count stays at 1.
        click(&window, "BtnAddFlow");
        child<QLineEdit>(&window, "Edtlcmc")->setText(u("采购审批"));
        click(&window, "BtnSaveFlow");
        QCOMPARE(shownTexts(), QStringList{u("错误|流程名称重复，请检查！")});
        QCOMPARE(f.stored(QStringLiteral("select count(*) from splc")).toLongLong(), 1);
    }

    void thePendingListDecides_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("approved without a word") << "BtnAgree"
                                                 << "" << u("已批准") << QStringList();
        QTest::newRow("rejected with a reason") << "BtnReject" << u("金额不对") << u("已驳回") << QStringList();
        // The refused rejection leaves the contract in approval, so this row expects the state it
        // started with.
        QTest::newRow("no rejection without a reason")
            << "BtnReject"
            << "" << u("审批中") << QStringList{u("提示|请填写驳回的理由！")};
    }
    void thePendingListDecides()
    {
        QFETCH(QString, button);
        QFETCH(QString, comment);
        QFETCH(QString, state);
        ApprovalFixture f;
        const qint64 contract = f.contractWaiting();
        Tfrmspdb window(*f.dm);
        QCOMPARE(window.list().count(), 1);
        child<QPlainTextEdit>(&window, "Memoyj")->setPlainText(comment);
        click(&window, button.toLatin1().constData());
        QTEST(shownTexts(), "shown");
        QCOMPARE(f.state(), state);
        // Once decided, the contract leaves the pending list; after the refused rejection it is
        // still there.
        QCOMPARE(window.list().count(), state == u(approval::InApproval) ? 1 : 0);
        const std::vector<approval::Action> actions = approval::actions(f.db(), contract);
        // The last action is the decision with its comment. When the rejection was refused, it is
        // still the submission, which has no comment.
        QCOMPARE(actions.back().comment, state == u(approval::InApproval) ? QString() : comment);
    }

    void theEditorSubmitsAndKeepsAContractInApproval()
    {
        ApprovalFixture f;
        // Serves twice: it leaves HT-1 in approval for the second half, and its flow, which takes
        // every contract, is the one HT-2 is submitted to.
        f.contractWaiting();
        Dataset &list = f.dm->UniQry1();
        list.open(QStringLiteral("select * from pactinfo order by id"));
        {
            Tfrmhtgl_add editor(*f.dm, list, Tfrmhtgl_add::Mode::Add);
            child<QLineEdit>(&editor, "Edthtbh")->setText(QStringLiteral("HT-2"));
            child<QLineEdit>(&editor, "Edthtmc")->setText(u("服务合同"));
            child<QLineEdit>(&editor, "Edthtjf")->setText(u("甲公司"));
            child<QLineEdit>(&editor, "Edthtyf")->setText(u("乙公司"));
            child<QComboBox>(&editor, "Cmbsflx")->setEditText(u("收款"));
            child<QComboBox>(&editor, "Cmbhtzt")->setEditText(u("新建"));
            click(&editor, "BtnSubmit");
        }
        const QStringList shown = shownTexts();
        // Other boxes may come up on the way, so this looks for the submission's box among them
        // and prints them all on failure.
        QVERIFY2(shown.contains(u("提示|合同已提交审批，审批状态：审批中")), qPrintable(shown.join(u'\n')));
        QCOMPARE(f.stored(QStringLiteral("select spzt from pactinfo where htbh=?"), {"HT-2"}).toString(),
                 u(approval::InApproval));

        // Modify works on the row the list stands on, so the list is narrowed to HT-1 before the
        // editor is built.
        list.open(QStringLiteral("select * from pactinfo where htbh=?"), {"HT-1"});
        Tfrmhtgl_add editor(*f.dm, list, Tfrmhtgl_add::Mode::Modify);
        child<QLineEdit>(&editor, "Edthtmc")->setText(u("改名"));
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{u("提示|合同正在审批中，不能修改，请先撤回！")});
        // The name in the table is still the old one: the refusal came before anything was
        // written.
        QCOMPARE(f.stored(QStringLiteral("select htmc from pactinfo where htbh=?"), {"HT-1"}).toString(),
                 u("设备合同"));
    }
};

QTEST_MAIN(TestApprovalWindows)
#include "tst_approvalwindows.moc"
