/*
 * Checks how a report layout is taken apart into the files it includes: what each part is called,
 * which files count and in what order, and which other layouts of the folder share a part. The
 * tests that need files build a temporary folder of small layouts and band files, hand a path in
 * it to the layoutparts functions and compare the answer with a fixed list. Layouts are made from
 * include names alone, so the order of those names decides the expected order of the parts.
 */
#include "client/output/layoutparts.h"
#include "client/output/reportlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A report folder: files by their names in it.
struct Folder
{
    QTemporaryDir dir;

    // QFile::open makes no folders, so common has to exist before a test writes a name such as
    // common/a.html.
    Folder() { QDir(dir.path()).mkpath(QStringLiteral("common")); }
    void write(const QString &name, const QString &text) const
    {
        QFile f(dir.filePath(name));
        // Stops the whole run: with a file left unwritten, a later mismatch would look like a
        // wrong answer of layoutparts.
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(name));
    }
    QString file(const QString &name) const { return dir.filePath(name); }
};

QString includes(const QStringList &names)
{
    QString text;
    for (const QString &name : names)
        text += QStringLiteral("<include file=\"%1\"/>\n").arg(name);
    return text;
}

// The report element is what makes a file a layout here; includes() without it gives the text of a
// band file that only pulls in others.
QString layout(const QStringList &included)
{
    return QStringLiteral("<report dataset=\"RMDBDataSet1\">\n%1</report>\n").arg(includes(included));
}

}  // namespace

class TestLayoutParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a file's text with the name expected for it. The fallback, claims.html, is
    // the last piece of the path given below, without its folder.
    void namesFromTheFirstLinesComment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("up to a colon") << "<!-- 页眉：每张报表的信头。 -->\n<band kind=\"text\">x</band>"
                                       << "页眉";
        QTest::newRow("a Latin colon") << "<!--Letterhead: the company -->"
                                       << "Letterhead";
        QTest::newRow("up to a full stop") << "<!-- 签字盖章栏。双方名称 -->"
                                           << "签字盖章栏";
        QTest::newRow("the whole comment") << "  <!-- 索赔记录 -->"
                                           << "索赔记录";
        QTest::newRow("no comment") << "<band kind=\"text\">x</band>"
                                    << "claims.html";
        QTest::newRow("a comment on a later line") << "<band kind=\"text\">x</band>\n<!-- 索赔记录 -->"
                                                   << "claims.html";
        QTest::newRow("an empty comment") << "<!--  -->"
                                          << "claims.html";
    }
    void namesFromTheFirstLinesComment()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(layoutparts::nameOf(text, QStringLiteral("common/claims.html")), name);
    }

    // Each included file once, in the order the report engine comes to it; what is not there, or
    // only in a comment, is no part.
    void partsAsTheEngineIncludesThem()
    {
        Folder f;
        // The walk goes depth first. list.html leads to a, a leads to c and b; a's include of
        // itself and the layout's own include of b add nothing, since both files are already in
        // the list; missing.html is dropped. The result is list, a, c, b, pagefooter.
        f.write(QStringLiteral("list.html"),
                layout({"common/a.html", "common/b.html", "common/missing.html", "common/pagefooter.html"}) +
                    QStringLiteral("<!-- <include file=\"common/old.html\"/> -->"));
        f.write(QStringLiteral("common/a.html"),
                QStringLiteral("<!-- 甲：外层 -->\n") + includes({"common/c.html", "common/b.html", "common/a.html"}));
        f.write(QStringLiteral("common/b.html"), QStringLiteral("<band kind=\"text\">b</band>"));
        f.write(QStringLiteral("common/c.html"), QStringLiteral("<band kind=\"text\">c</band>"));
        f.write(QStringLiteral("common/old.html"), QStringLiteral("<band kind=\"text\">old</band>"));
        const QList<LayoutPart> parts = layoutparts::read(f.file(QStringLiteral("list.html")));
        QStringList found;
        for (const LayoutPart &p : parts)
            found << p.include + u'|' + layoutparts::labelOf(p);
        // Each entry joins the include name and the label with a bar. The layout itself comes
        // first, and its include name is empty because nothing includes it.
        QCOMPARE(
            found,
            (QStringList{"|本报表（list.html）", "common/a.html|共用：甲（common/a.html）",
                         "common/c.html|共用：c.html（common/c.html）", "common/b.html|共用：b.html（common/b.html）",
                         "common/pagefooter.html|共用：页脚（common/pagefooter.html）"}));
        // Index 3 is b, reached through a.html before the layout's own include of it; the text is
        // the file's content, unchanged.
        QCOMPARE(parts[3].text, QStringLiteral("<band kind=\"text\">b</band>"));
        QCOMPARE(QFileInfo(parts[1].file).canonicalFilePath(),
                 QFileInfo(f.file(QStringLiteral("common/a.html"))).canonicalFilePath());
        // not beside the layout: the installed one, which the engine prints
        const QString installed = QFileInfo(ReportLayout::installedFile(QStringLiteral("README"))).absolutePath();
        QCOMPARE(QFileInfo(parts[4].file).canonicalFilePath(),
                 QFileInfo(installed + QStringLiteral("/common/pagefooter.html")).canonicalFilePath());
    }

    void anUnreadableLayoutHasNoParts()
    {
        Folder f;
        QVERIFY(layoutparts::read(f.file(QStringLiteral("gone.html"))).isEmpty());
    }

    void otherLayoutsIncludingAPart_data()
    {
        // The expected names are compared in order, so a change in how the folder is listed would
        // show here too.
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("directly and through another file")
            << "common/b.html" << QStringList{"direct.html", "nested.html"};
        QTest::newRow("only through another file") << "common/c.html" << QStringList{"nested.html"};
        QTest::newRow("by the edited layout alone") << "common/only.html" << QStringList{};
    }
    void otherLayoutsIncludingAPart()
    {
        QFETCH(QString, part);
        QFETCH(QStringList, others);
        Folder f;
        // list.html plays the layout being edited and is left out of the answer although it
        // includes the part, so common/only.html gets an empty list.
        f.write(QStringLiteral("list.html"), layout({"common/b.html", "common/only.html"}));
        f.write(QStringLiteral("direct.html"), layout({"common/b.html"}));
        f.write(QStringLiteral("nested.html"), QStringLiteral("<!-- 合同 -->\n") + layout({"common/a.html"}));
        f.write(QStringLiteral("unrelated.html"), layout({}));
        f.write(QStringLiteral("bands.html"), includes({"common/b.html"}));  // not a layout
        f.write(QStringLiteral("common/a.html"), includes({"common/c.html", "common/b.html"}));
        f.write(QStringLiteral("common/b.html"), QStringLiteral("<band kind=\"text\">b</band>"));
        f.write(QStringLiteral("common/c.html"), QStringLiteral("<band kind=\"text\">c</band>"));
        f.write(QStringLiteral("common/only.html"), QStringLiteral("<band kind=\"text\">o</band>"));
        // Built by hand with just the include name and the file path filled in, instead of being
        // taken from read().
        const LayoutPart shared{part, f.file(part), QString(), QString()};
        QCOMPARE(layoutparts::otherLayoutsIncluding(shared, f.file(QStringLiteral("list.html"))), others);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the generated moc code has to be included
// below it.
QTEST_MAIN(TestLayoutParts)
#include "tst_layoutparts.moc"
