// The programs' own dialogs and Qt's speak Chinese on a machine whose locale is C.
#include "common/widgets/application.h"
#include "common/widgets/filedialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// The cells of the file dialog's detail view while it is open, row by row, "name|size|kind|date".
QStringList detailRows(QFileDialog *dialog, QStringList *titles)
{
    // Qt's widget-based dialog gives its detail view this object name; a dialog drawn by the
    // platform has no such child.
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QAbstractItemModel *model = view->model();
    const QModelIndex folder = view->rootIndex();
    // The file system model reads a folder in the background, so its rows come late. Waiting for
    // two fits the one file and one folder the caller made; after five seconds without them the
    // result and the titles stay empty, and the caller's comparisons fail.
    if (!QTest::qWaitFor([&] { return model->rowCount(folder) == 2; }, 5000))
        return {};
    for (int c = 0; c < 4; ++c)
        *titles << model->headerData(c, Qt::Horizontal).toString();
    QStringList rows;
    for (int r = 0; r < model->rowCount(folder); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << model->index(r, c, folder).data().toString();
        rows << cells.join(u'|');
    }
    // Sorting the joined text makes the order independent of the view's: "a.txt|…" comes before
    // "合同|…", as Latin letters have lower codes.
    rows.sort();
    return rows;
}

}  // namespace

class TestChinese : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theLocaleIsChinese()
    {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().standaloneMonthName(12), QStringLiteral("十二月"));
        QCOMPARE(QLocale().dayName(1), QStringLiteral("星期一"));
        // Digits stay ungrouped: no "1,234,567".
        QCOMPARE(QLocale().toString(1234567), QStringLiteral("1234567"));
    }

    void calendarsAreChinese()
    {
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 12, 14));
        calendar.show();
        // The object name Qt gives the button that shows the selected date's month, here December.
        auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("十二月"));
        QCOMPARE(calendar.locale().language(), QLocale::Chinese);
    }

    // Texts of Qt's own windows, as its translation has them.
    void qtSpeaksChinese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("file dialog") << "QFileDialog"
                                     << "&Open";
        QTest::newRow("file dialog's file name") << "QFileDialog"
                                                 << "File &name:";
        QTest::newRow("print dialog") << "QPrintDialog"
                                      << "Print";
        QTest::newRow("colour dialog") << "QColorDialog"
                                       << "Select Color";
        QTest::newRow("button") << "QPlatformTheme"
                                << "Cancel";
    }
    void qtSpeaksChinese()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        // translate() hands back the source itself when no translator knows the pair, so a
        // differing text proves a translation. Context and source must match Qt's exactly, the "&"
        // included.
        const QString text = QCoreApplication::translate(qPrintable(context), qPrintable(source));
        QVERIFY2(text != source, qPrintable(text));
    }

    void contextMenusAreChinese()
    {
        QLineEdit field;
        // The caller owns the menu this creates.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);  // without the key
        }
        QVERIFY(!texts.isEmpty());
        // Three Latin letters in a row mark an untranslated text; a lone mnemonic as in "(&U)"
        // passes.
        for (const QString &text : texts)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))), qPrintable(text));
    }

    // The file dialog's titles, kinds and dates as the rest of the programs show them.
    void fileDialogsAreChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("合同")));
        QFile file(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();
        const QString modified = QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));

        QStringList titles, rows;
        // openFileName blocks until the dialog closes, so the reading is queued beforehand and
        // runs in the dialog's event loop. Without the reject() at its end the call below would
        // not return. The captured locals outlive that call.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setViewMode(QFileDialog::Detail);
            rows = detailRows(dialog, &titles);
            dialog->reject();
        });
        // A rejected dialog gives an empty path.
        QCOMPARE(FileDialog::openFileName(nullptr, QStringLiteral("打开"), dir.path(), QStringLiteral("*")), QString());
        QCOMPARE(titles, (QStringList{"名称", "大小", "类型", "修改日期"}));
        QCOMPARE(rows.size(), 2);
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        // detailRows sorted them: the file first, the folder second.
        const QStringList fileRow = rows[0].split(u'|'), folderRow = rows[1].split(u'|');
        QCOMPARE(fileRow[0], QStringLiteral("a.txt"));
        // 2048 bytes must read as the application's locale writes them, not as a fixed text here.
        QCOMPARE(fileRow[1], QLocale().formattedDataSize(2048));
        QVERIFY2(!fileRow[2].isEmpty() && !fileRow[2].contains(latin), qPrintable(fileRow[2]));
        QCOMPARE(fileRow[3], modified);
        QCOMPARE(folderRow[0], QStringLiteral("合同"));
        QCOMPARE(folderRow[2], QStringLiteral("文件夹"));
    }
};

// The variables must be set before QApplication exists, because Qt takes the system locale from
// them. useChineseInterface needs the application and has to run before the tests, which check
// what it set up.
int main(int argc, char **argv)
{
    // whatever the machine says
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qputenv("LANGUAGE", "C");
    QApplication app(argc, argv);
    useChineseInterface(app);
    TestChinese test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chinese.moc"
