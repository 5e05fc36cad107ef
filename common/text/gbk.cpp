/*
 * Converts text to and from GBK with Qt's named converters, made anew per call so no half-read
 * character carries over.
 */
#include "common/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

bool available()
{
    return QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid();
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

}  // namespace gbk
