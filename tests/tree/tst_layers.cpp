/*
 * Parses the layer rules once into a shared table and asks it, for each pair of folders where one
 * uses the other, whether that use may stand. Paths are cut down to folders first, since the rules
 * know folders and not files. One test feeds the table known pairs, the other two collect pairs by
 * regular expression from sources and forms and from CMake files. Refusals come back as text, so
 * an empty string means allowed, and the tests gather them to report all in one run.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

// The layers written down in cmake/layers.txt, held against every include and every link of the
// source tree.
namespace {

const QString Root = QStringLiteral(PACT_SOURCE_DIR);
const QStringList Branches{"client", "common", "server"};

// An unreadable file ends the run, as empty text would pass for a file that includes nothing.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// "client/output/report.h" lies in "client/output"; "client/main.cpp" in "client".
QString folderOf(const QString &path)
{
    const QStringList parts = path.split(u'/');
    return parts.size() > 2 ? parts[0] + u'/' + parts[1] : parts[0];
}

// The part before the first slash: "client" for "client/output", and also for plain "client".
QString branchOf(const QString &folder)
{
    return folder.section(u'/', 0, 0);
}

// Each rule line is one layer, lowest first, and its folders are peers. A line such as "only
// common/provision: server" takes no layer number; it limits which branches may use that folder.
class Layers
{
public:
    explicit Layers(const QString &text)
    {
        int layer = 0;
        for (const QString &raw : text.split(u'\n')) {
            // Cuts the comment off and collapses runs of blanks, so that splitting at single
            // spaces below gives no empty folder names.
            const QString line = raw.section(u'#', 0, 0).simplified();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("only "))) {
                const QString folder = line.mid(5).section(u':', 0, 0).trimmed();
                m_onlyFor[folder] = line.section(u':', 1).split(u' ', Qt::SkipEmptyParts);
                continue;
            }
            for (const QString &folder : line.split(u' '))
                m_layer[folder] = layer;
            ++layer;
        }
    }

    // Why `from` may not use `to`; empty when it may.
    QString refusal(const QString &from, const QString &to) const
    {
        if (from == to)
            return {};
        // Comes after the test for equality, so a folder without a layer may still use itself.
        // Past this loop both lookups in m_layer are sure to find an entry.
        for (const QString &folder : {from, to}) {
            if (!m_layer.contains(folder))
                return folder + QStringLiteral(" has no layer");
        }
        // Holds whatever the layer numbers say: common/db may not use client/foundation even if
        // that lay lower.
        if (branchOf(to) != branchOf(from) && branchOf(to) != QLatin1String("common"))
            return QStringLiteral("the client and the server share only common/");
        const QStringList only = m_onlyFor.value(to);
        if (!only.isEmpty() && !only.contains(branchOf(from)))
            return to + QStringLiteral(" is for ") + only.join(QStringLiteral(", ")) + QStringLiteral(" only");
        // Equal numbers are refused too, so folders on the same line can't use each other.
        if (m_layer[to] >= m_layer[from])
            return to + QStringLiteral(" is not below ") + from;
        return {};
    }

private:
    QHash<QString, int> m_layer;
    // Folder to the branches that may use it; a folder with no entry is open to each branch the
    // other rules let through.
    QHash<QString, QStringList> m_onlyFor;
};

// Read at the first call and kept for the rest of the run.
const Layers &layers()
{
    static const Layers read(readText(Root + QStringLiteral("/cmake/layers.txt")));
    return read;
}

// Every file of the branches with `suffixes`, relative to the root.
QStringList filesOf(const QStringList &suffixes)
{
    QStringList files;
    for (const QString &branch : Branches) {
        QDirIterator it(Root + u'/' + branch, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(Root).relativeFilePath(it.next());
            for (const QString &suffix : suffixes) {
                if (path.endsWith(suffix))
                    files << path;
            }
        }
    }
    // QDirIterator promises no order; sorting keeps the reports the same from run to run.
    files.sort();
    return files;
}

// The project headers a source file or form includes ("ui_x.h" and system headers are not ours).
QStringList includesOf(const QString &text)
{
    // The backslash before the closing quote keeps the raw string from ending there, because a
    // parenthesis followed directly by a quote is its terminator. Group 1 is filled by an include,
    // group 2 by a form's header element.
    static const QRegularExpression include(
        QStringLiteral(R"(#include\s+"([^"]+/[^"]+)\"|<header>([^<]+/[^<]+)</header>)"));
    QStringList headers;
    for (auto it = include.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        headers << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    return headers;
}

// Each target a CMakeLists.txt defines or links, with its folder, and the pact_ libraries it links.
struct Target
{
    QString name, folder;
    QStringList links;
};

QList<Target> targetsOf(const QString &cmakeFile)
{
    static const QRegularExpression call(QStringLiteral(R"((pact_library|target_link_libraries)\(\s*(\w+)([^)]*)\))"));
    const QString folder = folderOf(cmakeFile);
    QList<Target> targets;
    for (auto it = call.globalMatch(readText(Root + u'/' + cmakeFile)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList words = m.captured(3).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Drops what stands before LIBS, such as source names. Without LIBS indexOf gives -1, so
        // mid(0) keeps all the words and the pact_ filter below does the sorting out.
        if (m.captured(1) == QLatin1String("pact_library"))
            words = words.mid(words.indexOf(QStringLiteral("LIBS")) + 1);
        targets.append({m.captured(2), folder, words.filter(QRegularExpression(QStringLiteral("^pact_")))});
    }
    return targets;
}

}  // namespace

class TestLayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("down") << "client/register"
                              << "client/foundation" << true;
        QTest::newRow("to common") << "server/windows"
                                   << "common/widgets" << true;
        QTest::newRow("itself") << "client/output"
                                << "client/output" << true;
        QTest::newRow("up") << "client/foundation"
                            << "client/register" << false;
        QTest::newRow("side by side") << "client/output"
                                      << "client/maintenance" << false;
        QTest::newRow("common into a program") << "common/db"
                                               << "client/foundation" << false;
        QTest::newRow("server into the client") << "client/register"
                                                << "server/core" << false;
        QTest::newRow("client into the server") << "server/windows"
                                                << "client/foundation" << false;
        QTest::newRow("provisioning in the client") << "client/register"
                                                    << "common/provision" << false;
        QTest::newRow("provisioning in the server") << "server/core"
                                                    << "common/provision" << true;
        QTest::newRow("a folder without a layer") << "client/newfolder"
                                                  << "common/db" << false;
    }
    void rules()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(layers().refusal(from, to).isEmpty(), allowed);
    }

    void noFileIncludesUpward()
    {
        QStringList wrong;
        const QStringList files = filesOf({".h", ".cpp", ".ui"});
        // Guards against a wrong root, where no files would be found and the test would pass
        // without checking anything.
        QVERIFY(files.size() > 300);
        for (const QString &file : files) {
            for (const QString &header : includesOf(readText(Root + u'/' + file))) {
                const QString why = layers().refusal(folderOf(file), folderOf(header));
                if (!why.isEmpty())
                    wrong << file + QStringLiteral(" includes ") + header + QStringLiteral(": ") + why;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void noLibraryLinksUpward()
    {
        QList<Target> targets;
        for (const QString &file : filesOf({"CMakeLists.txt"}))
            targets << targetsOf(file);
        // Built from all the CMake files before any link is judged, since a library may be defined
        // in a file read later than the one linking it.
        QHash<QString, QString> folderOfLibrary;
        for (const Target &t : targets)
            folderOfLibrary.insert(t.name, t.folder);
        // Shows that the pattern still finds targets; with none, the loop below would have nothing
        // to refuse.
        QVERIFY(folderOfLibrary.contains(QStringLiteral("pact_register")));
        QStringList wrong;
        for (const Target &t : targets) {
            for (const QString &library : t.links) {
                // A library found in no call stands in as its own folder name, so it is reported
                // as having no layer unless the rules list that name.
                const QString why = layers().refusal(t.folder, folderOfLibrary.value(library, library));
                if (!why.isEmpty())
                    wrong << t.name + QStringLiteral(" links ") + library + QStringLiteral(": ") + why;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

// The checks only read text, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
