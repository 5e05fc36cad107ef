/*
 * Collects text by recursing into runs and stops on the element's end tag; malformed XML yields
 * partial text, with the error left in the reader.
 */
#include "common/text/sheetstring.h"

#include <QXmlStreamReader>

QString sheetStringText(QXmlStreamReader &reader)
{
    QString text;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("t"))
            text += reader.readElementText();
        else if (reader.name() == QLatin1String("r"))
            text += sheetStringText(reader);
        else
            reader.skipCurrentElement();
    }
    return text;
}
