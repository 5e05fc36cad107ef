#include "bench/support/register.h"

#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <random>

namespace {

const QStringList &words()
{
    static const QStringList list =
        QStringLiteral(
            "北京 上海 广州 深圳 华东 华南 建设 工程 设备 采购 销售 服务 技术 咨询 物流 仓储 软件 开发 维护 租赁 "
            "钢材 水泥 电缆 办公 家具 印刷 广告 运输 安装 改造 培训 检测 保险 能源 电力 机械 化工 医药 食品 纺织")
            .split(u' ');
    return list;
}

class Generator
{
public:
    QString pick(const QStringList &from) { return from[int(m_random() % quint32(from.size()))]; }
    QString words(int n, const QString &suffix = {})
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += pick(::words());
        return s + suffix;
    }
    QString date(int yearFrom)
    {
        return QStringLiteral("%1-%2-%3")
            .arg(yearFrom + int(m_random() % 5))
            .arg(1 + int(m_random() % 12), 2, 10, QLatin1Char('0'))
            .arg(1 + int(m_random() % 28), 2, 10, QLatin1Char('0'));
    }
    Money amount() { return Money::fromUnits(qint64(m_random() % 100000000) * 100); }
    int below(int n) { return int(m_random() % quint32(n)); }

private:
    std::mt19937 m_random{20260101};
};

}  // namespace

void fillRegister(Database &db, int count)
{
    const QStringList columns =
        QStringLiteral("htbh htmc htfl sfklx htje money_type jsfs htqdrq htzt ssxm htxs htzxfs zrbm zrr ywy htbd "
                       "start_date end_date "
                       "htjf htjf_fzr htyf htyf_fzr htzynr htycqk dzhtlj swhtwz htsfgd lrr htlrrq xgr htxgrq bz zdy1")
            .split(u' ');
    const int batch = 10;  // rows per statement: Qt binds many placeholders slowly
    QStringList row;
    for (int i = 0; i < columns.size(); ++i)
        row << QStringLiteral("?");
    const QString oneRow = u'(' + row.join(u',') + u')';

    Generator g;
    const QStringList classes{"采购合同", "销售合同", "服务合同", "工程合同", "租赁合同", "技术合同"};
    const QStringList people{"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    Transaction tx(db);
    for (int start = 0; start < count; start += batch) {
        const int n = std::min(batch, count - start);
        QStringList rows;
        QVariantList values;
        for (int k = 0; k < n; ++k) {
            const int i = start + k;
            const QString signedOn = g.date(2021);
            rows << oneRow;
            values << QStringLiteral("HT-%1-%2").arg(QString(signedOn).remove(u'-')).arg(i, 6, 10, QLatin1Char('0'))
                   << g.words(3, QStringLiteral("合同")) << g.pick(classes)
                   << (g.below(2) ? QStringLiteral("收款") : QStringLiteral("付款")) << QVariant::fromValue(g.amount())
                   << QStringLiteral("人民币") << QStringLiteral("转账") << signedOn << QStringLiteral("执行中")
                   << g.words(2, QStringLiteral("项目")) << QStringLiteral("书面合同") << QStringLiteral("分期执行")
                   << g.words(1, QStringLiteral("部")) << g.pick(people) << g.pick(people) << g.words(2) << signedOn
                   << g.date(2022) << g.words(2, QStringLiteral("有限公司")) << g.pick(people)
                   << g.words(2, QStringLiteral("股份公司")) << g.pick(people) << g.words(12) << QString() << QString()
                   << QStringLiteral("档案室") << g.below(2) << g.pick(people) << signedOn << QString() << QString()
                   << g.words(4) << QString();
        }
        db.exec(QStringLiteral("insert into pactinfo (%1) values %2").arg(columns.join(u','), rows.join(u',')), values);
    }
    tx.commit();
}

qint64 fetchBare(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.exec(sql);
    const int width = q.record().count();
    qint64 values = 0;
    while (q.next()) {
        for (int i = 0; i < width; ++i)
            values += q.value(i).isValid();
    }
    return values;
}
