#pragma once
#include <QByteArray>
#include <QString>

// Code page 936: the encoding of the wire, the settings files and the logs.
namespace gbk {

// False when the Qt build cannot convert GBK (checked once at start-up by both programs).
bool available();

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

}  // namespace gbk
