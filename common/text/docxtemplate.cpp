/*
 * Fills the placeholders of a Word template held in memory and returns the finished document as
 * bytes. The package goes through a temporary folder, and its entries are walked in their stored
 * order: parts that hold text are parsed, filled and packed anew, while the others are copied
 * still compressed. A text part becomes a tree of nodes in which table rows are first repeated per
 * record and paragraphs filled, then line breaks are placed, and the tree is written back as XML.
 * Placeholders without a value stay in the text, and their names are gathered in one list over all
 * parts. A part that cannot be read, parsed or written fails the whole fill.
 */
#include "common/text/docxtemplate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>
#include <vector>

#include <unzip.h>
#include <zip.h>

namespace docxtemplate {
namespace {

// A part larger than this is no template's text: a zip bomb is refused, not unpacked.
constexpr qint64 MaxPartBytes = qint64(64) * 1024 * 1024;

// Deeper than any editor nests; the tree is walked recursively.
constexpr size_t MaxDepth = 256;

// A line break in a value; turned into <w:br/> once the placeholders are replaced.
constexpr QChar LineBreak = QChar(0x2028);

// These are compared with qualified names as the document writes them, because the parser does not
// resolve namespaces; the prefix is part of the match.
const QString Paragraph = QStringLiteral("w:p");
const QString RunText = QStringLiteral("w:t");
const QString TableRow = QStringLiteral("w:tr");

// The parts whose text is filled: the body, the headers, the footers and the notes.
bool holdsText(const QByteArray &partName)
{
    // Anchored at both ends so that neighbours such as "word/_rels/document.xml.rels" are left
    // alone; "word/header12.xml" matches, "word/styles.xml" does not.
    static const QRegularExpression parts(
        QStringLiteral("^word/(document|header[0-9]*|footer[0-9]*|footnotes|endnotes)\\.xml$"));
    return parts.match(QString::fromUtf8(partName)).hasMatch();
}

// ---- the XML of a part, kept whole so that it is written back as it came

struct Node
{
    enum class Kind { Element, Text, CData, Comment, Instruction };
    Kind kind = Kind::Element;
    QString name;  // qualified; the target of an instruction
    QXmlStreamAttributes attributes;
    QString text;  // characters; the data of an instruction
    // Held by value, so copying a node copies its whole subtree (repeated rows rely on this), and
    // a pointer to a child holds only until this vector grows or is replaced.
    std::vector<Node> children;
};

struct Tree
{
    QString version;
    bool standalone = false;
    bool declared = false;
    // A nameless holder that is not written itself: its children are the document element and the
    // comments and instructions beside it.
    Node root;
};

Node leaf(Node::Kind kind, const QString &name, const QString &text)
{
    Node n;
    n.kind = kind;
    n.name = name;
    n.text = text;
    return n;
}

// Namespaces are kept as the prefixes and declarations the editor wrote.
std::optional<Tree> parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // With this off, xmlns declarations arrive as ordinary attributes, so write() puts them back
    // like the rest.
    reader.setNamespaceProcessing(false);
    Tree tree;
    // The path from the root to the innermost open element. These pointers survive the growing
    // vectors because an open element is the last child of its parent, and the parent gets no
    // further child until that element is closed.
    std::vector<Node *> open{&tree.root};
    while (!reader.atEnd()) {
        Node &parent = *open.back();
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            tree.declared = true;
            tree.version = reader.documentVersion().toString();
            tree.standalone = reader.isStandaloneDocument();
            break;
        case QXmlStreamReader::StartElement: {
            Node element;
            element.name = reader.qualifiedName().toString();
            element.attributes = reader.attributes();
            parent.children.push_back(std::move(element));
            open.push_back(&parent.children.back());
            // The root holder counts as one entry, so 255 nested elements pass and the 256th is
            // refused. The recursive functions below rely on this limit; filling adds siblings but
            // no deeper levels.
            if (open.size() > MaxDepth)
                return std::nullopt;
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            parent.children.push_back(
                leaf(reader.isCDATA() ? Node::Kind::CData : Node::Kind::Text, QString(), reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            parent.children.push_back(leaf(Node::Kind::Comment, QString(), reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            parent.children.push_back(leaf(Node::Kind::Instruction, reader.processingInstructionTarget().toString(),
                                           reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    // The loop also ends on malformed or truncated XML, so only this check tells a complete tree
    // from a partial one.
    if (reader.hasError())
        return std::nullopt;
    return tree;
}

void write(QXmlStreamWriter &writer, const Node &node)
{
    switch (node.kind) {
    case Node::Kind::Element:
        writer.writeStartElement(node.name);
        for (const QXmlStreamAttribute &a : node.attributes)
            writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        for (const Node &child : node.children)
            write(writer, child);
        writer.writeEndElement();
        break;
    case Node::Kind::Text:
        writer.writeCharacters(node.text);
        break;
    case Node::Kind::CData:
        writer.writeCDATA(node.text);
        break;
    case Node::Kind::Comment:
        writer.writeComment(node.text);
        break;
    case Node::Kind::Instruction:
        writer.writeProcessingInstruction(node.name, node.text);
        break;
    }
}

QByteArray serialise(const Tree &tree)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    if (tree.declared) {
        if (tree.standalone)
            writer.writeStartDocument(tree.version, true);
        else
            writer.writeStartDocument(tree.version);
    }
    for (const Node &child : tree.root.children)
        write(writer, child);
    writer.writeEndDocument();
    return xml;
}

// ---- placeholders

using Lookup = std::function<std::optional<QString>(const QString &name)>;

// A name cannot contain braces, so in "{{{a}}}" the match is the inner "{{a}}" and one brace stays
// on each side of the value. An empty "{{}}" matches too, with an empty name.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
    return pattern;
}

QString textOf(const Node &runText)
{
    QString text;
    for (const Node &child : runText.children) {
        if (child.kind == Node::Kind::Text || child.kind == Node::Kind::CData)
            text += child.text;
    }
    return text;
}

// An emptied run text stays in the tree as an element without children, so the pointers and
// indexes that fillParagraph holds for the paragraph remain valid during its replacements.
void setText(Node &runText, const QString &text)
{
    runText.children.clear();
    if (!text.isEmpty())
        runText.children.push_back(leaf(Node::Kind::Text, QString(), text));
    // Word drops leading and trailing spaces of a run's text without it
    if (!runText.attributes.hasAttribute(QStringLiteral("xml:space")))
        runText.attributes.append(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// The run texts of a paragraph in reading order; a paragraph inside it (a text box) has its own.
void collectRunTexts(Node &node, std::vector<Node *> &texts)
{
    // The node passed in is not tested itself, so a paragraph can be given directly. Elements
    // between the texts, such as a tab, contribute no character; the collected pointers lead into
    // the tree and must not outlive a change to its child vectors.
    for (Node &child : node.children) {
        if (child.kind != Node::Kind::Element || child.name == Paragraph)
            continue;
        if (child.name == RunText)
            texts.push_back(&child);
        else
            collectRunTexts(child, texts);
    }
}

// Characters XML 1.0 cannot carry are dropped; line ends become breaks.
QString forDocument(QString value)
{
    // The pair goes first, otherwise "\r\n" would count as two line ends: "a\r\nb\rc" becomes
    // three lines, not four.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString kept;
    kept.reserve(value.size());
    for (const QChar c : std::as_const(value)) {
        if (c == u'\n')
            kept += LineBreak;
        else if (c >= u' ' || c == u'\t')
            kept += c;
    }
    return kept;
}

// A placeholder's place in the joined text of its paragraph, braces included and `end` exclusive,
// with the value that replaces it.
struct Span
{
    qsizetype start;
    qsizetype end;
    QString value;
};

// The value goes into the run where the placeholder starts, which keeps that run's look; the rest
// of the placeholder leaves the runs it spilled over into.
void replaceSpan(const std::vector<Node *> &texts, const std::vector<qsizetype> &starts, const Span &span)
{
    // Finds the last text starting at or before the position. Empty texts share their start with
    // the next one and are passed over: for "ab", "", "cd" the starts are 0, 2, 2, and position 2
    // gives the third.
    auto runAt = [&](qsizetype position) {
        size_t i = 0;
        while (i + 1 < starts.size() && starts[i + 1] <= position)
            ++i;
        return i;
    };
    // The end is exclusive and may already belong to the next run, so the last character of the
    // placeholder decides.
    const size_t first = runAt(span.start), last = runAt(span.end - 1);
    const QString firstText = textOf(*texts[first]);
    // With the texts "Dear {{na" and "me}}!" the starts are 0 and 9 and the span is 5 to 13. The
    // first text keeps its 5 leading characters and takes the value; the second is cut at 13 - 9 =
    // 4 and keeps "!".
    QString replaced = firstText.left(span.start - starts[first]) + span.value;
    if (first == last) {
        replaced += firstText.mid(span.end - starts[first]);
    } else {
        for (size_t i = first + 1; i < last; ++i)
            setText(*texts[i], QString());
        setText(*texts[last], textOf(*texts[last]).mid(span.end - starts[last]));
    }
    setText(*texts[first], replaced);
}

void fillParagraph(Node &paragraph, const Lookup &lookup, QStringList &unknown)
{
    std::vector<Node *> texts;
    collectRunTexts(paragraph, texts);
    // An editor may split one placeholder over several runs, so the search works on the joined
    // text, and `starts` leads each position back to its run.
    QString joined;
    std::vector<qsizetype> starts;
    for (const Node *t : texts) {
        starts.push_back(joined.size());
        joined += textOf(*t);
    }
    std::vector<Span> spans;
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(joined);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).trimmed();
        // An empty value still counts as found and removes the placeholder; only a missing one
        // leaves it standing and reports its name, once however often it occurs.
        if (const std::optional<QString> value = lookup(name))
            spans.push_back({m.capturedStart(), m.capturedEnd(), forDocument(*value)});
        else if (!unknown.contains(name))
            unknown << name;
    }
    // from the end, so that the positions before each replacement stay valid
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        replaceSpan(texts, starts, *span);
}

// The text of a node as its placeholders see it: paragraph by paragraph.
void collectText(Node &node, QString &text)
{
    // A paragraph's joined text comes before the same texts gathered again from its runs below, so
    // a placeholder split over runs is met whole first. The line end keeps the texts of
    // neighbouring nodes apart.
    std::vector<Node *> texts;
    collectRunTexts(node, texts);
    for (const Node *t : texts)
        text += textOf(*t);
    text += u'\n';
    for (Node &child : node.children) {
        if (child.kind == Node::Kind::Element)
            collectText(child, text);
    }
}

// The list a table row repeats: the first placeholder "列表.字段" that names a known list.
std::optional<QString> repeatedList(Node &row, const Values &values)
{
    QString text;
    collectText(row, text);
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1).trimmed();
        // The first dot separates list and field: "a.b.c" means field "b.c" of list "a". A name
        // starting with a dot has no list, and a name whose list is unknown is passed over in
        // favour of later ones.
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0 && values.lists.contains(name.left(dot)))
            return name.left(dot);
    }
    return std::nullopt;
}

// A field the record lacks falls through to the outer lookup, so rows inside a repeated row still
// see the enclosing record and finally the document's own fields. The record and the outer lookup
// are captured by value, so the result does not depend on the caller's variables.
Lookup recordLookup(const QString &list, const Record &record, const Lookup &outer)
{
    const QString prefix = list + u'.';
    return [prefix, record, outer](const QString &name) -> std::optional<QString> {
        if (name.startsWith(prefix)) {
            const auto field = record.constFind(name.mid(prefix.size()));
            if (field != record.constEnd())
                return *field;
        }
        return outer(name);
    };
}

// One pass over the tree, so that a value is never read for placeholders again.
void fillTree(Node &node, const Values &values, const Lookup &lookup, QStringList &unknown)
{
    // The children are gathered into a new vector because a row may turn into several or none,
    // which would upset a loop that changed the old one in place.
    std::vector<Node> children;
    children.reserve(node.children.size());
    for (Node &child : node.children) {
        if (child.kind != Node::Kind::Element) {
            children.push_back(std::move(child));
            continue;
        }
        const std::optional<QString> list = child.name == TableRow ? repeatedList(child, values) : std::nullopt;
        if (!list) {
            // This paragraph's own texts are filled here, and the descent below reaches paragraphs
            // nested in it, which collectRunTexts left out; so each one is filled exactly once.
            if (child.name == Paragraph)
                fillParagraph(child, lookup, unknown);
            fillTree(child, values, lookup, unknown);  // the paragraphs of its cells and text boxes
            children.push_back(std::move(child));
            continue;
        }
        // One copy of the row per record, in list order; an empty list removes the row. A header
        // row without a placeholder of a known list takes the branch above and stays single.
        for (const Record &record : values.lists.value(*list)) {
            Node copy = child;
            // The descent starts at the children of the copy, so the row itself is not tested for
            // a list again; testing it would repeat it without end.
            fillTree(copy, values, recordLookup(*list, record, lookup), unknown);
            children.push_back(std::move(copy));
        }
    }
    node.children = std::move(children);
}

// A run text holding line breaks becomes texts with <w:br/> between them, in the same run.
void placeBreaks(Node &node)
{
    std::vector<Node> children;
    children.reserve(node.children.size());
    for (Node &child : node.children) {
        // Children are handled before the node's own list is rebuilt, so the moved nodes are
        // already finished.
        placeBreaks(child);
        if (child.kind != Node::Kind::Element || child.name != RunText || !textOf(child).contains(LineBreak)) {
            children.push_back(std::move(child));
            continue;
        }
        // Empty lines are kept: a value with lines "a", "" and "b" gives three texts with two
        // breaks between them. They take the old text's place among the run's children and so keep
        // the run's formatting.
        const QStringList lines = textOf(child).split(LineBreak);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                children.push_back(leaf(Node::Kind::Element, QStringLiteral("w:br"), QString()));
            Node line;
            line.name = RunText;
            setText(line, lines[i]);
            children.push_back(std::move(line));
        }
    }
    node.children = std::move(children);
}

std::optional<QByteArray> fillPart(const QByteArray &xml, const Values &values, QStringList &unknown)
{
    std::optional<Tree> tree = parse(xml);
    if (!tree)
        return std::nullopt;
    const Lookup fields = [&values](const QString &name) -> std::optional<QString> {
        const auto found = values.fields.constFind(name);
        return found == values.fields.constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
    fillTree(tree->root, values, fields, unknown);
    // Only after the filling, which addresses texts by pointer and position and would lose them if
    // run texts were split earlier.
    placeBreaks(tree->root);
    return serialise(*tree);
}

// ---- the package

class Package
{
public:
    // A failed open leaves a null handle; callers ask isOpen() before using the other methods.
    explicit Package(const QString &file) : m_zip(unzOpen64(QFile::encodeName(file).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool first() { return unzGoToFirstFile(m_zip) == UNZ_OK; }
    bool next() { return unzGoToNextFile(m_zip) == UNZ_OK; }
    // Case-sensitive because of the last argument. It moves the same current entry that first()
    // and next() move, so a walk over all entries has to start with first() after it.
    bool locate(const char *name) { return unzLocateFile(m_zip, name, 1) == UNZ_OK; }

    bool current(unz_file_info64 &info, QByteArray &name)
    {
        // The first call learns the length of the name, the second fetches it into a buffer of
        // exactly that size; the terminating zero is the one QByteArray keeps behind its data.
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        name.resize(qsizetype(info.size_filename));
        return unzGetCurrentFileInfo64(m_zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) == UNZ_OK;
    }

    // The current part unpacked, or as it is stored (raw) with its method and level.
    std::optional<QByteArray> read(bool raw, int *method = nullptr, int *level = nullptr)
    {
        if (unzOpenCurrentFile2(m_zip, method, level, raw ? 1 : 0) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        char buffer[65536];
        int got = 0;
        // The size is checked while unpacking, not taken from the entry's header, so reading stops
        // at most one buffer past the limit. A part of exactly 64 MiB still passes.
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0 && bytes.size() <= MaxPartBytes)
            bytes.append(buffer, got);
        // a wrong checksum shows only when the part is closed
        const bool closed = unzCloseCurrentFile(m_zip) == UNZ_OK;
        // Raw bytes are still compressed, while the checksum belongs to the unpacked content, so
        // the result of closing counts only for unpacked reads. The size limit applies to both
        // kinds.
        if (got < 0 || bytes.size() > MaxPartBytes || (!raw && !closed))
            return std::nullopt;
        return bytes;
    }

private:
    unzFile m_zip;
};

zip_fileinfo entryInfo(const unz_file_info64 &info)
{
    // The date is carried over in DOS form; minizip uses it when it is not zero and then ignores
    // the broken-down date left zero here.
    zip_fileinfo z{};
    z.dosDate = info.dosDate;
    z.internal_fa = info.internal_fa;
    z.external_fa = info.external_fa;
    return z;
}

bool copyRaw(Package &in, zipFile out, const QByteArray &name, const unz_file_info64 &info)
{
    int method = 0, level = 0;
    const std::optional<QByteArray> stored = in.read(true, &method, &level);
    if (!stored)
        return false;
    const zip_fileinfo z = entryInfo(info);
    const int zip64 = info.uncompressed_size >= 0xffffffffu ? 1 : 0;
    // The 1 after the level opens the entry in raw mode: the bytes are stored as given, so method
    // and level must be those reported by the read, and closing needs the original size and
    // checksum, which minizip cannot work out from compressed data.
    return zipOpenNewFileInZip2_64(out, name.constData(), &z, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                   zip64) == ZIP_OK &&
        zipWriteInFileInZip(out, stored->constData(), unsigned(stored->size())) == ZIP_OK &&
        zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK;
}

bool writePacked(zipFile out, const QByteArray &name, const unz_file_info64 &info, const QByteArray &bytes)
{
    const zip_fileinfo z = entryInfo(info);
    // The text has changed, so it is deflated afresh and minizip computes the new sizes and
    // checksum; only the date and file attributes come from the old entry.
    return zipOpenNewFileInZip64(out, name.constData(), &z, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
        zipWriteInFileInZip(out, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
        zipCloseFileInZip(out) == ZIP_OK;
}

// minizip reads and writes files; the bytes pass through a private folder of their own.
bool saveTo(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Flushing brings out a failed write, such as on a full disk, before minizip opens the file by
    // its path.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString damaged()
{
    return QStringLiteral("模板文件已损坏或不是 Word 文档（.docx）。");
}

}  // namespace

// Tests only that the bytes open as a zip with a main document part; its XML is not parsed, so
// fill() can still fail on a file accepted here.
bool isDocx(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.docx"));
    if (!dir.isValid() || !saveTo(path, bytes))
        return false;
    Package package(path);
    return package.isOpen() && package.locate("word/document.xml");
}

Result fill(const QByteArray &docx, const Values &values)
{
    Result result;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("template.docx")),
                  target = dir.filePath(QStringLiteral("filled.docx"));
    if (!dir.isValid() || !saveTo(source, docx)) {
        result.error = QStringLiteral("无法写入临时文件夹。");
        return result;
    }
    // Declared after the temporary folder, so it is destroyed first and the file is closed before
    // the folder is removed.
    Package in(source);
    // locate() leaves the main part as the current entry; first() goes back to the start so that
    // no entry is skipped.
    if (!in.isOpen() || !in.locate("word/document.xml") || !in.first()) {
        result.error = damaged();
        return result;
    }
    zipFile out = zipOpen64(QFile::encodeName(target).constData(), APPEND_STATUS_CREATE);
    bool ok = out != nullptr;
    do {
        unz_file_info64 info;
        QByteArray name;
        // Once a step fails, `ok` stays false, the remaining steps are passed over and the loop
        // ends.
        ok = ok && in.current(info, name);
        if (ok && holdsText(name)) {
            const std::optional<QByteArray> xml = in.read(false);
            const std::optional<QByteArray> filled = xml ? fillPart(*xml, values, result.unknown) : std::nullopt;
            ok = filled && writePacked(out, name, info, *filled);
        } else if (ok) {
            ok = copyRaw(in, out, name, info);
        }
    } while (ok && in.next());
    // Closing writes the zip's central directory, so it must come before the result is read back;
    // it also happens after a failure, to release the handle.
    if (out && zipClose(out, nullptr) != ZIP_OK)
        ok = false;
    QFile written(target);
    if (!ok || !written.open(QIODevice::ReadOnly)) {
        result.error = damaged();
        // Names gathered before the failure would describe only some of the parts, so a failed
        // result carries just the error.
        result.unknown.clear();
        return result;
    }
    result.document = written.readAll();
    return result;
}

}  // namespace docxtemplate
