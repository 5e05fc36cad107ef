#pragma once
#include <QString>

// Blanks and control characters (everything up to U+0020) off both ends, as the stored texts,
// the wire and the short-code table have always been trimmed.
QString trimBlanks(const QString &text);
