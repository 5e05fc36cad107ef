#pragma once
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// The addresses whose connect requests the server answers: addresses and CIDR ranges separated
// by commas or blanks.
class AllowList
{
public:
    // Entries that do not parse are left out and named in `rejected`.
    static AllowList parse(const QString &text, QStringList *rejected = nullptr);
    bool admits(const QHostAddress &address) const;
    bool isEmpty() const { return m_ranges.isEmpty(); }

private:
    QList<QPair<QHostAddress, int>> m_ranges;
};
