#pragma once
#include <QString>
#include <QtGlobal>

// Process-wide session state of the client: the link and login flags and the operator. Flags are
// 0/1 bytes; everything starts at 0 or empty. Windows get their mode from their constructor.
namespace share {

inline quint8 link_ok = 0;   // the server link has connected in this run
inline quint8 login_ok = 0;  // an operator is logged in
inline QString current_czy;  // operator.czy of the logged-in operator

// How often `piece` occurs in `text` (0 for an empty piece); windows refuse a name with a quote by
// testing substringCount(name, "'") > 0.
int substringCount(const QString &text, const QString &piece);

}  // namespace share
