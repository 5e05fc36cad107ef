#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A layout file or a file of shared bands it includes: what the designer edits as one part and
// saves where it was read from.
struct LayoutPart
{
    QString include;  // as the <include> names it; empty for the layout itself
    QString file;     // where it was read from
    QString name;     // what a clerk calls an included file
    QString text;     // as read
};

namespace layoutparts {

// The layout, then every file it includes, each once, in the order the report engine comes to
// them (a file's own includes right after it). Empty when the layout cannot be read; an included
// file that cannot be read is left out, the preview says why.
QList<LayoutPart> read(const QString &layoutFile);

// The files `text` includes and theirs in turn, as read from `folder` (the layout's), but those
// `known` by their include names; each once, in the engine's order. They become known.
QList<LayoutPart> includedBy(const QString &text, const QString &folder, QSet<QString> &known);

// The file names the text's <include> elements give, in their order; none from comments.
QStringList includesOf(const QString &text);

// What a clerk calls an included file: the comment on its first line up to a colon or a full
// stop ("页眉" of "<!-- 页眉：每张报表的信头 -->"), else its file name.
QString nameOf(const QString &text, const QString &include);

// "本报表（list.html）", "共用：页眉（common/pageheader.html）".
QString labelOf(const LayoutPart &part);

// The other layouts (files with a <report>) in the part's report folder that include it too,
// directly or through another included file; their file names. `layoutFile` is the one being
// edited, which does not count.
QStringList otherLayoutsIncluding(const LayoutPart &part, const QString &layoutFile);

// Writes the text whole or not at all.
bool write(const QString &file, const QString &text);

}  // namespace layoutparts
