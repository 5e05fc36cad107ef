// Runs the fuzz target without libFuzzer: every file of the seed corpus, then seeded random and
// mutated inputs. A failure names the seed and the input's number, so it can be replayed:
//   fuzz_protocol_replay [seed] [count]
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

// Comes from the fuzz target linked with this driver. A failed check aborts the process, so run()
// has no result to look at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// Pieces the mutator splices in: the markers of both readers, blanks, NUL and GBK fragments
// (a whole character, a lone lead byte, a trail byte that is an ASCII letter).
const QList<QByteArray> Pieces{"Connect",
                               "Close",
                               "MSG",
                               "Backup",
                               "BackupOK",
                               "BackupFail",
                               "Disconnect",
                               "ConnectUserName_",
                               "ConnectFwqmc_",
                               "ConnectPWD_",
                               "\r\n",
                               QByteArray(1, '\0'),
                               " ",
                               "\x1f",
                               "\xb2\xe2",
                               "\xb2",
                               "\x81\x43",
                               "\x80",
                               "\xff",
                               "\xa1\xa1"};

// The input being tried, shown when a check aborts.
QByteArray current;
// Stays -1 through the corpus, then counts the generated inputs from 0.
long currentNumber = -1;

// Called on SIGABRT. It may simply return, as abort() ends the process after the handler anyway.
void showInput(int)
{
    std::fprintf(stderr, "failing input %ld (-1: a corpus file), %lld bytes:", currentNumber,
                 static_cast<long long>(current.size()));
    for (const char c : current)
        std::fprintf(stderr, " %02x", unsigned(quint8(c)));
    std::fprintf(stderr, "\n");
}

void run(const QByteArray &input)
{
    // Kept before the call, since a failed check does not come back and the handler needs the
    // bytes.
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
}

// All choices come from one generator, so the same seed and corpus give the same inputs again.
// Adding or reordering a draw changes all inputs after it.
class Mutator
{
public:
    explicit Mutator(std::uint64_t seed) : m_random(seed) {}

    QByteArray randomBytes()
    {
        // From 0 to 63 bytes, so the empty input occurs as well.
        QByteArray bytes(below(64), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(below(256));
        return bytes;
    }

    // Applies one to four changes to a copy, so the corpus stays as it was read.
    QByteArray mutated(QByteArray bytes, const QList<QByteArray> &corpus)
    {
        for (int steps = 1 + below(4); steps > 0; --steps) {
            // The size itself is a possible position, so pieces can also be added at the end.
            const int at = below(bytes.size() + 1);
            switch (below(6)) {
            case 0:
                bytes.insert(at, Pieces[below(Pieces.size())]);
                break;
            case 1:
                // An empty input has no byte to overwrite. In one of 5 bytes the position 5 is
                // moved back to 4.
                if (!bytes.isEmpty())
                    bytes[std::min<qsizetype>(at, bytes.size() - 1)] = char(below(256));
                break;
            case 2:
                bytes.remove(at, below(8));
                break;
            case 3:
                bytes.truncate(at);
                break;
            case 4:  // glued to another message, as one read
                bytes += corpus[below(corpus.size())];
                break;
            case 5:
                // A control character or a blank, 0x00 to 0x20.
                bytes.insert(at, char(below(0x21)));
                break;
            }
        }
        return bytes;
    }

    // From 0 to n - 1. An empty range gives 0, as the distribution must not get an upper bound
    // below its lower one.
    int below(qsizetype n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }

private:
    std::mt19937_64 m_random;
};

}  // namespace

int main(int argc, char **argv)
{
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20261214;
    // To replay input 1234, the count must be at least 1235.
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 200000;

    QList<QByteArray> corpus;
    const QDir folder(QStringLiteral(FUZZ_CORPUS));
    // Sorted by name, as the mutator picks files by their position and a replay needs the same
    // order.
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        corpus << file.readAll();
    }
    // The mutator takes its starting points from the corpus, so an empty list would be indexed out
    // of range.
    if (corpus.isEmpty()) {
        std::fprintf(stderr, "no seed corpus in %s\n", FUZZ_CORPUS);
        return 1;
    }
    std::signal(SIGABRT, showInput);
    for (const QByteArray &input : corpus)
        run(input);

    std::printf("seed %llu, %ld inputs after %lld corpus files\n", static_cast<unsigned long long>(seed), count,
                static_cast<long long>(corpus.size()));
    // abort() need not flush the output, and the seed is needed for a replay.
    std::fflush(stdout);
    Mutator mutator(seed);
    for (long i = 0; i < count; ++i) {
        currentNumber = i;
        // Every fourth input is purely random, the other three are changed corpus files.
        const QByteArray input =
            i % 4 == 0 ? mutator.randomBytes() : mutator.mutated(corpus[mutator.below(corpus.size())], corpus);
        run(input);
    }
    std::printf("done\n");
    return 0;
}
