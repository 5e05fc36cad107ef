#pragma once
#include <QString>
#include <QtGlobal>

#include <utility>

// Process-wide session state of the client: the link and login flags, the operator, and what an
// opening window hands the window it opens. Flags are 0/1 bytes; everything starts at 0 or empty.
namespace share {

inline quint8 link_ok = 0;   // the server link has connected in this run
inline quint8 login_ok = 0;  // an operator is logged in
inline QString current_czy;  // operator.czy of the logged-in operator

// Why a window is opened (add, modify, pick for …), handed to it by its opener: given just before
// the window is created, taken once by the window. Taking clears it, so nothing stays set for the
// next opening. A window that needs one declares its mode type and one HandOver of it.
template <typename Mode> class HandOver
{
public:
    void give(Mode mode) { m_mode = std::move(mode); }
    Mode take() { return std::exchange(m_mode, Mode{}); }

private:
    Mode m_mode{};
};

// How often `piece` occurs in `text` (0 for an empty piece); windows refuse a name with a quote by
// testing substringCount(name, "'") > 0.
int substringCount(const QString &text, const QString &piece);

}  // namespace share
