#pragma once
#include <QByteArray>
#include <QString>

// .docx to PDF through LibreOffice, when this computer has it.
namespace pdfconversion {

// The LibreOffice program found on PATH (soffice, then libreoffice); empty when there is none.
QString program();

// Why no PDF can be made here: shown beside the choice of a PDF.
QString missingProgramText();

struct Result
{
    QByteArray pdf;  // empty when it failed
    QString error;
};

// Converts in a folder of its own with a LibreOffice profile of its own, so that a LibreOffice the
// operator has open does not take the job; gives up after `timeoutMs`.
Result toPdf(const QByteArray &docx, int timeoutMs = 120000);

}  // namespace pdfconversion
