/*
 * Drives the contract editor's terms tab, the class name form and the system settings form through
 * their widgets, then checks the boxes, the messages shown and the rows in the database.
 * TermsFixture signs in, inserts one contract and two classes, and opens the list the editor works
 * on; a test that updates the contract by SQL opens that list again before it builds an editor.
 * Strings such as "Edttzq=2" describe the operator's input, and set() turns them into actions on
 * the right kind of widget. The _data functions hold the expected dates, texts and stored values,
 * worked out from the fixture's end date.
 */
#include "client/reference/Tfrmsystemset.h"
#include "client/reference/treenameform.h"
#include "client/register/Tfrmhtgl_add.h"
#include "common/db/treedefs.h"
#include "common/widgets/dateedit.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// HT-A ends on 2027-06-30 and has two renewals behind it (yxycs 2); the expected dates below are
// counted from that day unless a row types another. Class 1 has the days 45,15 and class 2, its
// child, has none, which emptyDaysShowWhatApplies needs. Changing any of these values shifts
// expectations in several tests.
struct TermsFixture : ClientFixture
{
    TermsFixture()
    {
        signInAdministrator(dm->db());
        share::login_ok = 1;
        t.owner().exec("insert into htfl (id, pid, htfl_name, txts) values (1, 0, '采购合同', '45,15')");
        t.owner().exec("insert into htfl (id, pid, htfl_name, txts) values (2, 1, '设备采购', '')");
        t.owner().exec("insert into pactinfo (htbh, htmc, htjf, htyf, sfklx, htzt, lrr, htlrrq, start_date, end_date, "
                       "yxycs) values ('HT-A', '租赁合同', '甲公司', '乙公司', '付款', '执行中', '李四', '2026-03-01', "
                       "'2026-07-01', '2027-06-30', 2)");
        // Opened after the inserts, so that HT-A is in the list when an editor is built on it.
        // Tests that update pactinfo afterwards run this query again for the same reason.
        list().open("select * from pactinfo order by id");
    }
    Dataset &list() { return dm->UniQry1(); }
    std::unique_ptr<Tfrmhtgl_add> open(Tfrmhtgl_add::Mode mode)
    {
        auto editor = std::make_unique<Tfrmhtgl_add>(*dm, list(), mode);
        child<QTabWidget>(editor.get(), "PageControl1")->setCurrentWidget(child<QWidget>(editor.get(), "TabQx"));
        return editor;
    }
    QVariant stored(const char *field)
    {
        // Reads the table and not the list or the editor, so a value that reached just the screen
        // does not pass. A column name cannot be a bound parameter, so it goes into the SQL text;
        // pass literal column names.
        return t.db().scalar(QStringLiteral("select %1 from pactinfo where htbh='HT-A'").arg(QLatin1String(field)));
    }
};

QString text(QWidget *editor, const char *name)
{
    return child<QLineEdit>(editor, name)->text();
}

// Empties a box and types into it key by key, as the operator does.
void retype(QWidget *editor, const char *name, const QString &typed)
{
    // Key events go through the line edit's own input handling and count as user edits, which
    // setText() does not. The old text is selected first so that one Backspace removes it all;
    // with an empty `typed` the box simply ends up blank.
    auto *edit = child<QLineEdit>(editor, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeKeys(edit, typed);
}

void chooseUnit(QWidget *editor, const char *name, const QString &unit)
{
    // findText() gives -1 for a text that is not in the list, and index -1 deselects. That makes
    // "" work as "no unit", but a misspelt unit in a data row also leaves the box without one
    // instead of failing here.
    auto *combo = child<QComboBox>(editor, name);
    combo->setCurrentIndex(combo->findText(unit));
}

// "name=value" into the terms tab: a box's text, a unit ("" for none), the check box ("1"/"0").
void set(QWidget *editor, const QString &change)
{
    // Splits at the first "=": "Edttxts=30,7" gives the name Edttxts and the value "30,7", and
    // "DTEndDate=" gives an empty value, which clears the box.
    const QString name = change.section(u'=', 0, 0), value = change.section(u'=', 1);
    const QByteArray control = name.toLatin1();
    // The kind of widget decides how the value is entered, so data rows need not say it.
    // findChild() returns null for another type, which lets the check box and the combo box be
    // tried first; what is left is treated as a line edit, the end date included.
    if (auto *box = editor->findChild<QCheckBox *>(name))
        box->setChecked(value == u'1');
    else if (editor->findChild<QComboBox *>(name))
        chooseUnit(editor, control, value);
    else
        retype(editor, control, value);
}

}  // namespace

class TestTermsEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What the operator types on the tab is saved through the binding, so the history has it, and
    // shows again when the contract is opened next.
    void typedTermsAreSavedAndShownAgain()
    {
        TermsFixture f;
        {
            const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
            QCOMPARE(text(editor.get(), "Edtyxycs"), QStringLiteral("2"));
            // The number of renewals made is shown but cannot be typed, so it must come through
            // the save unchanged; the checks for yxycs below rely on that.
            QVERIFY(child<QLineEdit>(editor.get(), "Edtyxycs")->isReadOnly());
            // The last entry mixes a blank, a full-width comma and a repeated 7. It is stored as
            // "30,7": separators unified, duplicates dropped, larger numbers first.
            for (const char *change :
                 {"Chkzdxy=1", "Edtxyzq=1", "Cmbxyzqdw=年", "Edtkxycs=3", "Edttzq=2", "Cmbtzqdw=月", "Edttxts=7 30，7"})
                set(editor.get(), QString::fromUtf8(change));
            click(editor.get(), "BtnSave");
            QCOMPARE(shownTexts(), QStringList{"提示|合同〖租赁合同〗信息修改成功！"});
        }
        QCOMPARE(f.stored("zdxy").toInt(), 1);
        QCOMPARE(f.stored("xyzq").toInt(), 1);
        QCOMPARE(f.stored("xyzqdw").toString(), QStringLiteral("年"));
        QCOMPARE(f.stored("kxycs").toInt(), 3);
        QCOMPARE(f.stored("yxycs").toInt(), 2);
        QCOMPARE(f.stored("tzq").toInt(), 2);
        QCOMPARE(f.stored("tzqdw").toString(), QStringLiteral("月"));
        QCOMPARE(f.stored("txts").toString(), QStringLiteral("30,7"));  // in its stored form
        // In the history table zd holds the column name, xz the value after the change and zdmc
        // the field's label for the reader. A save that bypassed the binding would leave these
        // rows out.
        QCOMPARE(f.t.db().scalar("select xz from htls where htbh='HT-A' and zd='xyzqdw'").toString(),
                 QStringLiteral("年"));
        QCOMPARE(f.t.db().scalar("select zdmc from htls where htbh='HT-A' and zd='tzq'").toString(),
                 QStringLiteral("通知期"));
        // A field whose value did not change gets no history row: yxycs was 2 before and is 2
        // after.
        QCOMPARE(f.t.db().count("select count(*) from htls where htbh='HT-A' and zd='yxycs'"), 0);

        // The list is read again so that the second editor shows what the database holds and not
        // what the first one left behind.
        f.list().open("select * from pactinfo order by id");
        const auto again = f.open(Tfrmhtgl_add::Mode::View);
        QVERIFY(child<QCheckBox>(again.get(), "Chkzdxy")->isChecked());
        QCOMPARE(child<QComboBox>(again.get(), "Cmbxyzqdw")->currentText(), QStringLiteral("年"));
        QCOMPARE(text(again.get(), "Edttxts"), QStringLiteral("30,7"));
        // Three renewals are allowed and two are made, so one is left and a next term exists:
        // 2027-06-30 plus one year.
        QCOMPARE(text(again.get(), "Edtxqjsrq"), QStringLiteral("2028-06-30"));
    }

    // A new contract without terms stores no period, no limit and its class's days (no NULLs,
    // which the renewal's conditions would not match).
    void newContractWithoutTermsStoresZeros()
    {
        TermsFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        for (const auto &[box, typed] : {std::pair("Edthtbh", "HT-N"), std::pair("Edthtmc", "新合同"),
                                         std::pair("Edthtjf", "甲"), std::pair("Edthtyf", "乙")})
            child<QLineEdit>(editor.get(), box)->setText(QString::fromUtf8(typed));
        child<QComboBox>(editor.get(), "Cmbsflx")->setEditText(QStringLiteral("收款"));
        child<QComboBox>(editor.get(), "Cmbhtzt")->setEditText(QStringLiteral("执行中"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖新合同〗信息录入成功！"});
        // A comparison with NULL is never true in SQL, so a single NULL among these columns would
        // drop the row and the count would be 0 instead of 1.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htmc='新合同' and zdxy=0 and xyzq=0 and "
                                "xyzqdw='' and kxycs=0 and yxycs=0 and tzq=0 and tzqdw='' and txts=''"),
                 1);
    }

    // A copy takes the terms along but has not renewed yet.
    void copyStartsWithoutRenewals()
    {
        TermsFixture f;
        // yxycs is not touched and stays 2 in the source contract, so the 0 expected in the copy's
        // box can come just from the copying.
        f.t.db().exec("update pactinfo set zdxy=1, xyzq=6, xyzqdw='月', kxycs=4, txts='30'");
        f.list().open("select * from pactinfo order by id");
        const auto editor = f.open(Tfrmhtgl_add::Mode::CopyAdd);
        QCOMPARE(text(editor.get(), "Edtyxycs"), QStringLiteral("0"));
        // The copy needs a number of its own here, because the final count looks it up by HT-COPY;
        // the source row has the same terms and differs in yxycs.
        child<QLineEdit>(editor.get(), "Edthtbh")->setText(QStringLiteral("HT-COPY"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖租赁合同〗信息录入成功！"});
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htbh='HT-COPY' and zdxy=1 and xyzq=6 and "
                                "xyzqdw='月' and kxycs=4 and yxycs=0 and txts='30'"),
                 1);
    }

    void wrongTermsAreRefused_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        // Adds the "提示|" title that the messages share. `focus` names the box the operator has to
        // correct, which the save is expected to focus.
        const auto row = [](const char *name, QStringList changes, const char *shown, const char *focus) {
            QTest::newRow(name) << changes << QStringLiteral("提示|") + QString::fromUtf8(shown)
                                << QString::fromUtf8(focus);
        };
        // One text serves three mistakes: a part that is no number, a number above 3660 and a
        // negative one. A single bad part refuses the whole entry, as in "90,六十".
        const char *days = "提醒天数只能填写0到3660之间的整数，用逗号分开，例如“90,60,30,7”！";
        row("days not numbers", {"Edttxts=90,六十"}, days, "Edttxts");
        row("days too many", {"Edttxts=4000"}, days, "Edttxts");
        row("days negative", {"Edttxts=30,-7"}, days, "Edttxts");
        row("renewal without period", {"Chkzdxy=1"}, "自动续约的合同请填写续约周期！", "Edtxyzq");
        // A typed 0 counts as no period at all, so it gets the same message as the blank box in
        // the row above.
        row("renewal period zero", {"Chkzdxy=1", "Edtxyzq=0"}, "自动续约的合同请填写续约周期！", "Edtxyzq");
        // A valid unit is chosen along with the negative number, so the sign is the one thing
        // wrong and the message about a missing unit cannot take its place.
        row("period negative", {"Edtxyzq=-1", "Cmbxyzqdw=月"}, "续约周期只能填写0或正整数！", "Edtxyzq");
        row("renewals negative", {"Edtkxycs=-2"}, "可续约次数只能填写0或正整数！", "Edtkxycs");
        row("renewals not whole", {"Edtkxycs=1.5"}, "可续约次数只能填写0或正整数！", "Edtkxycs");
        row("notice negative", {"Edttzq=-30", "Cmbtzqdw=天"}, "通知期只能填写0或正整数！", "Edttzq");
        // The unit is emptied explicitly, so the row does not depend on what the combo box shows
        // at the start. A unit is demanded once there is a period: a contract with neither is
        // accepted, as newContractWithoutTermsStoresZeros shows.
        row("period without unit", {"Edtxyzq=6", "Cmbxyzqdw="}, "请选择续约周期的单位（月或年）！", "Cmbxyzqdw");
        row("notice without unit", {"Edttzq=30", "Cmbtzqdw="}, "请选择通知期的单位（天或月）！", "Cmbtzqdw");
    }
    void wrongTermsAreRefused()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        TermsFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        // The test leaves the terms tab before saving; otherwise finding TabQx current afterwards
        // would prove nothing about the refusal.
        auto *pages = child<QTabWidget>(editor.get(), "PageControl1");
        for (const QString &change : changes)
            set(editor.get(), change);
        pages->setCurrentIndex(0);  // the refusal brings the terms tab back
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabQx"));
        // The editor is never shown here, so QApplication has no focus widget to ask.
        // QWidget::focusWidget() still gives the child that setFocus() was last called on.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), focus.toLatin1()));
        // Nothing may be saved on a refusal, not even the valid part of the input. The fixture's
        // insert leaves these columns out, so the row matches as long as they keep their initial
        // values.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where zdxy=0 and xyzq=0 and kxycs=0 and tzq=0 and "
                                "txts=''"),
                 1);
    }

    // The computed lines follow what is typed, the end date too; a renewal that is used up has no
    // next term.
    void computedDatesFollowTheTyping_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("nextEnd");
        QTest::addColumn<QString>("beforeEnd");
        QTest::addColumn<QString>("beforeNotice");
        const auto row = [](const char *name, QStringList changes, const char *notice, const char *nextEnd,
                            const char *beforeEnd, const char *beforeNotice) {
            QTest::newRow(name) << changes << notice << nextEnd << QString::fromUtf8(beforeEnd)
                                << QString::fromUtf8(beforeNotice);
        };
        // Base input for several rows. Changes are applied in order, so one appended later wins:
        // adding "Chkzdxy=0" switches off the renewal that the first entry switched on.
        const QStringList yearly{"Chkzdxy=1", "Edtxyzq=1", "Cmbxyzqdw=年", "Edttzq=2", "Cmbtzqdw=月", "Edttxts=30,7"};
        // Two months before 2027-06-30 is 2027-04-30. The 30 and 7 days are then counted back
        // twice: from the end date to 05-31 and 06-23, and from the notice date to 03-31 and
        // 04-23.
        row("month ends stay month ends", yearly, "2027-04-30", "2028-06-30", "2027-05-31、2027-06-23",
            "2027-03-31、2027-04-23");
        // Two months before 2027-01-31 falls in November, which has no 31st, so the notice date is
        // 2026-11-30. The next term still ends on 2028-01-31.
        row("end date changed", yearly + QStringList{"DTEndDate=20270131"}, "2026-11-30", "2028-01-31",
            "2027-01-01、2027-01-24", "2026-10-31、2026-11-23");
        // Without automatic renewal there is no next end date, but the notice date is still
        // computed: ten days before 2027-06-30 is 06-20, and the reminder five days ahead of it is
        // 06-15.
        row("notice in days", {"Edttzq=10", "Cmbtzqdw=天", "Edttxts=5"}, "2027-06-20", "", "2027-06-25", "2027-06-15");
        // The limit of 2 equals the two renewals already made, so the next end date is blank while
        // the notice and reminder dates stay.
        row("renewals used up", yearly + QStringList{"Edtkxycs=2"}, "2027-04-30", "", "2027-05-31、2027-06-23",
            "2027-03-31、2027-04-23");
        row("renewal switched off", yearly + QStringList{"Chkzdxy=0"}, "2027-04-30", "", "2027-05-31、2027-06-23",
            "2027-03-31、2027-04-23");
        // Every computed line counts from the end date, so all four go blank without it.
        row("no end date", yearly + QStringList{"DTEndDate="}, "", "", "", "");
        // One month before 06-30 is 05-31 and not 05-30, because the last day of a month maps to
        // the last day. The default 90,60,30,7 applies as no days are typed.
        row("no days, the installation's", {"Edttzq=1", "Cmbtzqdw=月"}, "2027-05-31", "",
            "2027-04-01、2027-05-01、2027-05-31、2027-06-23", "2027-03-02、2027-04-01、2027-05-01、2027-05-24");
    }
    void computedDatesFollowTheTyping()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, notice);
        QFETCH(QString, nextEnd);
        QFETCH(QString, beforeEnd);
        QFETCH(QString, beforeNotice);
        TermsFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        QCOMPARE(text(editor.get(), "Edttzjzrq"), QString());  // no notice period yet
        for (const QString &change : changes)
            set(editor.get(), change);
        QCOMPARE(text(editor.get(), "Edttzjzrq"), notice);
        QCOMPARE(text(editor.get(), "Edtxqjsrq"), nextEnd);
        QCOMPARE(text(editor.get(), "Edtdqtxrq"), beforeEnd);
        QCOMPARE(text(editor.get(), "Edttztxrq"), beforeNotice);
    }

    // Without days of its own a contract takes its class's, or the nearest class's above it, or
    // the installation's; the box says which.
    void emptyDaysShowWhatApplies_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("beforeEnd");
        // 45 and 15 days before 2027-06-30 are 05-16 and 06-15.
        QTest::newRow("own class") << "采购合同"
                                   << "按合同分类或系统默认：45,15"
                                   << "2027-05-16、2027-06-15";
        // 设备采购 has an empty txts, so the search goes up through its pid to 采购合同 and finds the same
        // 45,15.
        QTest::newRow("class above") << "设备采购"
                                     << "按合同分类或系统默认：45,15"
                                     << "2027-05-16、2027-06-15";
        QTest::newRow("no class") << ""
                                  << "按合同分类或系统默认：90,60,30,7"
                                  << "2027-04-01、2027-05-01、2027-05-31、2027-06-23";
    }
    void emptyDaysShowWhatApplies()
    {
        QFETCH(QString, className);
        QFETCH(QString, placeholder);
        QFETCH(QString, beforeEnd);
        TermsFixture f;
        f.t.db().exec("update pactinfo set htfl=?", {className});
        f.list().open("select * from pactinfo order by id");
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        QCOMPARE(child<QLineEdit>(editor.get(), "Edttxts")->placeholderText(), placeholder);
        QCOMPARE(text(editor.get(), "Edtdqtxrq"), beforeEnd);
        set(editor.get(), QStringLiteral("Edttxts=1"));  // its own days win
        QCOMPARE(text(editor.get(), "Edtdqtxrq"), QStringLiteral("2027-06-29"));
    }

    // Enter walks the tab's editable fields in reading order, then goes on below the tabs.
    void enterWalksTheTab()
    {
        TermsFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        // The test asks QApplication for the focus widget, and there is one just while a window of
        // the application is active. Hence the wait before the first key.
        editor->show();
        QApplication::setActiveWindow(editor.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        child<QWidget>(editor.get(), "Chkzdxy")->setFocus();
        QStringList visited;
        // The key goes to whatever has the focus, since each Enter moves it on. Six steps cover
        // the tab after the check box, passing over the read-only boxes, and the seventh leaves
        // it.
        for (int step = 0; step < 7; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited.join(u' '), QStringLiteral("Edtxyzq Cmbxyzqdw Edtkxycs Edttzq Cmbtzqdw Edttxts Edthtjf"));
    }

    void classDaysAreSaved_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new class") << true << "60, 30"
                                   << ""
                                   << "60,30";
        // The enumeration comma separates too, and the result is sorted from large to small:
        // "7、90" becomes "90,7".
        QTest::newRow("renamed class") << false << "7、90"
                                       << ""
                                       << "90,7";
        QTest::newRow("emptied") << false << ""
                                 << ""
                                 << "";
        QTest::newRow("not days") << false << "90,abc"
                                  << "提示|提醒天数只能填写0到3660之间的整数，用逗号分开，例如“90,60,30,7”！"
                                  << "45,15";
    }
    void classDaysAreSaved()
    {
        QFETCH(bool, adding);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TermsFixture f;
        const TreeDef &def = treeDef(Tree::ContractClasses);
        // The mode holds whether a node is added, the parent's name and the present name. Adding
        // puts a class under 采购合同; otherwise 采购合同 itself, below the root, is renamed.
        TreeNameForm form(def, *f.dm,
                          adding ? TreeNameMode{true, QStringLiteral("采购合同"), {}}
                                 : TreeNameMode{false, QString::fromUtf8(def.root), QStringLiteral("采购合同")});
        auto *days = child<QLineEdit>(&form, "Edttxts");
        QCOMPARE(days->text(), adding ? QString() : QStringLiteral("45,15"));
        child<QLineEdit>(&form, def.nameEditName)->setText(QStringLiteral("租赁合同"));
        days->setText(typed);
        click(&form, "BtnSave");
        QCOMPARE(shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        // A refusal because of the days must hold back the new name as well, so the class is then
        // looked up under its old name; finding it there with 45,15 proves that neither was
        // written.
        const QString name = shown.isEmpty() ? QStringLiteral("租赁合同") : QStringLiteral("采购合同");
        QCOMPARE(f.t.db().scalar("select txts from htfl where htfl_name=?", {name}).toString(), stored);
        QCOMPARE(form.result() == QDialog::Accepted, shown.isEmpty());
    }

    // The other trees have no reminder days.
    void projectsHaveNoDays()
    {
        TermsFixture f;
        TreeNameForm form(treeDef(Tree::Projects), *f.dm, TreeNameMode{true, QStringLiteral("所有项目"), {}});
        // The form is not shown, so isVisible() would be false for any box. isVisibleTo() tells
        // whether the box would appear together with the form.
        QVERIFY(!child<QLineEdit>(&form, "Edttxts")->isVisibleTo(&form));
    }

    void installationSettingsAreSaved_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedDays");
        QTest::addColumn<QString>("storedStatus");
        QTest::newRow("both") << "30 7 60"
                              << "已到期"
                              << "提示|系统参数保存成功！"
                              << "60,30,7"
                              << "已到期";
        QTest::newRow("no status, no days") << ""
                                            << ""
                                            << "提示|系统参数保存成功！"
                                            << ""
                                            << "";
        // A semicolon is not a separator, so "30;7" is refused. The status typed beside it is
        // valid but is not stored either: the settings are saved together or not at all.
        QTest::newRow("not days") << "30;7"
                                  << "已到期"
                                  << "提醒|默认提醒天数只能填写0到3660之间的整数，用逗号分开，例如“90,60,30,7”！"
                                  << "90,60,30,7"
                                  << "";
    }
    void installationSettingsAreSaved()
    {
        QFETCH(QString, days);
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QFETCH(QString, storedDays);
        QFETCH(QString, storedStatus);
        TermsFixture f;
        Tfrmsystemset d(*f.dm);
        auto *daysBox = child<QLineEdit>(&d, "Edtmrtxts");
        QCOMPARE(daysBox->text(), QStringLiteral("90,60,30,7"));
        QVERIFY(child<QComboBox>(&d, "Cmbdqzt")->findText(QStringLiteral("已完成")) >= 0);  // the status list
        daysBox->setText(days);
        child<QComboBox>(&d, "Cmbdqzt")->setEditText(status);
        click(&d, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.t.db().scalar("select mrtxts from baseset").toString(), storedDays);
        QCOMPARE(f.t.db().scalar("select dqzt from baseset").toString(), storedStatus);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestTermsEditor)
#include "tst_termseditor.moc"
