// Searching the text of the stored files: 100,000 pages of made-up Chinese contract text (fixed
// seed), kept as documents of 100 pages, searched for a two-, three- and four-character word and a
// rare one; beside each, the scan of the whole text the index spares. Then the time to read and
// index one 100-page PDF. Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/timing.h"
#include "common/db/fulltext.h"
#include "common/text/textextract.h"
#include "tests/support/testdb.h"
#include "tests/support/textfiles.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Fills a database on each engine with generated contract text, then times fulltext::search
// against a substring scan of the same text, and finally the extraction and storing of one PDF.
// page() builds its text from word() and Filler, and supplies both the stored documents and the
// PDF. Filling and settle() come before the searches, so these meet a complete, analyzed database.
// The PDF comes last, which keeps its text out of the search figures.
constexpr int Pages = 100000;
// Pages should stay a multiple of this: 100,000 / 100 gives 1,000 documents, and a remainder would
// be dropped by the integer division.
constexpr int PagesPerDocument = 100;
constexpr int CharactersPerPage = 500;
constexpr int Runs = 3;

const char *const Words[] = {"合同", "甲方", "乙方", "违约金", "付款",     "交货", "验收", "质量保证", "百分之五",
                             "期限", "争议", "仲裁", "解除",   "书面通知", "责任", "赔偿", "损失",     "货物",
                             "服务", "价格", "税费", "发票",   "银行账户", "签字", "盖章", "生效",     "附件"};
const char16_t Filler[] =
    u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下"
    u"过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都"
    u"两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新";
// Two of its characters, 纠 and 缠, occur in neither Words nor Filler, so the word can't arise by
// chance and comes only from the insertion in page().
const char *const Rare = "量子纠缠";

QString word(QRandomGenerator &random)
{
    return QString::fromUtf8(Words[random.bounded(int(std::size(Words)))]);
}

// Words of the contract language between ordinary characters, in sentences; the rare word once in
// all the pages.
QString page(QRandomGenerator &random, int number)
{
    QString text;
    // The length is tested before a whole group is added, so a page runs slightly over. From 499
    // characters, a word of 4, 5 fillers and a sentence end of 2 make 510 at most.
    while (text.size() < CharactersPerPage) {
        text += word(random);
        // The upper bound is excluded, which gives 1 to 5 fillers. The size of Filler is reduced
        // by one so that its terminating zero is never picked.
        for (int i = random.bounded(1, 6); i > 0; --i)
            text += QChar(Filler[random.bounded(int(std::size(Filler)) - 1)]);
        if (random.bounded(8) == 0)
            text += QStringLiteral("。\n");
    }
    // Page 50,000 is the first page of document 500. The PDF numbers its pages 0 to 99 and so
    // never gets the word.
    if (number == Pages / 2)
        text += QString::fromUtf8(Rare);
    return text;
}

void fillTexts(Database &db)
{
    // The fixed seed gives both engines identical texts.
    QRandomGenerator random(20261);
    Transaction tx(db);
    for (int d = 0; d < Pages / PagesPerDocument; ++d) {
        QStringList pages;
        for (int p = 0; p < PagesPerDocument; ++p)
            pages << page(random, d * PagesPerDocument + p);
        const QString contract = QStringLiteral("HT-%1").arg(d, 5, 10, QLatin1Char('0'));
        // A counter padded to 64 digits stands in for a hash: it is distinct for each document,
        // and ties the htwj row to the text stored under the same key.
        const QString sha256 = QStringLiteral("%1").arg(d, 64, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("insert into pactinfo (htbh, htmc) values (?, ?)"), {contract, contract});
        db.exec(QStringLiteral("insert into htwj (htbh, wjmc, wjdx, sha256) values (?, ?, 0, ?)"),
                {contract, QString(contract + QStringLiteral(".pdf")), sha256});
        fulltext::store(db, sha256, {textextract::State::Extracted, QStringLiteral("pdf"), pages.join(u'\n')});
    }
    tx.commit();
}

void settle(Database &owner)
{
    // PostgreSQL refuses vacuum inside a transaction, so this must run after fillTexts() has
    // committed.
    owner.exec(owner.dialect().engine() == Engine::PostgreSQL ? QStringLiteral("vacuum analyze")
                                                              : QStringLiteral("analyze"));
}

// What the index spares: every text read for the word.
qint64 scanned(Database &db, const QString &typed)
{
    // Both functions return a position counted from 1, or 0 when the word is absent. They compare
    // plain text, so % and _ in a word would have no special meaning.
    const QString find = db.dialect().engine() == Engine::SQLite ? QStringLiteral("instr(nr, ?) > 0")
                                                                 : QStringLiteral("strpos(nr, ?) > 0");
    return db.count(QStringLiteral("select count(*) from htwjwb where ") + find, {typed});
}

void measureSearches(Database &db, const char *engine)
{
    for (const char *typed : {"合同", "违约金", "百分之五", Rare}) {
        const QString text = QString::fromUtf8(typed);
        qsizetype hits = 0;
        const double search = bestSeconds(Runs, [&] { hits = fulltext::search(db, text).size(); });
        qint64 documents = 0;
        const double scan = bestSeconds(Runs, [&] { documents = scanned(db, text); });
        std::printf("%s: search %s %.3f s (%lld files listed); scan of every text %.3f s (%lld documents)\n", engine,
                    typed, search, qlonglong(hits), scan, qlonglong(documents));
    }
}

void measureOnePdf(Database &db, const char *engine)
{
    QRandomGenerator random(7);
    QStringList pages;
    for (int p = 0; p < PagesPerDocument; ++p)
        pages << page(random, p);
    // Built once outside the timing, so only reading and storing the PDF are measured.
    const QByteArray pdf = pdfWithPages(pages);
    db.exec(QStringLiteral("insert into pactinfo (htbh, htmc) values ('PDF-1', 'PDF-1')"));
    int round = 0;
    const double seconds = bestSeconds(Runs, [&] {
        // Each run stores under a new key, pdf-1 to pdf-3, and not over the text of the run
        // before.
        const QString sha256 = QStringLiteral("pdf-%1").arg(++round);
        fulltext::store(db, sha256, textextract::extract(QStringLiteral("a.pdf"), pdf));
    });
    std::printf("%s: index 100-page PDF %.3f s (%lld KB)\n", engine, seconds, qlonglong(pdf.size() / 1024));
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    onEachEngine([](Engine engine, const char *name) {
        TestDatabase t(engine);
        QElapsedTimer filling;
        filling.start();
        fillTexts(t.owner());
        settle(t.owner());
        // The clock is read here, after settle(), so the figure includes generating the text and
        // the analyze as well as storing.
        std::printf("%s: %d pages of %d characters stored and indexed in %.1f s\n", name, Pages, CharactersPerPage,
                    filling.nsecsElapsed() / 1e9);
        measureSearches(t.db(), name);
        measureOnePdf(t.db(), name);
    });
    return 0;
}
