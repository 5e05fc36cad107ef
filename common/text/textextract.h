#pragma once
#include <QByteArray>
#include <QString>

// The searchable text of a stored file, by the kind its name says: PDF (poppler), .docx and
// .xlsx (their XML parts), .txt (UTF-8, else GB18030), and through OCR scanned PDF pages and
// images. Damaged or hostile files give the Failed state, never a crash. Thread-safe: the
// workstation and the server run it in the background.
namespace textextract {

// Kept as these numbers in the database.
enum class State { Extracted = 0, WaitingForOcr = 1, Failed = 2 };

struct Result
{
    State state = State::Extracted;
    QString extractor;  // "pdf", "docx", "xlsx", "txt", "ocr"; empty for a kind that has no text
    QString text;
};

// The most a part of a .docx or .xlsx may unpack to: a zip bomb stops here.
constexpr qint64 MaxUnpackedBytes = qint64(64) * 1024 * 1024;
// The longest one OCR run may take.
constexpr int OcrTimeoutMs = 120000;

// What can be read without OCR, quickly. Images, and PDFs with a page that has no text, are
// WaitingForOcr (with the text of the other pages).
Result extract(const QString &fileName, const QByteArray &bytes);
// extract(), then OCR when it waits for it: takes seconds, never on the UI thread.
Result extractWithOcr(const QString &fileName, const QByteArray &bytes);

// Whether the OCR program with the simplified-Chinese data is installed.
bool ocrAvailable();

}  // namespace textextract
