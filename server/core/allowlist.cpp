/*
 * Turns the allow text into address ranges and tests a caller's address against them one by one.
 * With no ranges, admits() returns false.
 */
#include "server/core/allowlist.h"

#include <QRegularExpression>

AllowList AllowList::parse(const QString &text, QStringList *rejected)
{
    AllowList list;
    for (const QString &entry : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
        if (range.first.isNull()) {
            const QHostAddress single(entry);
            if (single.isNull()) {
                if (rejected)
                    *rejected << entry;
                continue;
            }
            range = {single, single.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        list.m_ranges << range;
    }
    return list;
}

bool AllowList::admits(const QHostAddress &address) const
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);  // also unwraps ::ffff:a.b.c.d
    const QHostAddress plain = isV4 ? QHostAddress(v4) : address;
    for (const auto &range : m_ranges) {
        if (plain.isInSubnet(range))
            return true;
    }
    return false;
}
