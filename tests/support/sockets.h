#pragma once
#include <QByteArray>
#include <QSignalSpy>
#include <QTcpSocket>

// The bytes of the next read, or empty when none came within `milliseconds`.
inline QByteArray nextRead(QTcpSocket &socket, int milliseconds = 5000)
{
    if (socket.bytesAvailable() == 0) {
        QSignalSpy spy(&socket, &QTcpSocket::readyRead);
        if (!spy.wait(milliseconds))
            return {};
    }
    return socket.readAll();
}

// Whether anything came, counting bytes already buffered (waitForReadyRead waits for new ones).
inline bool answered(QTcpSocket &socket)
{
    return socket.bytesAvailable() > 0 || socket.waitForReadyRead(200);
}
