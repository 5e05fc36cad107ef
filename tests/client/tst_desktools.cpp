/*
 * Exercises the launcher for outside programs, the lunar calendar window, the help opener and the
 * about windows through their calls and named widgets. The launcher tests write a settings file
 * into a temporary folder and pass that folder on, so the operator's own settings play no part.
 * Message boxes are recorded by Msg and read back with takeShown(), which init() also calls before
 * each test so that counts start from zero. The help folder and opener are state shared by the
 * whole process, so a test that replaces them has to put the defaults back.
 */
#include "client/foundation/clientsettings.h"
#include "client/foundation/datamodule.h"
#include "client/tools/Tfrmabout.h"
#include "client/tools/Tfrmwnl.h"
#include "client/tools/launcher.h"
#include "client/tools/lunarmonthview.h"
#include "common/widgets/help.h"
#include "pactversion.h"
#include "server/windows/TfrmServerAbout.h"
#include "tests/support/widgets.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Cli_PactIni.ini with the given lines under [Cli_PactSet].
void writeSettings(const QString &dir, const QString &lines)
{
    // The name and place come from clientsettings, so the launcher reads the file written here. A
    // QVERIFY in a helper leaves only the helper; the calling test goes on.
    QFile file(clientsettings::filePath(dir));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The extra lines follow Server and Dk in the same section, so "Calculator=..." becomes a key
    // of [Cli_PactSet].
    file.write(QString("[Cli_PactSet]\r\nServer=127.0.0.1\r\nDk=5177\r\n" + lines + "\r\n").toUtf8());
}

}  // namespace

class TestDeskTools : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again before each of its data rows.
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    // --- launchers ---

    void lookupOrder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("found");
        // The folder that holds "true" differs between systems, so the expected path is looked up
        // here. Rows with an absolute path expect that path unchanged.
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("true"));
        QTest::newRow("a missing program, then a path") << "Calculator=pact-no-such-calc;/bin/true"
                                                        << "/bin/true";
        QTest::newRow("a missing program, then a name on PATH") << "Calculator=pact-no-such-calc;true" << onPath;
        // A folder usually carries the execute bit too, so a check of existence and permission
        // alone would accept /bin.
        QTest::newRow("a folder is no program") << "Calculator=/bin;/bin/true"
                                                << "/bin/true";
        // The file exists but has no execute permission, so finding it is not enough.
        QTest::newRow("a file that does not run") << "Calculator=/etc/passwd;/bin/true"
                                                  << "/bin/true";
        // Splitting at the semicolons gives a blank, "  /bin/true " and an empty rest; the name is
        // found only if it is trimmed and the blank entries do no harm.
        QTest::newRow("blanks between the names") << "Calculator= ;  /bin/true ;"
                                                  << "/bin/true";
        // Both programs exist, so only their order in the setting decides.
        QTest::newRow("the first that runs wins") << "Calculator=/bin/true;/bin/false"
                                                  << "/bin/true";
        QTest::newRow("nothing runs") << "Calculator=pact-no-such-calc;/pact/no/such/calc"
                                      << "";
    }
    void lookupOrder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, found);
        QTemporaryDir dir;
        writeSettings(dir.path(), setting);
        // candidates() turns the setting into a list of names and find() picks the first one that
        // can be run; the test covers both together.
        QCOMPARE(launcher::find(launcher::candidates(launcher::Program::Calculator, dir.path())), found);
    }

    // Only Editor is set. The calculator must then get its default list, which it would not if the
    // two programs read the same key.
    void eachProgramHasItsOwnKey()
    {
        QTemporaryDir dir;
        writeSettings(dir.path(), QStringLiteral("Editor=pact-editor-a;pact-editor-b"));
        QCOMPARE(launcher::candidates(launcher::Program::Editor, dir.path()),
                 QStringList({"pact-editor-a", "pact-editor-b"}));
        QCOMPARE(launcher::candidates(launcher::Program::Calculator, dir.path()),
                 launcher::defaultCandidates(launcher::Program::Calculator));
    }

    // The program travels as an int and is cast back in the test, which spares the enum a metatype
    // declaration.
    void noProgramFound_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("what");
        QTest::newRow("calculator") << int(launcher::Program::Calculator) << "Calculator"
                                    << "计算器";
        QTest::newRow("editor") << int(launcher::Program::Editor) << "Editor"
                                << "记事本";
    }
    void noProgramFound()
    {
        QFETCH(int, program);
        QFETCH(QString, key);
        QFETCH(QString, what);
        QTemporaryDir dir;
        writeSettings(dir.path(), key + QStringLiteral("=pact-no-such-a;/pact/no/such/b"));
        // Neither candidate exists, so start() returns false and reports it in exactly one box.
        QVERIFY(!launcher::start(nullptr, launcher::Program(program), dir.path()));
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        const QString text = shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("找不到") + what), qPrintable(text));
        // The setting separates the names with a semicolon, the message with "、". The file path
        // and the key checked below tell the operator where to enter another program.
        QVERIFY2(text.contains(QStringLiteral("pact-no-such-a、/pact/no/such/b")), qPrintable(text));
        QVERIFY2(text.contains(clientsettings::filePath(dir.path())), qPrintable(text));
        QVERIFY2(text.contains(key + u'='), qPrintable(text));
    }

    // --- calendar ---

    void calendarOpensOnToday()
    {
        TDM dm(QDir::tempPath());
        Tfrmwnl w(dm);
        auto *view = child<LunarMonthView>(&w, "Calendar1");
        const QDate today = QDate::currentDate();
        QCOMPARE(view->selectedDate(), today);
        // The neighbouring days are checked as well, so a flag set on every cell would fail.
        QVERIFY(view->cell(today).today);
        QVERIFY(!view->cell(today.addDays(1)).today);
        QVERIFY(!view->cell(today.addDays(-1)).today);
        QVERIFY(child<QLabel>(&w, "LblLunar")->text().startsWith(QStringLiteral("农历")));
    }

    // All rows start from 2026-04-05. Left and right move one day, up and down seven (5 April less
    // 7 is 29 March), and the page keys one month with the day kept.
    void calendarKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("day");
        QTest::newRow("right") << int(Qt::Key_Right) << QDate(2026, 4, 6);
        QTest::newRow("left") << int(Qt::Key_Left) << QDate(2026, 4, 4);
        QTest::newRow("down") << int(Qt::Key_Down) << QDate(2026, 4, 12);
        QTest::newRow("up") << int(Qt::Key_Up) << QDate(2026, 3, 29);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << QDate(2026, 5, 5);
        QTest::newRow("page up") << int(Qt::Key_PageUp) << QDate(2026, 3, 5);
    }
    void calendarKeys()
    {
        QFETCH(int, key);
        QFETCH(QDate, day);
        TDM dm(QDir::tempPath());
        Tfrmwnl w(dm);
        auto *view = child<LunarMonthView>(&w, "Calendar1");
        // Fixing today frees the test from the clock. It also selects that day, which is where the
        // key below starts and where BtnToday returns.
        view->setToday(QDate(2026, 4, 5));
        QVERIFY(child<QLabel>(&w, "LblTerm")->text().startsWith(QStringLiteral("清明（北京时间 ")));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The key goes to the item view inside the calendar, which handles the arrows.
        QWidget *days = view->findChild<QAbstractItemView *>();
        QTest::keyClick(days, Qt::Key(key));
        QCOMPARE(view->selectedDate(), day);
        // The month shown has to follow the selection: after Up from 5 April it is March, and 29
        // March is a day of the shown month, not a filler cell.
        QCOMPARE(view->monthShown(), day.month());
        QVERIFY(!view->cell(day).otherMonth);
        QCOMPARE(child<QLabel>(&w, "LblSolar")->text(),
                 QLocale(QLocale::Chinese, QLocale::China).toString(day, "yyyy年M月d日 dddd"));
        click(&w, "BtnToday");
        QCOMPARE(view->selectedDate(), QDate(2026, 4, 5));
    }

    void calendarDay()
    {
        TDM dm(QDir::tempPath());
        Tfrmwnl w(dm);
        // This is the day after 清明, so LblTerm names the next term; on the day of a term it gives
        // that term with its time, as calendarKeys checks.
        child<LunarMonthView>(&w, "Calendar1")->setSelectedDate(QDate(2026, 4, 6));
        QCOMPARE(child<QLabel>(&w, "LblSolar")->text(), QStringLiteral("2026年4月6日 星期一"));
        QCOMPARE(child<QLabel>(&w, "LblLunar")->text(), QStringLiteral("农历丙午年（马年）二月十九"));
        QCOMPARE(child<QLabel>(&w, "LblTerm")->text(), QStringLiteral("下一个节气：谷雨（4月20日）"));
    }

    void escapeClosesTheCalendar()
    {
        TDM dm(QDir::tempPath());
        Tfrmwnl w(dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Escape is sent to the inner view, so it must pass up from there to the dialog.
        QTest::keyClick(child<LunarMonthView>(&w, "Calendar1")->findChild<QAbstractItemView *>(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // --- help ---

    void everyPageIsBesideTheProgram()
    {
        // An empty folder selects the default place for the pages, so this test needs them
        // installed there.
        help::setFolder({});
        for (const char *page :
             {help::Contents, help::GettingStarted, help::ServerSetup, help::BackupRestore, help::Permissions})
            QVERIFY2(QFile::exists(help::pagePath(QLatin1String(page))), page);
    }

    // An empty message stands for success. The missing page is paired with a desktop that would
    // open it, so the failure can come only from the absent file.
    void openingHelp_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << true << "";
        QTest::newRow("missing page") << false << true << "找不到帮助文件：";
        QTest::newRow("desktop cannot open it") << true << false << "无法打开帮助文件：";
    }
    void openingHelp()
    {
        QFETCH(bool, present);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("start.html"));
        // An empty file will do, since only its presence counts.
        if (present) {
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        help::setFolder(dir.path());
        QList<QUrl> opened;
        // The replacement opener records the address and answers as the row says. It refers to
        // locals of this function, so it must not stay installed after they are gone.
        help::setOpener([&](const QUrl &url) {
            opened << url;
            return desktopOpens;
        });
        QCOMPARE(help::open(nullptr, QStringLiteral("start.html")), message.isEmpty());
        help::setOpener({});
        help::setFolder({});
        // A missing page never reaches the opener, while a desktop that refuses has still been
        // asked once.
        QCOMPARE(opened, present ? QList<QUrl>{QUrl::fromLocalFile(page)} : QList<QUrl>{});
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        // Only the first line is compared; it ends with the path in the platform's own separators.
        if (!message.isEmpty())
            QCOMPARE(shown.first().text.section(u'\n', 0, 0), message + QDir::toNativeSeparators(page));
    }

    // --- about ---

    void aboutWindows()
    {
        TDM dm(QDir::tempPath());
        Tfrmabout client(dm);
        TfrmServerAbout server;
        QCOMPARE(client.windowTitle(), QStringLiteral("关于本软件"));
        // The client's and the server's window must both show PACT_VERSION, which is joined to the
        // label text at compile time.
        for (QDialog *about : {static_cast<QDialog *>(&client), static_cast<QDialog *>(&server)})
            QCOMPARE(child<QLabel>(about, "LblVersion")->text(), QStringLiteral("版本 " PACT_VERSION));
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestDeskTools)
#include "tst_desktools.moc"
