/*
 * Drives the report designer window with simulated keys, mouse and combo boxes, and checks that
 * its markup, column strip, text list, preview and files agree. A test builds a Designer, which
 * writes a report folder into a temporary directory, opens contract HT-1 from a test database and
 * shows the window; the test then acts and reads the result back through that struct's accessors.
 * Layouts with shared parts come from sharedFolder, withOwnList and longLayout, the others from a
 * single text. Focus decides who gets a key, so the tests set it before typing. Many tests end by
 * undoing, because edits in the layout and its shared parts are expected to form one history.
 */
#include "client/output/columnstrip.h"
#include "client/output/layoutedit.h"
#include "client/output/reportdesigner.h"
#include "client/register/contractprints.h"
#include "tests/support/testdb.h"
#include "tests/support/widgets.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPair>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Two lists, the contract's and its payments', and a text of their own.
const char *const Layout = R"(<report dataset="RMDBDataSet1">
<band kind="title"><h1>合同清单</h1><p>合同编号：{{htbh}}</p></band>
<band kind="header"><tr><td width="30%"><b>合同编号</b></td><td width="30%"><b>合同名称</b></td><td width="40%"><b>合同金额</b></td></tr></band>
<band kind="rows"><tr><td width="30%">{{htbh}}</td><td width="30%">{{htmc}}</td><td width="40%" align="right">{{htje|money}}</td></tr></band>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="50%">收付编号</td><td width="50%">实际金额</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="50%">{{sfbh}}</td><td width="50%">{{sjje|money}}</td></tr></band>
<band kind="text"><p>甲方（盖章）：</p></band>
</report>
)";

// Must match the header band of the contract list in Layout, in order: tests compare against it
// both for the starting state and after an undo.
const QStringList Titles{"合同编号", "合同名称", "合同金额"};

// Bands that layouts share: a letterhead, and a list of payments with a title.
const char *const Letterhead = R"(<!-- 信头：报表开头 -->
<band kind="title"><p>合同管理部</p><p>{{value:company}}</p></band>
)";
// Tests compare the markup editor with this text character for character, the leading comment and
// final newline included, so a change here also changes what they expect of the titles, widths and
// fixed texts.
const char *const Payments = R"(<!-- 收付款记录：列表和它的标题 -->
<band kind="text"><p>收付款明细</p></band>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="50%">收付编号</td><td width="50%">实际金额</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="50%">{{sfbh}}</td><td width="50%">{{sjje|money}}</td></tr></band>
)";
// The name in a part's label comes from the comment at the head of its file, up to the colon:
// "信头：报表开头" gives 信头. The path in brackets is the one written in the include.
const QString LetterheadPart = QStringLiteral("共用：信头（common/letterhead.html）");
const QString PaymentsPart = QStringLiteral("共用：收付款记录（common/payments.html）");
// Percent widths of the contract list in Layout. They add up to 100, and the expected widths of
// every move, resize and delete below are worked out from these three.
const QList<double> Widths{30, 30, 40};

// Files of a report folder by their names in it.
using Files = QList<QPair<QString, QString>>;

// The designer over a copy of the layout, shown and active, previewing a contract with a payment.
struct Designer
{
    // The order of these members matters. data is initialised from t.db(), so t must come first,
    // and members are destroyed in reverse, so the window goes before the report data it was given
    // and the folder it was opened from.
    TestDatabase t;
    QTemporaryDir dir;
    contractprints::PrintData data{t.db()};
    std::unique_ptr<ReportDesigner> window;

    // Delegates to the constructor below with a folder of one file, so the parts list holds
    // nothing but the layout itself.
    explicit Designer(const QString &layout = QString::fromUtf8(Layout))
        : Designer({{QStringLiteral("list.html"), layout}}, QStringLiteral("list.html"))
    {}
    // The layout `open` of a report folder of its own.
    Designer(const Files &files, const QString &open)
    {
        // Both calls come before the window exists, so the message helper is already set up for
        // whatever the window does while opening.
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
        // The payment shares the contract number HT-1, which ties it to the contract opened below.
        // Without it the preview would have no payment to print.
        t.db().exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-1", QStringLiteral("办公楼装修合同")});
        t.db().exec("insert into sfkjl (htbh, sfbh) values (?, ?)", {"HT-1", "SF-20260301-0001"});
        // The files have to be on disk before the window is made, since it is given no more than a
        // path. write needs just dir, so it can be called this early.
        for (const auto &[name, text] : files)
            write(name, text);
        data.open(contractprints::all().front(), "HT-1");  // the contract and all its records
        window = std::make_unique<ReportDesigner>(dir.filePath(open), data.report());
        window->show();
        // Keys and focus checks depend on an active window. qFatal ends the run here, whereas a
        // QVERIFY would leave this constructor alone and let the test go on with a window that
        // takes no keys.
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the designer does not become active");
        QCoreApplication::processEvents();  // the preview takes the width it is shown at
    }

    // Creates the subfolder of a name such as common/payments.html first, as QFile does not. An
    // existing file is truncated, which lets a test replace a file while the designer has it open.
    void write(const QString &name, const QString &text) const
    {
        QDir(dir.path()).mkpath(QFileInfo(name).path());
        QFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(name));
    }
    // Gives an empty string for a file that cannot be opened, so a comparison with the expected
    // text fails in the test instead of stopping the run.
    QString read(const QString &name) const
    {
        QFile in(dir.filePath(name));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // These accessors look the widget up by its object name on each call, so the tests depend on
    // the names set in the designer. Renaming a widget there breaks them here.
    ColumnStrip *strip() const { return child<ColumnStrip>(window.get(), "ListColumns"); }
    QPlainTextEdit *markup() const { return child<QPlainTextEdit>(window.get(), "EdtSource"); }
    QString source() const { return markup()->toPlainText(); }
    // A copy of the page as drawn. Tests compare two such images to tell whether a change reached
    // the preview, without knowing what the page looks like.
    QImage preview() const { return child<QLabel>(window.get(), "PreviewPage")->pixmap().toImage(); }
    QComboBox *parts() const { return child<QComboBox>(window.get(), "CmbPart"); }
    QComboBox *lists() const { return child<QComboBox>(window.get(), "CmbList"); }
    QTreeWidget *texts() const { return child<QTreeWidget>(window.get(), "TreeTexts"); }
    QStringList items(const QComboBox *combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // Each fixed text with where it stands, as the list shows them.
    QStringList listedTexts() const
    {
        QStringList listed;
        for (int i = 0; i < texts()->topLevelItemCount(); ++i)
            listed << texts()->topLevelItem(i)->text(0) + u'|' + texts()->topLevelItem(i)->text(1);
        return listed;
    }
    // The fixed text `from` retyped as `to` in place.
    void retype(const QString &from, const QString &to) const
    {
        const QList<QTreeWidgetItem *> found = texts()->findItems(from, Qt::MatchExactly);
        // The text must occur exactly once, or it would be unclear which item is retyped. In
        // Layout, 合同编号 as a column title and 合同编号： in the title band differ by the colon, so an
        // exact match keeps them apart.
        if (found.size() != 1)
            qFatal("no one fixed text %s", qPrintable(from));
        // The list sits on a tab, and a widget on a hidden tab cannot take the focus, so the tab
        // is raised before setFocus.
        child<QTabWidget>(window.get(), "TabsEdit")->setCurrentWidget(child<QWidget>(window.get(), "TabTexts"));
        texts()->setFocus();
        texts()->setCurrentItem(found.first());
        pressKey(Qt::Key_F2);
        // The editor that F2 opens belongs to the view and has no name to look up. It takes the
        // focus when it opens, which is how it is found.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            qFatal("no editor in place");
        editor->selectAll();
        typeKeys(editor, to);
        pressKey(Qt::Key_Return);
        // Qt's item delegate queues the commit after Enter so that the editor sees the key first.
        // Until the events are processed, the list and the markup still hold the old text.
        QCoreApplication::processEvents();
    }
    // Typed at the end of the markup of the part being edited.
    void typeAtEnd(const QString &text) const
    {
        markup()->setFocus();
        markup()->moveCursor(QTextCursor::End);
        typeKeys(markup(), text);
        window->refreshNow();
    }

    // Titles and widths are read from the strip, while fields are read from the markup. Comparing
    // both after a change shows that the strip and the source have not drifted apart.
    QStringList titles() const
    {
        QStringList titles;
        for (int i = 0; i < strip()->count(); ++i)
            titles << strip()->title(i);
        return titles;
    }
    QList<double> widths() const
    {
        QList<double> widths;
        for (int i = 0; i < strip()->count(); ++i)
            widths << strip()->percent(i);
        return widths;
    }
    // The fields of the contract list's rows, in their order in the markup.
    QStringList fields() const
    {
        QStringList fields;
        const QString text = source();
        // The exact opening tag picks the contract list: the payments' rows band carries a dataset
        // attribute after its kind and does not match. The search for the closing tag starts from
        // there, so it finds the end of this band.
        const qsizetype start = text.indexOf(QLatin1String("<band kind=\"rows\">"));
        const QString rows = text.mid(start, text.indexOf(QLatin1String("</band>"), start) - start);
        // Captures the name up to the first character that is not a word character, so
        // {{htje|money}} gives htje and the format after the bar is dropped.
        static const QRegularExpression field(QStringLiteral("\\{\\{(\\w+)"));
        for (auto it = field.globalMatch(rows); it.hasNext();)
            fields << it.next().captured(1);
        return fields;
    }
    // The point `fraction` of the way across the strip, halfway down.
    QPoint at(double fraction) const
    {
        // Scales by the width less one, so that 1.0 is the last pixel inside the strip and not one
        // beyond it. In a strip 601 pixels wide, 0.3 gives 180, which is the edge after a first
        // column of 30 percent.
        return {int(std::lround(fraction * (strip()->width() - 1))), strip()->height() / 2};
    }
};

// A report folder: list.html is nothing but the two shared files, other.html shares the letterhead.
Files sharedFolder()
{
    // Which file includes what decides several expectations: the letterhead is in two layouts, the
    // payments in one. Another layout added here would change the texts about other reports and
    // the question asked on saving.
    return {{"list.html",
             "<report dataset=\"RMDBDataSet1\">\n<include file=\"common/letterhead.html\"/>\n"
             "<include file=\"common/payments.html\"/>\n</report>\n"},
            {"common/letterhead.html", QString::fromUtf8(Letterhead)},
            {"common/payments.html", QString::fromUtf8(Payments)},
            {"other.html",
             "<report dataset=\"RMDBDataSet1\">\n<include file=\"common/letterhead.html\"/>\n"
             "<band kind=\"text\"><p>其他</p></band>\n</report>\n"}};
}

// withlist.html has a list of its own besides the shared payments.
Files withOwnList()
{
    // Adds a second layout that includes the payments, so in this folder both shared parts are
    // used by two layouts each. The list of its own has one column of 100 percent, which makes its
    // titles easy to tell from those of the payments.
    return sharedFolder() << QPair<QString, QString>{
               "withlist.html",
               "<report dataset=\"RMDBDataSet1\">\n"
               "<band kind=\"header\"><tr><td width=\"100%\">合同编号</td></tr></band>\n"
               "<band kind=\"rows\"><tr><td width=\"100%\">{{htbh}}</td></tr></band>\n"
               "<include file=\"common/payments.html\"/>\n</report>\n"};
}

// long.html: `lines` paragraphs of its own, then the shared payments, and a shared page footer.
Files longLayout(int lines)
{
    // The number of paragraphs sets how far down the page the payments land, and with enough of
    // them they move to the next page. The paragraphs are joined into one text band.
    QString own;
    for (int i = 1; i <= lines; ++i)
        own += QStringLiteral("<p>第 %1 段</p>").arg(i);
    const QString layout = QStringLiteral("<report dataset=\"RMDBDataSet1\">\n<band kind=\"text\">%1</band>\n"
                                          "<include file=\"common/payments.html\"/>\n"
                                          "<include file=\"common/footer.html\"/>\n</report>\n")
                               .arg(own);
    return sharedFolder() << QPair<QString, QString>{"long.html", layout}
                          << QPair<QString, QString>{
                                 "common/footer.html",
                                 "<!-- 页脚 -->\n<band kind=\"pagefooter\"><p>第 {{page}} 页</p></band>\n"};
}

// The item of a combo box chosen with the arrow keys.
void pick(QComboBox *combo, const QString &text)
{
    const int target = combo->findText(text);
    if (target < 0)
        qFatal("no item %s", qPrintable(text));
    combo->setFocus();
    // Bounded by the number of items, so a combo box that does not follow the keys ends the loop,
    // and the caller's next check fails instead of the test hanging.
    for (int i = 0; i < combo->count() && combo->currentIndex() != target; ++i)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Press, release and the second press of a double-click, as the mouse sends them.
void doubleClickAt(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// The first move goes 8 pixels towards the target, so that the gesture counts as a drag before it
// gets there. From x 90 to 300 the moves are at 98 and 300; the release is at the target, whose
// position decides the result.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + QPoint(from.x() < to.x() ? 8 : -8, 0));  // past the drag distance
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}  // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot of the same name ending
// in _data. The tests share no state: each row makes a Designer with its own database and folder.
class TestReportDesigner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each data row, not once per test function.
    void init() { Msg::takeShown(); }

    // Each key's change is one step back with Ctrl+Z and forward again with Ctrl+Y, and the
    // preview shows it at once.
    void keysChooseMoveAndResizeColumns_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<int>("current");
        // Order of the fields in the rows band before a change. A move must carry the field along
        // with its title; a choice or a resize must leave this order alone.
        const QStringList fields{"htbh", "htmc", "htje"};
        // From the first column, Right twice and Left once go 0, 1, 2, 1. The strip moves its
        // choice without touching the markup, so titles, fields and widths stay.
        QTest::newRow("choose") << QKeySequence(Qt::Key_Right, Qt::Key_Right, Qt::Key_Left) << Titles << fields
                                << Widths << 1;
        // The first column moves to the second place and remains the chosen one, hence 1. The
        // widths look unchanged because the two columns swapped are both 30.
        QTest::newRow("move right") << QKeySequence(Qt::CTRL | Qt::Key_Right)
                                    << QStringList{"合同名称", "合同编号", "合同金额"}
                                    << QStringList{"htmc", "htbh", "htje"} << QList<double>{30, 30, 40} << 1;
        // End chooses the last column, and one step left puts it between the others. Its width of
        // 40 travels with it, which the row above cannot show.
        QTest::newRow("move left") << QKeySequence(QKeyCombination(Qt::Key_End), Qt::CTRL | Qt::Key_Left)
                                   << QStringList{"合同编号", "合同金额", "合同名称"}
                                   << QStringList{"htbh", "htje", "htmc"} << QList<double>{30, 40, 30} << 1;
        QTest::newRow("no move past the start")
            << QKeySequence(Qt::CTRL | Qt::Key_Left) << Titles << fields << Widths << 0;
        // A step is one percent, taken from the right neighbour: 30 and 30 become 31 and 29, and
        // the sum stays 100.
        QTest::newRow("wider") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right) << Titles << fields
                               << QList<double>{31, 29, 40} << 0;
        QTest::newRow("narrower") << QKeySequence(QKeyCombination(Qt::Key_Right), Qt::CTRL | Qt::SHIFT | Qt::Key_Left)
                                  << Titles << fields << QList<double>{30, 29, 41} << 1;
        QTest::newRow("plus") << QKeySequence(Qt::Key_Plus) << Titles << fields << QList<double>{31, 29, 40} << 0;
        QTest::newRow("minus") << QKeySequence(Qt::Key_Minus) << Titles << fields << QList<double>{29, 31, 40} << 0;
        // The last column has no right neighbour, so the percent comes from the left: 30, 30, 40
        // becomes 30, 29, 41.
        QTest::newRow("the last against its left neighbour")
            << QKeySequence(Qt::Key_End, Qt::Key_Plus) << Titles << fields << QList<double>{30, 29, 41} << 2;
    }
    void keysChooseMoveAndResizeColumns()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, fields);
        QFETCH(QList<double>, widths);
        QFETCH(int, current);
        Designer d;
        const QString before = d.source();
        const QImage shownBefore = d.preview();
        d.strip()->setFocus();
        QTest::keySequence(d.strip(), keys);
        QCOMPARE(d.titles(), titles);
        QCOMPARE(d.fields(), fields);
        QCOMPARE(d.widths(), widths);
        QCOMPARE(d.strip()->current(), current);
        // The strip keeps the focus after the change, so a clerk can go on pressing keys without
        // choosing the strip again.
        QVERIFY(d.strip()->hasFocus());
        const QString after = d.source();
        const QImage shown = d.preview();
        // Forces a layout and expects the same image, which shows that the key had already brought
        // the preview up to date by itself.
        d.window->refreshNow();
        QCOMPARE(d.preview(), shown);  // nothing was left to lay out
        // Rows that only choose, or that try to move past the start, leave the markup as it was.
        // There is no step to undo, and the preview has no reason to differ.
        if (after == before)
            return;
        QVERIFY(shown != shownBefore);
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.source(), before);
        QCOMPARE(d.titles(), Titles);
        QCOMPARE(d.widths(), Widths);
        pressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(d.source(), after);
        QVERIFY(shownTexts().isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<double>>("widths");
        // The remaining widths of 30 and 40 are scaled up to fill the page again: 30 / 70 is 42.9
        // percent and 40 / 70 is 57.1, rounded to one decimal.
        QTest::newRow("yes") << true << QStringList{"合同编号", "合同金额"} << QList<double>{42.9, 57.1};
        QTest::newRow("no") << false << Titles << Widths;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, titles);
        QFETCH(QList<double>, widths);
        Designer d;
        d.strip()->setFocus();
        pressKey(Qt::Key_Right);
        // The answer is set before the key that brings up the question, since the test gets no
        // chance to answer while the question is open.
        Msg::setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        pressKey(Qt::Key_Delete);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|删除列“合同名称”吗？")});
        QCOMPARE(d.titles(), titles);
        QCOMPARE(d.widths(), widths);
        QCOMPARE(d.window->isModified(), yes);
        // Holds for both answers. After No the choice is still on 合同名称; after Yes the same index
        // belongs to 合同金额, which moved into the gap.
        QCOMPARE(d.strip()->current(), 1);
    }

    void titleEditedInPlace_data()
    {
        QTest::addColumn<Qt::Key>("open");
        QTest::addColumn<Qt::Key>("close");
        QTest::addColumn<QString>("title");
        QTest::newRow("F2, Enter keeps") << Qt::Key_F2 << Qt::Key_Return << QStringLiteral("项目名称");
        // Enter opens the editor from the strip and also closes it. The closing key here is the
        // one on the number pad, which Qt reports as a different key from Return.
        QTest::newRow("Enter, Enter keeps") << Qt::Key_Return << Qt::Key_Enter << QStringLiteral("项目名称");
        QTest::newRow("Esc drops") << Qt::Key_F2 << Qt::Key_Escape << QStringLiteral("合同名称");
    }
    void titleEditedInPlace()
    {
        QFETCH(Qt::Key, open);
        QFETCH(Qt::Key, close);
        QFETCH(QString, title);
        Designer d;
        const QString before = d.source();
        d.strip()->setFocus();
        pressKey(Qt::Key_Right);
        pressKey(open);
        auto *editor = child<QLineEdit>(d.window.get(), "EdtColumnTitle");
        QVERIFY(editor->isVisible() && editor->hasFocus());
        QCOMPARE(editor->text(), QStringLiteral("合同名称"));
        QCOMPARE(editor->selectedText(), editor->text());  // typing replaces it
        typeKeys(editor, QStringLiteral("项目名称"));
        pressKey(close);
        QVERIFY(!editor->isVisible());
        QVERIFY(d.strip()->hasFocus());
        QCOMPARE(d.titles(), (QStringList{"合同编号", title, "合同金额"}));
        QCOMPARE(d.source().contains(QStringLiteral("<b>%1</b>").arg(title)), true);  // the dressing stays
        // Compared with the title it had, so dropping the edit with Esc must leave the layout
        // unmodified although other text was typed.
        QCOMPARE(d.window->isModified(), title != QStringLiteral("合同名称"));
        QVERIFY(shownTexts().isEmpty());
        if (d.source() == before)
            return;
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.source(), before);
    }

    void dragMovesAColumn_data()
    {
        QTest::addColumn<double>("from");  // across the strip
        QTest::addColumn<double>("to");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<int>("current");  // the dragged one stays chosen
        // 0.15 is the middle of the first column, clear of its edges, so the press takes the
        // column and not a border. Dropped at the far end it becomes index 2, and its width of 30
        // goes with it.
        QTest::newRow("the first to the end")
            << 0.15 << 0.99 << QStringList{"合同名称", "合同金额", "合同编号"} << QList<double>{30, 40, 30} << 2;
        QTest::newRow("the last to the start")
            << 0.8 << 0.02 << QStringList{"合同金额", "合同编号", "合同名称"} << QList<double>{40, 30, 30} << 0;
        // The second column covers 0.3 to 0.6, so its middle is 0.45. A drop at 0.58 lies past
        // that middle, and the first column goes behind it.
        QTest::newRow("the first between the others")
            << 0.15 << 0.58 << QStringList{"合同名称", "合同编号", "合同金额"} << QList<double>{30, 30, 40} << 1;
        // Both points lie inside the second column, so the drop changes no order. It still counts
        // as choosing that column, hence 1.
        QTest::newRow("back where it was") << 0.45 << 0.5 << Titles << Widths << 1;
    }
    void dragMovesAColumn()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QStringList, titles);
        QFETCH(QList<double>, widths);
        QFETCH(int, current);
        Designer d;
        const QString before = d.source();
        drag(d.strip(), d.at(from), d.at(to));
        QCOMPARE(d.titles(), titles);
        QCOMPARE(d.widths(), widths);
        QCOMPARE(d.strip()->current(), current);
        // For a drop in the same place even the markup must be identical, and there is no step for
        // the undo button.
        if (titles == Titles) {
            QCOMPARE(d.source(), before);
            return;
        }
        click(d.window.get(), "BtnUndo");
        QCOMPARE(d.source(), before);
    }

    void dragResizesAColumn_data()
    {
        QTest::addColumn<double>("edge");  // across the strip
        QTest::addColumn<double>("to");
        QTest::addColumn<QList<double>>("widths");
        // Dragging an edge moves percents between the two columns beside it: from 0.3 to 0.4 the
        // first grows from 30 to 40 and the second shrinks from 30 to 20. The third stays at 40.
        QTest::newRow("wider") << 0.3 << 0.4 << QList<double>{40, 20, 40};
        QTest::newRow("narrower") << 0.6 << 0.52 << QList<double>{30, 22, 48};
        // The first two columns share 60 percent. Pulling their edge to 0.95 would leave the
        // second less than nothing, so it stops at 1 and the first gets 59.
        QTest::newRow("no narrower than a percent") << 0.3 << 0.95 << QList<double>{59, 1, 40};
        // The press is at the right end of the strip, which is no edge between two columns. The
        // release at 0.8 is still inside the last column, so the order stays too.
        QTest::newRow("the page's edge stays") << 0.999 << 0.8 << Widths;
    }
    void dragResizesAColumn()
    {
        QFETCH(double, edge);
        QFETCH(double, to);
        QFETCH(QList<double>, widths);
        Designer d;
        const QString before = d.source();
        drag(d.strip(), d.at(edge), d.at(to));
        // Whole percents are expected although the mouse lands on whole pixels, so the designer
        // has to round the edge to a percent.
        QCOMPARE(d.widths(), widths);
        QCOMPARE(d.window->isModified(), widths != Widths);
        if (widths == Widths)
            return;
        // The header cell needs the same width as the cell below it, or titles and values would no
        // longer line up in print. The bold tag occurs in header cells alone, so this finds that
        // cell: 20% in the first row.
        QVERIFY(d.source().contains(QStringLiteral("<td width=\"%1%\"><b>").arg(widths[1])));  // the title too
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.source(), before);
    }

    void fixedTextsRetypedInPlace_data()
    {
        QTest::addColumn<bool>("doubleClick");  // else F2
        QTest::addColumn<Qt::Key>("close");
        QTest::addColumn<QString>("shown");
        QTest::newRow("F2, Enter") << false << Qt::Key_Return << QStringLiteral("甲方（签章）：");
        QTest::newRow("double-click, Enter") << true << Qt::Key_Return << QStringLiteral("甲方（签章）：");
        QTest::newRow("Esc") << false << Qt::Key_Escape << QStringLiteral("甲方（盖章）：");
    }
    void fixedTextsRetypedInPlace()
    {
        QFETCH(bool, doubleClick);
        QFETCH(Qt::Key, close);
        QFETCH(QString, shown);
        Designer d;
        const QString before = d.source();
        auto *texts = child<QTreeWidget>(d.window.get(), "TreeTexts");
        // Two texts in the title band, three and two column titles, and one text at the end.
        // Placeholders such as {{htbh}} are not fixed texts and are not listed.
        QCOMPARE(texts->topLevelItemCount(), 8);
        const QList<QTreeWidgetItem *> found = texts->findItems(QStringLiteral("甲方（盖章）："), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->text(1), QStringLiteral("正文"));
        texts->setFocus();
        texts->setCurrentItem(found.first());
        if (doubleClick) {
            // Mouse events go to the viewport, because the item's rectangle is given in viewport
            // coordinates.
            doubleClickAt(texts->viewport(), texts->visualItemRect(found.first()).center());
        } else {
            pressKey(Qt::Key_F2);
        }
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The focus must have moved to an editor inside the list. Otherwise the keys below would
        // go somewhere else, and a test of Esc could pass without an editor having been open.
        QVERIFY(editor && texts->isAncestorOf(editor));
        editor->selectAll();
        typeKeys(editor, QStringLiteral("甲方（签章）："));
        pressKey(close);
        QCoreApplication::processEvents();  // the list takes the text once its editor has seen the key
        QCOMPARE(texts->currentItem()->text(0), shown);
        QVERIFY(texts->hasFocus());
        // One comparison serves both outcomes: after Esc, shown is the old text, so the
        // replacement changes nothing and the markup must equal what it was.
        QCOMPARE(d.source(), QString(before).replace(QStringLiteral("甲方（盖章）："), shown));
        if (d.source() == before)
            return;
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.source(), before);
        QCOMPARE(texts->currentItem()->text(0), QStringLiteral("甲方（盖章）："));
    }

    // The second column names the kind of band, with the list's name in brackets for a column
    // title. A text that shares its paragraph with a field also shows the whole paragraph, as
    // 合同编号： does, so that it can be recognised.
    void fixedTextsSayWhereTheyAre()
    {
        Designer d;
        auto *texts = child<QTreeWidget>(d.window.get(), "TreeTexts");
        QStringList listed;
        for (int i = 0; i < texts->topLevelItemCount(); ++i)
            listed << texts->topLevelItem(i)->text(0) + u'|' + texts->topLevelItem(i)->text(1);
        QCOMPARE(listed,
                 (QStringList{"合同清单|标题", "合同编号：|标题：合同编号：{{htbh}}", "合同编号|列标题（合同）",
                              "合同名称|列标题（合同）", "合同金额|列标题（合同）", "收付编号|列标题（收付款记录）",
                              "实际金额|列标题（收付款记录）", "甲方（盖章）：|正文"}));
    }

    void fieldsBecomeColumns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("button") << "button";
    }
    void fieldsBecomeColumns()
    {
        QFETCH(QString, how);
        Designer d;
        const QString before = d.source();
        auto *fields = child<QTreeWidget>(d.window.get(), "TreeFields");
        // The search is recursive because fields are children of their dataset's item, and a plain
        // findItems would look at the top level alone.
        const QList<QTreeWidgetItem *> found =
            fields->findItems(QStringLiteral("发票金额（fpje）"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->parent()->text(0), QStringLiteral("收付款记录（RMDBDataSet2）"));
        fields->setFocus();
        // Brings the item into view, so that the rectangle used for the double-click lies within
        // the viewport.
        fields->scrollToItem(found.first());
        fields->setCurrentItem(found.first());
        if (how == "Enter") {
            pressKey(Qt::Key_Return);
        } else if (how == "double-click") {
            doubleClickAt(fields->viewport(), fields->visualItemRect(found.first()).center());
        } else {
            click(d.window.get(), "BtnAddColumn");
        }
        QVERIFY(shownTexts().isEmpty());
        // the payments' list is the one shown now, the new column chosen
        QCOMPARE(child<QComboBox>(d.window.get(), "CmbList")->currentText(), QStringLiteral("收付款记录"));
        QCOMPARE(d.titles(), (QStringList{"收付编号", "实际金额", "发票金额"}));
        // The new column takes 10 percent and the others shrink to 90 percent of what they had: 50
        // becomes 45 twice, and the sum stays 100.
        QCOMPARE(d.widths(), (QList<double>{45, 45, 10}));
        QCOMPARE(d.strip()->current(), 2);
        // The new cell must be the last one of its row. The header cell and the rows cell are
        // added in one step, so a single undo takes back both.
        QVERIFY(d.source().contains(QStringLiteral("<td width=\"10%\">{{fpje}}</td></tr></band>")));
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(d.source(), before);
    }

    void otherItemsGoIntoTheMarkup()
    {
        Designer d;
        auto *fields = child<QTreeWidget>(d.window.get(), "TreeFields");
        const QList<QTreeWidgetItem *> found =
            fields->findItems(QStringLiteral("页码"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QTextCursor cursor = d.markup()->textCursor();
        // Puts the cursor just before the end of the last paragraph. The layout's closing tag is
        // part of the searched text, which makes this the last band and not the first that ends in
        // a paragraph.
        cursor.setPosition(int(d.source().indexOf(QStringLiteral("</p></band>\n</report>"))));
        d.markup()->setTextCursor(cursor);
        const QString before = d.source();
        // The focus leaves the markup here, yet the item must go in at the cursor position left
        // behind in it.
        fields->setFocus();
        fields->setCurrentItem(found.first());
        pressKey(Qt::Key_Return);
        QCOMPARE(d.source(),
                 QString(before).replace(QStringLiteral("</p></band>\n</report>"),
                                         QStringLiteral("{{page}}</p></band>\n</report>")));
        // The markup tab is raised and focused after the insertion, so the clerk sees what was
        // added and can type on.
        QCOMPARE(child<QTabWidget>(d.window.get(), "TabsEdit")->currentWidget()->objectName(),
                 QStringLiteral("TabSource"));
        QVERIFY(d.markup()->hasFocus());
    }

    // Changes from every control are steps of one history: back one by one, then forward again.
    void everyChangeIsOneStep_data()
    {
        QTest::addColumn<QString>("where");  // what has the focus when undoing and redoing
        QTest::addColumn<QString>("undo");   // a key or a button
        QTest::addColumn<QString>("redo");
        QTest::newRow("keys in the strip") << "ListColumns"
                                           << "Ctrl+Z"
                                           << "Ctrl+Y";
        QTest::newRow("keys in the markup") << "EdtSource"
                                            << "Ctrl+Z"
                                            << "Ctrl+Shift+Z";
        QTest::newRow("keys in the field list") << "TreeFields"
                                                << "Ctrl+Z"
                                                << "Ctrl+Y";
        QTest::newRow("buttons") << "TreeTexts"
                                 << "BtnUndo"
                                 << "BtnRedo";
    }
    void everyChangeIsOneStep()
    {
        QFETCH(QString, where);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        Designer d;
        // Holds the markup after each change, starting with the untouched one. Undoing walks this
        // list backwards and redoing walks it forwards.
        QStringList states{d.source()};
        d.strip()->setFocus();
        pressKey(Qt::Key_Right, Qt::ControlModifier);  // a move
        states << d.source();
        // The column just moved is still chosen, so this widens it at index 1.
        pressKey(Qt::Key_Plus);  // a resize
        states << d.source();
        auto *texts = child<QTreeWidget>(d.window.get(), "TreeTexts");
        texts->setFocus();
        texts->setCurrentItem(texts->topLevelItem(0));
        pressKey(Qt::Key_F2);
        // Nothing is selected by hand here: the editor opens with its text selected, so typing
        // replaces 合同清单 as a whole.
        typeKeys(QApplication::focusWidget(), QStringLiteral("清单"));
        pressKey(Qt::Key_Return);  // a fixed text
        QCoreApplication::processEvents();
        states << d.source();
        d.markup()->setFocus();
        d.markup()->moveCursor(QTextCursor::End);
        typeKeys(d.markup(), QStringLiteral("<!--x-->"));  // typing
        d.window->refreshNow();
        states << d.source();
        // The five states must all differ. If two were equal, a step that did nothing could pass
        // for a successful undo.
        QCOMPARE(QSet<QString>(states.begin(), states.end()).size(), states.size());
        QVERIFY(child<QPushButton>(d.window.get(), "BtnUndo")->isEnabled());
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnRedo")->isEnabled());

        QWidget *focus = child<QWidget>(d.window.get(), where.toLatin1().constData());
        const auto step = [&](const QString &how) {
            // Sets the focus again for each step, since undoing may have moved it and the keys are
            // to be tested from this one widget.
            focus->setFocus();
            if (how.startsWith("Btn"))
                click(d.window.get(), how.toLatin1().constData());
            else
                QTest::keySequence(focus, QKeySequence(how));
        };
        // typing goes back as a whole: Qt merges what is typed in one go
        for (int state = int(states.size()) - 2; state >= 0; --state) {
            step(undo);
            QCOMPARE(d.source(), states[state]);
        }
        // Back at the starting state the layout counts as unmodified again, though four steps are
        // still there to redo.
        QVERIFY(!d.window->isModified());
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnUndo")->isEnabled());
        QCOMPARE(d.titles(), Titles);  // the strip follows
        for (int state = 1; state < states.size(); ++state) {
            step(redo);
            QCOMPARE(d.source(), states[state]);
        }
        QCOMPARE(texts->topLevelItem(0)->text(0), QStringLiteral("清单"));
    }

    void severalListsOneAtATime()
    {
        Designer d;
        auto *lists = child<QComboBox>(d.window.get(), "CmbList");
        QCOMPARE(lists->count(), 2);
        QCOMPARE(lists->itemText(0), QStringLiteral("合同"));
        QCOMPARE(lists->itemText(1), QStringLiteral("收付款记录"));
        QCOMPARE(d.titles(), Titles);
        lists->setFocus();
        pressKey(Qt::Key_Down);
        // Choosing a list swaps the strip over to its columns. Both belong to the same markup, so
        // nothing has to be loaded or saved.
        QCOMPARE(d.titles(), (QStringList{"收付编号", "实际金额"}));
        d.strip()->setFocus();
        pressKey(Qt::Key_Plus);
        // Also shows that the strip writes to the list it displays: the payments change from 50
        // and 50 to 51 and 49, and the contract list's cells keep their 30 percent.
        QCOMPARE(d.widths(), (QList<double>{51, 49}));
        QVERIFY(d.source().contains(QStringLiteral("<td width=\"51%\">{{sfbh}}</td>")));
        QVERIFY(d.source().contains(QStringLiteral("<td width=\"30%\">{{htbh}}</td>")));  // the other stays
    }

    // Without a list there is nothing for the strip to show, so it is hidden and no column can be
    // added. The focus then starts in the list of fixed texts instead.
    void aLayoutWithoutListsHasNoStrip()
    {
        Designer d(QStringLiteral(
            "<report dataset=\"RMDBDataSet1\"><band kind=\"text\"><p>合同：{{htbh}}</p></band></report>"));
        QVERIFY(!child<QWidget>(d.window.get(), "GroupColumns")->isVisible());
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnAddColumn")->isEnabled());
        QVERIFY(child<QTreeWidget>(d.window.get(), "TreeTexts")->hasFocus());
    }

    void followUpFieldsByTheirTitles_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("field");
        QTest::newRow("payments") << "收付款记录（RMDBDataSet2）"
                                  << "实际金额（sjje）";
        QTest::newRow("execution") << "执行情况（RMDBDataSet3）"
                                   << "合同执行情况说明（htzxqksm）";
        QTest::newRow("changes") << "合同变更（RMDBDataSet4）"
                                 << "变更项目（bgxm）";
        QTest::newRow("breaches") << "合同违约（RMDBDataSet5）"
                                  << "违约金额（wyje）";
        QTest::newRow("claims") << "合同索赔（RMDBDataSet6）"
                                << "索赔依据（spyj）";
        QTest::newRow("entry stamps") << "合同索赔（RMDBDataSet6）"
                                      << "录入人（lrr）";
        QTest::newRow("the contract") << "合同（RMDBDataSet1）"
                                      << "合同标的（htbd）";
    }
    void followUpFieldsByTheirTitles()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, field);
        Designer d;
        auto *fields = child<QTreeWidget>(d.window.get(), "TreeFields");
        // The same field can occur under several datasets, entry stamps for one, so the test
        // collects the parents of all matches and asks for the expected one among them.
        const QList<QTreeWidgetItem *> found = fields->findItems(field, Qt::MatchExactly | Qt::MatchRecursive);
        QStringList groups;
        for (const QTreeWidgetItem *item : found)
            groups << item->parent()->text(0);
        QVERIFY2(groups.contains(dataset), qPrintable(groups.join(u',')));
    }

    // A layout of nothing but includes opens on the part with a list: there is nothing else to change.
    void aLayoutOfIncludesListsItsParts()
    {
        Designer d(sharedFolder(), "list.html");
        QCOMPARE(d.items(d.parts()), (QStringList{"本报表（list.html）", LetterheadPart, PaymentsPart}));
        // list.html has no band of its own, so it opens on the payments, the one part that has a
        // list. The letterhead comes earlier but is passed over.
        QCOMPARE(d.parts()->currentText(), PaymentsPart);
        QCOMPARE(d.items(d.lists()), QStringList{"收付款记录"});
        QCOMPARE(d.titles(), (QStringList{"收付编号", "实际金额"}));
        QCOMPARE(d.source(), QString::fromUtf8(Payments));
        QVERIFY(d.strip()->hasFocus());
        // Opening on a shared part is a choice and not a change: nothing is modified and there is
        // nothing to undo.
        QVERIFY(!d.window->isModified());
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnUndo")->isEnabled());
    }

    void aSharedPartIsEditedLikeTheLayout_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("start");  // the part chosen first
        QTest::addColumn<bool>("byList");    // else by its part
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("others");  // what the file's line says of other layouts
        // Counts the layouts other than the open one. With withOwnList the letterhead is also in
        // other.html, and the payments opened from withlist.html are also in list.html, so it is
        // one in both cases.
        const QString one = QStringLiteral("　（另外 1 张报表也用到它）");
        const QStringList payments{"收付款明细|正文", "收付编号|列标题（收付款记录）", "实际金额|列标题（收付款记录）"};
        const QStringList columns{"收付编号", "实际金额"};
        QTest::newRow("the letterhead, which has no list")
            << "list.html" << PaymentsPart << false << LetterheadPart << LetterheadPart << "common/letterhead.html"
            << QStringList{"合同管理部|标题"} << QStringList{} << one;
        QTest::newRow("the payments by their part")
            << "withlist.html" << QString() << false << PaymentsPart << PaymentsPart << "common/payments.html"
            << payments << columns << one;
        QTest::newRow("the payments by their list")
            << "withlist.html" << QString() << true << "收付款记录" << PaymentsPart << "common/payments.html"
            << payments << columns << one;
        // The way back: the list combo box also offers the layout's own list while a shared part
        // is being edited, and choosing it returns to the layout. Its own file is used by no other
        // layout, so the text about others is empty.
        QTest::newRow("the layout's own list from a shared part")
            << "withlist.html" << PaymentsPart << true << "合同"
            << "本报表（withlist.html）"
            << "withlist.html" << QStringList{"合同编号|列标题（合同）"} << QStringList{"合同编号"} << QString();
    }
    void aSharedPartIsEditedLikeTheLayout()
    {
        QFETCH(QString, open);
        QFETCH(QString, start);
        QFETCH(bool, byList);
        QFETCH(QString, choice);
        QFETCH(QString, part);
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(QString, others);
        Designer d(withOwnList(), open);
        if (!start.isEmpty())
            pick(d.parts(), start);
        pick(byList ? d.lists() : d.parts(), choice);
        // Choosing a list has to bring the parts box along to the file that holds it, as the
        // markup shown is that file's.
        QCOMPARE(d.parts()->currentText(), part);
        QCOMPARE(d.source(), d.read(file));
        QCOMPARE(d.listedTexts(), texts);
        QCOMPARE(d.titles(), titles);
        // A part without a list leaves the list box with no current item, index -1, and the
        // buttons for columns are disabled with it.
        QCOMPARE(d.lists()->currentIndex() >= 0, !titles.isEmpty());
        QCOMPARE(child<QPushButton>(d.window.get(), "BtnColumnLeft")->isEnabled(), !titles.isEmpty());
        QCOMPARE(child<QLabel>(d.window.get(), "LblPartFile")->text(),
                 QStringLiteral("文件：%1%2").arg(QDir::toNativeSeparators(d.dir.filePath(file)), others));
        QVERIFY(!d.window->isModified());
    }

    // The preview shows the whole layout with each part as it is being edited, before it is saved.
    void editsOfASharedPartShowInThePreview_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a fixed text of the letterhead") << LetterheadPart << "text"
                                                        << "合同审计部";
        QTest::newRow("a column title of the payments") << PaymentsPart << "title"
                                                        << "收款编号";
        QTest::newRow("markup typed into the letterhead") << LetterheadPart << "markup"
                                                          << "已付清";
    }
    void editsOfASharedPartShowInThePreview()
    {
        QFETCH(QString, part);
        QFETCH(QString, how);
        QFETCH(QString, shown);
        Designer d(sharedFolder(), "list.html");
        const QString printed = d.window->previewTexts().join(u'\n');
        QVERIFY2(printed.contains(QStringLiteral("合同管理部")) && printed.contains(QStringLiteral("收付编号")),
                 qPrintable(printed));
        // The text to look for must be absent at first, or finding it later would prove nothing
        // about the edit.
        QVERIFY(!printed.contains(shown));
        pick(d.parts(), part);
        if (how == "text") {
            d.retype(QStringLiteral("合同管理部"), shown);
        } else if (how == "title") {
            d.strip()->setFocus();
            pressKey(Qt::Key_F2);
            // The title editor opened by F2 has the focus. The strip starts on its first column,
            // so this replaces 收付编号.
            typeKeys(QApplication::focusWidget(), shown);
            pressKey(Qt::Key_Return);
        } else {
            d.typeAtEnd(QStringLiteral("<band kind=\"text\"><p>%1</p></band>").arg(shown));
        }
        QVERIFY2(d.window->previewTexts().join(u'\n').contains(shown),
                 qPrintable(d.window->previewTexts().join(u'\n')));
        QVERIFY(d.window->isModified());
        // The preview showed the edit, but the files must still hold what was written at the
        // start: the preview takes the parts from memory.
        for (const auto &[name, text] : sharedFolder())
            QCOMPARE(d.read(name), text);  // nothing saved
    }

    // One history for every part: each step goes back, and forward again, in the part it was
    // made in, however the parts were chosen in between.
    void undoGoesBackThroughEveryPart_data()
    {
        QTest::addColumn<bool>("keys");  // else the buttons
        QTest::newRow("Ctrl+Z and Ctrl+Y in the markup") << true;
        QTest::newRow("the buttons") << false;
    }
    void undoGoesBackThroughEveryPart()
    {
        QFETCH(bool, keys);
        Designer d(sharedFolder(), "list.html");
        // One change with the part it was made in and that part's markup on both sides of it.
        // Undoing is checked against before, redoing against after.
        struct Step
        {
            QString part, before, after;
        };
        QList<Step> steps;
        const auto step = [&](const QString &part, const std::function<void()> &change) {
            pick(d.parts(), part);
            // Read after the part is chosen, because source shows the chosen part. Read earlier,
            // it would be the markup of another file.
            const QString before = d.source();
            change();
            steps.push_back({part, before, d.source()});
            QVERIFY(steps.back().after != before);
        };
        step(PaymentsPart, [&] {
            d.strip()->setFocus();
            pressKey(Qt::Key_Plus);
        });
        step(LetterheadPart, [&] { d.retype(QStringLiteral("合同管理部"), QStringLiteral("合同部")); });
        // The steps alternate between two parts. The comment typed here and the one typed in the
        // last step follow each other directly in the payments, with an edit of the letterhead
        // between them in time, and must not merge into one step.
        step(PaymentsPart, [&] { d.typeAtEnd(QStringLiteral("<!--a-->")); });
        step(LetterheadPart, [&] { d.typeAtEnd(QStringLiteral("<!--b-->")); });
        // typed right after what was typed there before: still a step of its own
        step(PaymentsPart, [&] { d.typeAtEnd(QStringLiteral("<!--c-->")); });
        const auto go = [&](bool back) {
            if (keys) {
                d.markup()->setFocus();
                pressKey(back ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            } else {
                click(d.window.get(), back ? "BtnUndo" : "BtnRedo");
            }
        };
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            go(true);
            // The undo itself has to bring up the part the step belongs to, since the test chooses
            // no part here. Undoing the last step leaves the payments shown, and the next one must
            // switch to the letterhead.
            QCOMPARE(d.parts()->currentText(), steps[i].part);
            QCOMPARE(d.source(), steps[i].before);
        }
        QVERIFY(!d.window->isModified());
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnUndo")->isEnabled());
        for (const Step &s : std::as_const(steps)) {
            go(false);
            QCOMPARE(d.parts()->currentText(), s.part);
            QCOMPARE(d.source(), s.after);
        }
        QVERIFY(!child<QPushButton>(d.window.get(), "BtnRedo")->isEnabled());
        // The part shown at the end is the payments, so this also checks that a redone change in a
        // part not shown reaches the preview.
        QVERIFY(d.window->previewTexts().join(u'\n').contains(QStringLiteral("合同部")));
    }

    // The layout and the changed shared part are written where they were read from, once the clerk
    // knows which other layouts print the shared part too.
    void savingASharedPartSaysWhoElsePrintsIt_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("saved");
        const QString asked = QStringLiteral("提示|共用部分“信头”也用在这些报表中：other.html，保存后它们一起改变。");
        const QString done = QStringLiteral("提示|报表保存成功！");
        QTest::newRow("the letterhead, yes")
            << LetterheadPart << "common/letterhead.html" << true << QStringList{asked, done} << true;
        QTest::newRow("the letterhead, no")
            << LetterheadPart << "common/letterhead.html" << false << QStringList{asked} << false;
        // The answer is set to No on purpose. No other layout includes the payments, so no
        // question may come up and the save goes through regardless.
        QTest::newRow("the payments, which no other layout prints")
            << PaymentsPart << "common/payments.html" << false << QStringList{done} << true;
    }
    void savingASharedPartSaysWhoElsePrintsIt()
    {
        QFETCH(QString, part);
        QFETCH(QString, file);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        QFETCH(bool, saved);
        Designer d(sharedFolder(), "list.html");
        pick(d.parts(), QStringLiteral("本报表（list.html）"));
        // Changes the layout as well as the part, so that the test sees whether both files are
        // written together or neither.
        d.typeAtEnd(QStringLiteral("<!--the layout-->"));
        const QString layout = d.source();
        pick(d.parts(), part);
        d.typeAtEnd(QStringLiteral("<!--the part-->"));
        const QString shared = d.source();
        Msg::setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        click(d.window.get(), "BtnSave");
        QCOMPARE(shownTexts(), shown);
        QCOMPARE(d.window->isModified(), !saved);
        Files expected = sharedFolder();
        // After No nothing is written, not even the layout's own change that no other report
        // shares. The expected files are then those written at the start.
        if (saved) {
            for (auto &[name, text] : expected) {
                if (name == "list.html")
                    text = layout;
                else if (name == file)
                    text = shared;
            }
        }
        for (const auto &[name, text] : std::as_const(expected))
            QCOMPARE(d.read(name), text);
    }

    void revertReadsEveryPartAgain_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void revertReadsEveryPartAgain()
    {
        QFETCH(bool, yes);
        Designer d(sharedFolder(), "list.html");
        pick(d.parts(), LetterheadPart);
        d.typeAtEnd(QStringLiteral("<!--b-->"));
        const QString letterhead = d.source();
        pick(d.parts(), PaymentsPart);
        d.typeAtEnd(QStringLiteral("<!--a-->"));
        const QString payments = d.source();
        // saved meanwhile, by another clerk
        const QString elsewhere = QString::fromUtf8(Payments) + QStringLiteral("<!--saved elsewhere-->");
        // Replaces the file behind the designer's back while that part has unsaved edits. This
        // tells reading the file again apart from going back to the text first loaded.
        d.write(QStringLiteral("common/payments.html"), elsewhere);
        Msg::setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        click(d.window.get(), "BtnRevert");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|放弃修改，重新读取报表文件吗？")});
        QCOMPARE(d.parts()->currentText(), PaymentsPart);
        // Yes must show the text saved meanwhile, not the original one. No must keep the clerk's
        // own edit and leave the undo history in place.
        QCOMPARE(d.source(), yes ? elsewhere : payments);
        QCOMPARE(d.window->isModified(), !yes);
        QCOMPARE(child<QPushButton>(d.window.get(), "BtnUndo")->isEnabled(), !yes);
        // The letterhead was not the part shown when reverting, so this checks that the parts out
        // of sight were reverted, or kept, as well.
        pick(d.parts(), LetterheadPart);
        QCOMPARE(d.source(), yes ? QString::fromUtf8(Letterhead) : letterhead);
        QCOMPARE(d.window->previewTexts().join(u'\n').contains(QStringLiteral("合同管理部")), true);
    }

    // The clerk sees at once what the part or list chosen prints.
    void choosingAPartShowsWhereItPrints_data()
    {
        QTest::addColumn<int>("lines");  // before the payments
        QTest::addColumn<bool>("byList");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("scrolled");  // to the middle or the bottom of the page, or anywhere
        // With 10 paragraphs the payments still fit on the first page, some way down it. With 50
        // they move to the second, so the page shown has to change as well as the scroll position.
        QTest::newRow("a part halfway down the page") << 10 << false << PaymentsPart << "1 / 1"
                                                      << "middle";
        QTest::newRow("a list on the next page") << 50 << true << "收付款记录"
                                                 << "2 / 2"
                                                 << "anywhere";
        // The footer is printed at the bottom of the page however short the text above it is, so
        // the preview must scroll all the way down.
        QTest::newRow("the page footer") << 25 << false << "共用：页脚（common/footer.html）"
                                         << "1 / 1"
                                         << "bottom";
    }
    void choosingAPartShowsWhereItPrints()
    {
        QFETCH(int, lines);
        QFETCH(bool, byList);
        QFETCH(QString, choice);
        QFETCH(QString, page);
        QFETCH(QString, scrolled);
        Designer d(longLayout(lines), "long.html");
        QCOMPARE(d.parts()->currentText(), QStringLiteral("本报表（long.html）"));
        const QScrollBar *bar = child<QScrollArea>(d.window.get(), "PreviewArea")->verticalScrollBar();
        // The page has to be taller than the area showing it. With nothing to scroll, the value
        // and the maximum would both be 0, and the check for the bottom would pass by itself.
        QVERIFY(bar->maximum() > 0);
        pick(byList ? d.lists() : d.parts(), choice);
        QCOMPARE(child<QLabel>(d.window.get(), "LblPage")->text(), page);
        if (scrolled == "middle")
            QVERIFY2(bar->value() > 0 && bar->value() < bar->maximum(), qPrintable(QString::number(bar->value())));
        else if (scrolled == "bottom")
            QCOMPARE(bar->value(), bar->maximum());
        // Typing a markup comment prints nothing but causes a new layout, which must not throw the
        // preview back to the first page or the top.
        d.typeAtEnd(QStringLiteral("<!--x-->"));  // laid out again, still there
        QCOMPARE(child<QLabel>(d.window.get(), "LblPage")->text(), page);
        if (scrolled == "bottom")
            QCOMPARE(bar->value(), bar->maximum());
    }

    // The editor's own menu undoes in the one history too, not in the part shown alone.
    void theEditorsMenuUndoesInTheHistory()
    {
        Designer d(sharedFolder(), "list.html");
        const QString payments = d.source();
        d.typeAtEnd(QStringLiteral("<!--a-->"));
        // Moves away from the part that was changed. The letterhead has no edit of its own, so an
        // undo kept by the editor for the shown text would have nothing to offer.
        pick(d.parts(), LetterheadPart);
        bool offered = false;
        // Set up before the event is sent. The result is checked right after sendEvent, with no
        // events processed in between, so this has to run in the menu's own event loop while the
        // menu is open.
        QTimer::singleShot(0, d.window.get(), [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *undo = menu ? menu->findChild<QAction *>(QStringLiteral("edit-undo")) : nullptr;
            // Qt names the standard undo action edit-undo. It must also be in the menu's list of
            // actions, since a child of the menu that is not in the list would never be offered to
            // the clerk.
            offered = undo && undo->isEnabled() && menu->actions().contains(undo);
            if (offered)
                undo->trigger();
            // Closes the menu even when the undo was not found or is disabled. Otherwise its event
            // loop would go on and the test would hang instead of failing.
            if (menu)
                menu->close();
        });
        // The event is sent to the viewport, as the mouse would, with the point both in the
        // viewport's coordinates and on the screen.
        const QPoint at = d.markup()->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, d.markup()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(d.markup()->viewport(), &event);
        QVERIFY(offered);
        QCOMPARE(d.parts()->currentText(), PaymentsPart);
        QCOMPARE(d.source(), payments);
        QVERIFY(!d.window->isModified());
    }

    // A file the clerk includes while editing can be edited at once, like those included before.
    void aFileIncludedMeanwhileIsAPartToo()
    {
        Designer d(sharedFolder(), "other.html");
        QCOMPARE(d.items(d.parts()), (QStringList{"本报表（other.html）", LetterheadPart}));
        QTextCursor cursor = d.markup()->textCursor();
        // The include has to go inside the report element, so the cursor is placed right before
        // its closing tag and not at the end as typeAtEnd would do.
        cursor.setPosition(int(d.source().indexOf(QLatin1String("</report>"))));
        d.markup()->setTextCursor(cursor);
        d.markup()->setFocus();
        typeKeys(d.markup(), QStringLiteral("<include file=\"common/payments.html\"/>"));
        // The parts are found anew when the layout is read again, so the new file shows up in the
        // boxes after this call.
        d.window->refreshNow();
        QCOMPARE(d.items(d.parts()), (QStringList{"本报表（other.html）", LetterheadPart, PaymentsPart}));
        QCOMPARE(d.items(d.lists()), QStringList{"收付款记录"});
        pick(d.lists(), QStringLiteral("收付款记录"));
        QCOMPARE(d.parts()->currentText(), PaymentsPart);
        QCOMPARE(d.source(), QString::fromUtf8(Payments));
        d.strip()->setFocus();
        pressKey(Qt::Key_Plus);
        QCOMPARE(d.widths(), (QList<double>{51, 49}));
        // The new part must also print, which shows that the preview follows includes from the
        // markup being edited and not from the file on disk.
        QVERIFY(d.window->previewTexts().contains(QStringLiteral("收付编号")));
        click(d.window.get(), "BtnUndo");
        QCOMPARE(d.widths(), (QList<double>{50, 50}));
        // The first undo took back the width, from 51 and 49 to 50 and 50, in the shared part.
        // This one takes back the typed include as a whole and has to return to other.html for it,
        // as the payments are no longer part of the layout afterwards.
        click(d.window.get(), "BtnUndo");
        QCOMPARE(d.parts()->currentText(), QStringLiteral("本报表（other.html）"));
        QVERIFY(!d.source().contains(QLatin1String("payments")));
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
