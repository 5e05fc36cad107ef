#pragma once
#include <QTcpServer>

// A loopback port that nothing listens on at this moment.
inline quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
