// Feeds arbitrary bytes to both readers of the wire format and checks what must hold whatever
// arrives. Built as a libFuzzer target (PACT_FUZZ) or linked with fuzz_driver.cpp.
#include "common/protocol/messages.h"
#include "common/text/gbk.h"
#include "common/text/trim.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using protocol::ClientInbound;
using protocol::ServerInbound;

// abort() rather than an assertion: libFuzzer and the driver report it in every build type.
#define FUZZ_CHECK(condition) ((condition) ? void() : fail(#condition, __LINE__))

[[noreturn]] void fail(const char *what, int line)
{
    std::fprintf(stderr, "fuzz_protocol.cpp:%d: check failed: %s\n", line, what);
    std::abort();
}

const QByteArray UserMarker("ConnectUserName_");
const QByteArray ServerMarker("ConnectFwqmc_");
const QByteArray PasswordMarker("ConnectPWD_");

QString withoutBlanksAtEnd(QString text)
{
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text;
}

// Text that survives GBK both ways; only such text can come back unchanged from the wire.
bool representable(const QString &text)
{
    return gbk::decode(gbk::encode(text)) == text;
}

bool representable(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!representable(text))
            return false;
    }
    return true;
}

bool sameAtServer(const ServerInbound &a, const ServerInbound &b)
{
    return a.kind == b.kind && a.hostName == b.hostName && a.text == b.text;
}

bool sameCredentials(const protocol::Credentials &a, const protocol::Credentials &b)
{
    return a.user == b.user && a.server == b.server && a.password == b.password;
}

// The reader splits the reply at the first markers, counted on the bytes (a trail byte may be
// one of the marker's letters); fields without them come back as sent.
void checkCredentials(const protocol::Credentials &sent)
{
    if (!representable(QStringList{sent.user, sent.server, sent.password}))
        return;
    const QByteArray user = gbk::encode(sent.user);
    const QByteArray server = gbk::encode(sent.server);
    if (user.contains(ServerMarker) || user.contains(PasswordMarker) || server.contains(PasswordMarker))
        return;
    const ClientInbound in = protocol::readAtClient(protocol::credentialsReply(sent));
    FUZZ_CHECK(in.kind == ClientInbound::Kind::Credentials);
    FUZZ_CHECK(sameCredentials(in.credentials, sent));
}

void checkConnectRequest(const QString &hostName)
{
    // the read is trimmed: blanks at the end of a host name do not arrive
    if (!representable(hostName) || withoutBlanksAtEnd(hostName) != hostName)
        return;
    const ServerInbound in = protocol::readAtServer(protocol::connectRequest(hostName));
    FUZZ_CHECK(in.kind == ServerInbound::Kind::ConnectRequest);
    FUZZ_CHECK(in.hostName == hostName);
}

void checkClientMessage(const QString &hostName, const QString &text)
{
    if (!representable(QStringList{hostName, text}))
        return;
    const ServerInbound in = protocol::readAtServer(protocol::clientMessage(hostName, text));
    FUZZ_CHECK(in.kind == ServerInbound::Kind::Message);
    FUZZ_CHECK(in.text == trimBlanks(QStringLiteral("来自：") + hostName + QStringLiteral("\r\n内容：\r\n") + text));
}

void checkServerMessage(const QStringList &lines)
{
    if (!representable(lines))
        return;
    const ClientInbound in = protocol::readAtClient(protocol::serverMessage(lines));
    FUZZ_CHECK(in.kind == ClientInbound::Kind::Message);
    FUZZ_CHECK(in.text == (lines.isEmpty() ? QString() : QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"))));
}

void checkBackupAnswers(const QString &text)
{
    if (!representable(text))
        return;
    const ClientInbound done = protocol::readAtClient(protocol::backupDone(text));
    FUZZ_CHECK(done.kind == ClientInbound::Kind::BackupDone && done.text == text);
    const ClientInbound failed = protocol::readAtClient(protocol::backupFailed(text));
    FUZZ_CHECK(failed.kind == ClientInbound::Kind::BackupFailed && failed.text == text);
}

void checkAtServer(const QByteArray &bytes)
{
    const ServerInbound in = protocol::readAtServer(bytes);
    using K = ServerInbound::Kind;
    // a field belongs to its kind, and decoding never makes more characters than there were bytes
    FUZZ_CHECK(in.kind == K::ConnectRequest || in.hostName.isEmpty());
    FUZZ_CHECK(in.kind == K::Message || in.text.isEmpty());
    FUZZ_CHECK(in.hostName.size() <= bytes.size() && in.text.size() <= bytes.size());

    // blanks and control bytes around a read change nothing
    const QByteArray padded = QByteArray(" \r\n\t", 4) + bytes + QByteArray("\0\x1f \r\n", 5);
    FUZZ_CHECK(sameAtServer(protocol::readAtServer(padded), in));

    // what was understood reads the same when written again
    switch (in.kind) {
    case K::ConnectRequest:
        checkConnectRequest(in.hostName);
        break;
    case K::Message:
        // half a character at the end is dropped in decoding, so blanks before it may remain,
        // which the second read trims
        if (representable(in.text)) {
            const ServerInbound again = protocol::readAtServer("MSG" + gbk::encode(in.text));
            FUZZ_CHECK(again.kind == K::Message && again.hostName.isEmpty());
            FUZZ_CHECK(again.text == withoutBlanksAtEnd(in.text));
        }
        break;
    case K::Close:
        FUZZ_CHECK(protocol::readAtServer(protocol::close()).kind == K::Close);
        break;
    case K::Backup:
        FUZZ_CHECK(protocol::readAtServer(protocol::backupRequest()).kind == K::Backup);
        break;
    case K::Other:
        break;
    }
}

void checkAtClient(const QByteArray &bytes)
{
    const ClientInbound in = protocol::readAtClient(bytes);
    using K = ClientInbound::Kind;
    FUZZ_CHECK(in.kind == K::Credentials ||
               (in.credentials.user.isEmpty() && in.credentials.server.isEmpty() && in.credentials.password.isEmpty()));
    FUZZ_CHECK(in.kind == K::Message || in.kind == K::BackupDone || in.kind == K::BackupFailed || in.text.isEmpty());
    // the fields may overlap when the markers come out of order, but none is longer than the read
    FUZZ_CHECK(in.credentials.user.size() <= bytes.size() && in.credentials.server.size() <= bytes.size() &&
               in.credentials.password.size() <= bytes.size() && in.text.size() <= bytes.size());
    FUZZ_CHECK(in.kind != K::Credentials || bytes.startsWith(UserMarker));

    switch (in.kind) {
    case K::Credentials:
        checkCredentials(in.credentials);
        break;
    case K::Message:
        // the server writes a message as lines, each after a CR LF
        if (in.text.isEmpty())
            checkServerMessage({});
        else if (in.text.startsWith(QStringLiteral("\r\n")))
            checkServerMessage(in.text.mid(2).split(QStringLiteral("\r\n")));
        break;
    case K::BackupDone:
    case K::BackupFailed:
        checkBackupAnswers(in.text);
        break;
    case K::Disconnect:
        FUZZ_CHECK(bytes == protocol::disconnect());
        break;
    case K::Other:
        break;
    }
}

// The input cut into up to three fields at NUL bytes; each field decoded both as GBK and as
// UTF-8, so that characters GBK cannot carry are tried as well.
QStringList fieldsOf(const QByteArray &bytes)
{
    QStringList fields;
    for (const QByteArray &part : bytes.split('\0').mid(0, 3)) {
        fields << gbk::decode(part);
        fields << QString::fromUtf8(part);
    }
    while (fields.size() < 6)
        fields << QString();
    return fields;
}

void checkWriters(const QByteArray &bytes)
{
    const QStringList f = fieldsOf(bytes);
    for (int i = 0; i < 2; ++i) {
        const QString &a = f[i];
        const QString &b = f[2 + i];
        const QString &c = f[4 + i];
        checkConnectRequest(a);
        checkClientMessage(a, b);
        checkCredentials({a, b, c});
        checkServerMessage(QStringList{a, b, c}.mid(0, bytes.count('\0') + 1));
        checkBackupAnswers(a);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkAtServer(bytes);
    checkAtClient(bytes);
    checkWriters(bytes);
    return 0;
}
