#pragma once
#include <QStringList>

// pactserver without windows: --init writes a new installation's database and settings,
// --headless serves clients until SIGTERM or SIGINT.
namespace commandline {

// Returns the exit code; prints what it did on standard output, failures on standard error.
int init(const QStringList &arguments);
int headless(const QString &dir);

}  // namespace commandline
