#pragma once
#include <QString>
#include <QtGlobal>

// Process-wide session state of the client: the link and login flags, the operator, and the flags
// and texts with which an opening window tells the window it opens why it is opened (set just
// before the window is created). Flags are 0/1 bytes; everything starts at 0 or empty.
namespace share {

inline quint8 link_ok = 0;   // the server link has connected in this run
inline quint8 login_ok = 0;  // an operator is logged in
inline QString current_czy;  // operator.czy of the logged-in operator

// contract editor
inline quint8 htgl_add_mode = 0;
inline quint8 htgl_copy_mode = 0;
inline quint8 htgl_view_mode = 0;
// follow-up record editors
inline quint8 sfkjl_add_mode = 0;
inline quint8 htzxqk_add_mode = 0;
inline quint8 htbg_add_mode = 0;
inline quint8 htwy_add_mode = 0;
inline quint8 htsp_add_mode = 0;
// partner register
inline quint8 wldwzl_select_mode = 0;
inline quint8 wldwzl_from_htgl = 0;
inline quint8 wldwzl_for_htjf = 0;
inline quint8 wldwzl_for_bgq = 0;
inline quint8 wldwzl_add_mode = 0;
// classification trees
inline QString tree_old_name;
inline quint8 htfl_for_htgl = 0;
inline quint8 htfl_for_batch = 0;
inline quint8 htfl_for_bgq = 0;
inline quint8 htfl_for_bgh = 0;
inline quint8 xmgl_for_htgl = 0;
inline quint8 xmgl_for_bgq = 0;
inline quint8 xmgl_for_bgh = 0;
inline quint8 dwfl_select_mode = 0;
inline quint8 htfl_add_mode = 0;
inline quint8 dwfl_add_mode = 0;
inline quint8 xmgl_add_mode = 0;
// code lists
inline quint8 htzt_add_mode = 0;
inline quint8 htxs_select_mode = 0;
inline quint8 htxs_add_mode = 0;
inline quint8 zxfs_select_mode = 0;
inline quint8 zxfs_add_mode = 0;
inline quint8 jsfs_select_mode = 0;
inline quint8 jsfs_add_mode = 0;
inline quint8 moneytype_select_mode = 0;
inline quint8 moneytype_add_mode = 0;
inline quint8 depart_select_mode = 0;
inline quint8 depart_add_mode = 0;
inline quint8 zrr_select_mode = 0;
inline quint8 zrr_add_mode = 0;
inline quint8 ywy_select_mode = 0;
inline quint8 ywy_add_mode = 0;
// notifications, statistics, postcode list
inline quint8 tzsjtx_add_mode = 0;
inline quint8 sfkhz_for_ht = 0;
inline quint8 sfkhz_for_wldw = 0;
inline quint8 sfkhz_for_ywy = 0;
inline quint8 ybqh_add_mode = 0;

// How often `piece` occurs in `text` (0 for an empty piece); windows refuse a name with a quote by
// testing substringCount(name, "'") > 0.
int substringCount(const QString &text, const QString &piece);

}  // namespace share
