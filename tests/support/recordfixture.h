#pragma once
#include "client/foundation/loginsupport.h"
#include "client/records/recordeditors.h"
#include "common/db/dataset.h"
#include "tests/support/clientfixture.h"

#include <QDate>

// A workstation with two contracts in its list (HT-A current, amount 1000; HT-B, 500) and the
// pane's list of one kind of record opened on the current contract, as the main window keeps it.
struct RecordFixture : ClientFixture
{
    Dataset records;

    explicit RecordFixture(const char *table) : records(nullptr, QLatin1String(table))
    {
        signInAdministrator(dm->db());
        share::login_ok = 1;
        const QString insert = QStringLiteral(
            "insert into pactinfo (htbh, htmc, htje, money_type, htzt, zrr, htjf, htyf, htjf_fzr, htyf_fzr, htfl, "
            "htqdrq) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        dm->db().exec(insert,
                      {"HT-A", QStringLiteral("采购合同"), amount("1000"), QStringLiteral("人民币"),
                       QStringLiteral("执行中"), QStringLiteral("张三"), QStringLiteral("甲公司"),
                       QStringLiteral("乙公司"), QStringLiteral("甲联系人"), QStringLiteral("乙联系人"),
                       QStringLiteral("采购类"), "2026-03-01"});
        dm->db().exec(insert,
                      {"HT-B", QStringLiteral("销售合同"), amount("500"), QStringLiteral("美元"),
                       QStringLiteral("未执行"), QStringLiteral("李四"), "", "", "", "", "", QVariant()});
        dm->UniQry1().open(QStringLiteral("select * from pactinfo order by id"));
        records.setDatabase(&dm->db());
        reopen();
    }

    static QVariant amount(const char *text)
    {
        return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
    }

    // The pane's list of the current contract's records.
    void reopen()
    {
        records.open(QStringLiteral("select * from %1 where htbh=? order by id").arg(records.table()),
                     {dm->UniQry1().field(QStringLiteral("htbh"))});
    }
    QVariant stored(const QString &sql, const QVariantList &values = {}) { return dm->db().scalar(sql, values); }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
};
