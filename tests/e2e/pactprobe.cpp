// A workstation without a screen for the end-to-end tests: the client's own link, data module,
// operator check, editors and import, driven by one command per line on standard input. Every
// command is answered by one line on standard output ("<word> <text>"); an import also reports
// its progress. Message boxes are not shown but answered by their text, as an operator reads them.
//
//   connect                       → "port <local port>" | "failed"
//   port                          → "port <local port of the link now>"
//   login <name> <password>       → "login ok" | "login refused"
//   contract <number> <amount> [<at ms since epoch>]   → "shown <texts of the boxes>"
//   payment <contract> <number> <amount> [<at ms>]     → "shown <texts>"
//   read <number>                 → "contract <name>" | "none" | "shown <error box>"
//   import <workbook>             → "progress <n>"…, then "imported <n>" | "refused <text>" | "shown <error>"
//   delete-all                    → "deleting <n>", then "deleted <n>" | "shown <error>"
// On the server's order to leave: "ended".
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "client/output/sheetimport.h"
#include "client/output/workbook.h"
#include "client/records/Tfrmsfkjl_add.h"
#include "client/register/Tfrmhtgl_add.h"
#include "client/register/contractimport.h"
#include "client/register/contractlist.h"
#include "common/db/operators.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

void reply(const QString &line)
{
    QString flat = line;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace(u'\n', QLatin1String(" / "));
    std::fprintf(stdout, "%s\n", flat.toUtf8().constData());
    std::fflush(stdout);
}

QString shownTexts()
{
    QStringList texts;
    for (const Msg::Shown &box : Msg::takeShown())
        texts << box.text;
    return texts.join(u'|');
}

// Waits for the moment both workstations were given, so their saves meet at the database.
void waitUntil(const QStringList &words, int index)
{
    if (words.size() <= index)
        return;
    const qint64 wait = words[index].toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

void setText(QWidget *window, const char *name, const QString &text)
{
    QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(text);
}

void clickSave(QWidget *window)
{
    window->findChild<QAbstractButton *>(QStringLiteral("BtnSave"))->click();
}

class Probe : public QObject
{
public:
    explicit Probe(const QString &dir) : m_dm(dir), m_records(nullptr, QStringLiteral("sfkjl"))
    {
        connect(&m_dm, &TDM::endRequested, this, [] {
            reply(QStringLiteral("ended"));
            QCoreApplication::exit(0);
        });
    }

    void run(const QString &line)
    {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("connect"))
            connectToServer();
        else if (command == QLatin1String("port"))
            reply(QStringLiteral("port %1").arg(m_dm.link().localPort()));
        else if (command == QLatin1String("login"))
            login(words.value(1), words.value(2));
        else if (command == QLatin1String("contract"))
            addContract(words);
        else if (command == QLatin1String("payment"))
            addPayment(words);
        else if (command == QLatin1String("read"))
            read(words.value(1));
        else if (command == QLatin1String("import"))
            import(words.value(1));
        else if (command == QLatin1String("delete-all"))
            deleteAll();
        else
            reply(QStringLiteral("unknown ") + command);
    }

private:
    void connectToServer()
    {
        if (m_dm.start())
            m_dm.waitForDatabase(20000);
        reply(m_dm.isDatabaseOpen() ? QStringLiteral("port %1").arg(m_dm.link().localPort())
                                    : QStringLiteral("failed ") + shownTexts());
    }

    void login(const QString &name, const QString &password)
    {
        bool right = false;
        guarded(nullptr, [&] { right = operators::signIn(m_dm.db(), name, password) == operators::Check::Right; });
        if (right) {
            share::current_czy = name;
            share::login_ok = 1;
        }
        reply(right ? QStringLiteral("login ok") : QStringLiteral("login refused ") + shownTexts());
    }

    // Through the contract editor, as 新增合同 saves it.
    void addContract(const QStringList &words)
    {
        if (!guarded(nullptr, [&] { m_dm.UniQry1().open(QStringLiteral("select * from pactinfo where 1=0")); })) {
            reply(QStringLiteral("shown ") + shownTexts());
            return;
        }
        Tfrmhtgl_add editor(m_dm, m_dm.UniQry1(), Tfrmhtgl_add::Mode::Add);
        const QStringList fields{"Edthtbh=" + words.value(1),      QStringLiteral("Edthtmc=联调合同"),
                                 QStringLiteral("Cmbsflx=收款"),   QStringLiteral("Edthtjf=甲公司"),
                                 QStringLiteral("Edthtyf=乙公司"), QStringLiteral("Cmbhtzt=执行中"),
                                 "Edthtje=" + words.value(2)};
        for (const QString &field : fields)
            setText(&editor, field.section(u'=', 0, 0).toLatin1().constData(), field.section(u'=', 1));
        Msg::takeShown();
        waitUntil(words, 3);
        clickSave(&editor);
        reply(QStringLiteral("shown ") + shownTexts());
    }

    // Through the payment editor of the contract's record pane.
    void addPayment(const QStringList &words)
    {
        const bool opened = guarded(nullptr, [&] {
            m_dm.UniQry1().open(QStringLiteral("select * from pactinfo where htbh=?"), {words.value(1)});
            m_records.setDatabase(&m_dm.db());
            m_records.open(QStringLiteral("select * from sfkjl where htbh=? order by id"), {words.value(1)});
        });
        if (!opened) {
            reply(QStringLiteral("shown ") + shownTexts());
            return;
        }
        Tfrmsfkjl_add editor(m_dm, m_records, RecordMode::Add);
        setText(&editor, "Edtsfbh", words.value(2));
        setText(&editor, "Edtfpje", words.value(3));
        setText(&editor, "Edtsjje", words.value(3));
        Msg::takeShown();
        waitUntil(words, 4);
        clickSave(&editor);
        reply(QStringLiteral("shown ") + shownTexts());
    }

    void read(const QString &number)
    {
        QVariant name;
        if (!guarded(nullptr, [&] {
                name = m_dm.db().scalar(QStringLiteral("select htmc from pactinfo where htbh=?"), {number});
            }))
            reply(QStringLiteral("shown ") + shownTexts());
        else
            reply(name.isNull() ? QStringLiteral("none") : QStringLiteral("contract ") + name.toString());
    }

    void import(const QString &file)
    {
        sheetimport::Outcome outcome;
        const bool done = guarded(nullptr, [&] {
            const Sheet sheet = readFirstSheet(file);
            outcome = sheetimport::run(m_dm.db(), contractimport::table(), sheet.titles, sheet.rows, [](int row, int) {
                if (row % 100 == 0)
                    reply(QStringLiteral("progress %1").arg(row));
            });
        });
        if (!done)
            reply(QStringLiteral("shown ") + shownTexts());
        else if (!outcome.refusal.isEmpty())
            reply(QStringLiteral("refused ") + outcome.refusal);
        else
            reply(QStringLiteral("imported %1").arg(outcome.imported));
    }

    // Every contract at once, as a selection of the whole list is deleted.
    void deleteAll()
    {
        QStringList numbers;
        QString missing;
        const bool done = guarded(nullptr, [&] {
            QSqlQuery rows = m_dm.db().exec(QStringLiteral("select htbh from pactinfo order by id"));
            while (rows.next())
                numbers << rows.value(0).toString();
            reply(QStringLiteral("deleting %1").arg(numbers.size()));
            contractlist::deleteContracts(m_dm.db(), numbers, &missing);
        });
        reply(done ? QStringLiteral("deleted %1").arg(numbers.size()) : QStringLiteral("shown ") + shownTexts());
    }

    TDM m_dm;
    Dataset m_records;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pactprobe <folder of Cli_PactIni.ini>\n");
        return 2;
    }
    Msg::setAnswerUnasked(true);
    Probe probe(QString::fromLocal8Bit(argv[1]));
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, got);
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                probe.run(line);
        }
    });
    return QCoreApplication::exec();
}
