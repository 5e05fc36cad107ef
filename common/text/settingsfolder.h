#pragma once
#include <QCoreApplication>
#include <QString>

// Where a program keeps its settings file: beside the program when that folder is writable and
// not an installed layout's bin/ (beside share/pact/), else the user's configuration folder.
QString defaultSettingsFolder(const QString &programFolder = QCoreApplication::applicationDirPath());

// Where the server keeps its settings, the SQLite database and its logs: beside the program as
// above; else `systemFolder` when this user may write there (the service's user); else the
// user's configuration folder.
QString defaultServerFolder(const QString &programFolder = QCoreApplication::applicationDirPath(),
                            const QString &systemFolder = QStringLiteral("/var/lib/pact"));

// A file shipped with the programs (help pages, report layouts, templates, the region list), by
// its path relative to the shipped files: beside the program, as in the build tree or a copied
// folder, else in the installed layout's share/pact beside bin/. When neither has it, the place
// beside the program, so that a message names where it was looked for.
QString shippedFile(const QString &relativePath, const QString &programFolder = QCoreApplication::applicationDirPath());
