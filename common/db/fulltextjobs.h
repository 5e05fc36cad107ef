#pragma once
#include <QByteArray>
#include <QString>

class Database;

// Reading the text of stored files in the background, one file at a time on a thread of its own,
// each job with a database connection of its own: no operator waits for a PDF or for OCR. A job
// that fails leaves a warning in the log and the content waiting for the next pass.
namespace fulltextjobs {

// Reads a new content's text (with OCR where it is installed) and stores it.
void start(Database &db, const QString &sha256, const QString &fileName, const QByteArray &bytes);
// Starts, at most `limit`, the contents with no text yet and, where OCR is installed, those
// waiting for it; the job reads the content itself. The number started.
int startWaiting(Database &db, int limit);
// Finds out in the background whether OCR is installed (asking tesseract may take seconds), so
// that startWaiting, called later, does not wait for it.
void prepare();
// Until every job started has ended.
void waitForAll();

}  // namespace fulltextjobs
