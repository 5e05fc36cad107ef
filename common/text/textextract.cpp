#include "common/text/textextract.h"

#include "common/text/sheetstring.h"
#include "common/text/zipparts.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace textextract {
namespace {

// Thrown inside by the readers of a damaged file, the package's too; extract() turns it into the
// Failed state.
using Damaged = ZipParts::Damaged;

// Scanned pages are rendered at this resolution, and never larger than MaxRenderedSide pixels.
constexpr double OcrDpi = 200;
constexpr double MaxRenderedSide = 6000;

QString kindOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

bool isImage(const QString &kind)
{
    return QStringList{"png", "jpg", "jpeg", "tif", "tiff", "bmp"}.contains(kind);
}

// A .docx or .xlsx package, read through a private temporary copy (minizip opens files).
class Zip
{
public:
    explicit Zip(const QByteArray &bytes) : m_parts(copied(bytes), MaxUnpackedBytes) {}

    std::optional<QByteArray> part(const QString &name) const { return m_parts.part(name); }
    QStringList names() const { return m_parts.names(); }

private:
    QString copied(const QByteArray &bytes)
    {
        if (!m_copy.open() || m_copy.write(bytes) != bytes.size() || !m_copy.flush())
            throw Damaged();
        return m_copy.fileName();
    }

    QTemporaryFile m_copy;  // before m_parts, which reads it
    ZipParts m_parts;
};

void checkParsed(const QXmlStreamReader &xml)
{
    if (xml.hasError())
        throw Damaged();
}

// A break inside a paragraph, or the paragraph's end.
bool endsLine(const QXmlStreamReader &r)
{
    if (r.isStartElement())
        return r.name() == QLatin1String("br") || r.name() == QLatin1String("cr");
    return r.isEndElement() && r.name() == QLatin1String("p");
}

// A paragraph of a document is a line; tabs and breaks inside it are kept.
QString documentText(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("t"))
            text += r.readElementText();
        else if (r.isStartElement() && r.name() == QLatin1String("tab"))
            text += u'\t';
        else if (endsLine(r))
            text += u'\n';
    }
    checkParsed(r);
    return text;
}

// Each `element` (si: a shared string, is: an inline one) as a line.
QString stringsOf(const QByteArray &xml, QLatin1String element)
{
    QXmlStreamReader r(xml);
    QString text;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element)
            text += sheetStringText(r) + u'\n';
    }
    checkParsed(r);
    return text;
}

QString workbookText(const Zip &zip)
{
    QString text;
    if (const auto shared = zip.part(QStringLiteral("xl/sharedStrings.xml")))
        text += stringsOf(*shared, QLatin1String("si"));
    for (const QString &name : zip.names()) {
        if (name.startsWith(QLatin1String("xl/worksheets/"), Qt::CaseInsensitive) &&
            name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            text += stringsOf(zip.part(name).value_or(QByteArray()), QLatin1String("is"));
    }
    return text;
}

QString decodedWith(QStringDecoder decoder, const QByteArray &bytes)
{
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !decoder.isValid())
        throw Damaged();
    return text;
}

// A byte order mark names the encoding; without one UTF-8 when the bytes are valid UTF-8, else
// GB18030, which every byte sequence of GBK and GB2312 is.
QString plainText(const QByteArray &bytes)
{
    if (const auto marked = QStringConverter::encodingForData(bytes))
        return decodedWith(QStringDecoder(*marked), bytes);
    try {
        return decodedWith(QStringDecoder(QStringConverter::Utf8), bytes);
    } catch (const Damaged &) {
        return decodedWith(QStringDecoder("GB18030"), bytes);
    }
}

std::unique_ptr<Poppler::Document> pdfOf(const QByteArray &bytes)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
    if (!pdf || pdf->isLocked())
        throw Damaged();
    return pdf;
}

QString pageText(Poppler::Document &pdf, int index)
{
    const std::unique_ptr<Poppler::Page> page = pdf.page(index);
    return page ? page->text(QRectF()) : QString();
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

Result pdfText(const QByteArray &bytes)
{
    const auto pdf = pdfOf(bytes);
    QStringList pages;
    bool textless = false;
    for (int i = 0; i < pdf->numPages(); ++i) {
        pages << pageText(*pdf, i);
        textless = textless || isBlank(pages.last());
    }
    return {textless ? State::WaitingForOcr : State::Extracted, QStringLiteral("pdf"), pages.join(u'\n')};
}

bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// The OCR program puts a blank between Chinese characters; a word would not be found across it.
QString withoutBlanksBetweenWide(const QString &text)
{
    QString joined;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u' ' && !joined.isEmpty() && isWide(joined.back())) {
            qsizetype next = i;
            while (next < text.size() && text.at(next) == u' ')
                ++next;
            if (next < text.size() && isWide(text.at(next))) {
                i = next - 1;
                continue;
            }
        }
        joined += text.at(i);
    }
    return joined;
}

// The text the OCR program reads from an image file; nothing when it fails or takes too long.
std::optional<QString> recognised(const QString &imageFile)
{
    QProcess ocr;
    // one column of text: the automatic layout finds none in a short scan
    ocr.start(QStringLiteral("tesseract"),
              {imageFile, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("chi_sim+eng"),
               QStringLiteral("--psm"), QStringLiteral("4"), QStringLiteral("-c"),
               QStringLiteral("preserve_interword_spaces=1")});
    if (!ocr.waitForFinished(OcrTimeoutMs)) {
        ocr.kill();
        ocr.waitForFinished();
        return std::nullopt;
    }
    if (ocr.exitStatus() != QProcess::NormalExit || ocr.exitCode() != 0)
        return std::nullopt;
    return withoutBlanksBetweenWide(QString::fromUtf8(ocr.readAllStandardOutput()));
}

QTemporaryDir &checked(QTemporaryDir &dir)
{
    if (!dir.isValid())
        throw Damaged();
    return dir;
}

QString recognisedOrFail(const QString &imageFile)
{
    const std::optional<QString> text = recognised(imageFile);
    if (!text)
        throw Damaged();
    return *text;
}

// The image as it came, in a folder only this user may open, for the OCR program to read.
QString imageOcr(const QString &kind, const QByteArray &bytes)
{
    QTemporaryDir dir;
    QFile image(checked(dir).filePath(QStringLiteral("image.") + kind));
    if (!image.open(QIODevice::WriteOnly) || image.write(bytes) != bytes.size())
        throw Damaged();
    image.close();
    return recognisedOrFail(image.fileName());
}

QImage rendered(Poppler::Page &page)
{
    const QSizeF points = page.pageSizeF();
    const double longest = std::max(points.width(), points.height()) / 72.0;
    const double dpi = longest > 0 ? std::min(OcrDpi, MaxRenderedSide / longest) : OcrDpi;
    return page.renderToImage(dpi, dpi);
}

// Pages with a text layer keep it; the others are rendered and read.
QString pdfOcr(const QByteArray &bytes)
{
    const auto pdf = pdfOf(bytes);
    QTemporaryDir dir;
    const QString imageFile = checked(dir).filePath(QStringLiteral("page.png"));
    QStringList pages;
    for (int i = 0; i < pdf->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = pdf->page(i);
        const QString text = page ? page->text(QRectF()) : QString();
        if (!page || !isBlank(text)) {
            pages << text;
            continue;
        }
        if (!rendered(*page).save(imageFile, "PNG"))
            throw Damaged();
        pages << recognisedOrFail(imageFile);
    }
    return pages.join(u'\n');
}

Result readable(const QString &kind, const QByteArray &bytes)
{
    if (kind == QLatin1String("pdf"))
        return pdfText(bytes);
    if (kind == QLatin1String("docx"))
        return {State::Extracted, kind,
                documentText(Zip(bytes).part(QStringLiteral("word/document.xml")).value_or(""))};
    if (kind == QLatin1String("xlsx"))
        return {State::Extracted, kind, workbookText(Zip(bytes))};
    if (kind == QLatin1String("txt"))
        return {State::Extracted, kind, plainText(bytes)};
    if (isImage(kind))
        return {State::WaitingForOcr, QStringLiteral("ocr"), {}};
    return {};
}

}  // namespace

Result extract(const QString &fileName, const QByteArray &bytes)
{
    const QString kind = kindOf(fileName);
    try {
        return readable(kind, bytes);
    } catch (const Damaged &) {
        return {State::Failed, kind, {}};
    }
}

Result extractWithOcr(const QString &fileName, const QByteArray &bytes)
{
    Result result = extract(fileName, bytes);
    if (result.state != State::WaitingForOcr || !ocrAvailable())
        return result;
    const QString kind = kindOf(fileName);
    try {
        return {State::Extracted, QStringLiteral("ocr"),
                kind == QLatin1String("pdf") ? pdfOcr(bytes) : imageOcr(kind, bytes)};
    } catch (const Damaged &) {
        return {State::Failed, QStringLiteral("ocr"), result.text};
    }
}

bool ocrAvailable()
{
    static const bool available = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            return false;
        QProcess languages;
        languages.start(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
        return languages.waitForFinished(10000) &&
            QString::fromUtf8(languages.readAllStandardOutput()).split(u'\n').contains(QStringLiteral("chi_sim"));
    }();
    return available;
}

}  // namespace textextract
