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

// Why a window is opened, handed to it by its opener: given just before the window is created,
// taken once by the window. Taking clears it, so nothing stays set for the next opening.
template <typename Mode> class HandOver
{
public:
    void give(Mode mode) { m_mode = std::move(mode); }
    Mode take() { return std::exchange(m_mode, Mode{}); }

private:
    Mode m_mode{};
};

// The hand-overs, one per window that reads one (0/1 flags as each window's description names them).
struct ContractEditorMode
{
    quint8 htgl_add_mode = 0, htgl_copy_mode = 0, htgl_view_mode = 0;
};
inline HandOver<ContractEditorMode> contractEditor;

struct AddMode
{
    quint8 add_mode = 0;
};
struct SelectMode
{
    quint8 select_mode = 0;
};
// follow-up record editors
inline HandOver<AddMode> sfkjlEditor, htzxqkEditor, htbgEditor, htwyEditor, htspEditor;

struct PartnerListMode
{
    quint8 wldwzl_select_mode = 0, wldwzl_from_htgl = 0, wldwzl_for_htjf = 0, wldwzl_for_bgq = 0;
};
inline HandOver<PartnerListMode> partnerList;
inline HandOver<AddMode> partnerEditor;

// classification trees and their name forms
struct ContractClassTreeMode
{
    quint8 htfl_for_htgl = 0, htfl_for_batch = 0, htfl_for_bgq = 0, htfl_for_bgh = 0;
};
inline HandOver<ContractClassTreeMode> contractClassTree;
struct ProjectTreeMode
{
    quint8 xmgl_for_htgl = 0, xmgl_for_bgq = 0, xmgl_for_bgh = 0;
};
inline HandOver<ProjectTreeMode> projectTree;
inline HandOver<SelectMode> partnerClassTree;
struct TreeNameMode
{
    quint8 add_mode = 0;
    QString tree_old_name;  // the name being modified
};
inline HandOver<TreeNameMode> contractClassName, partnerClassName, projectName;

// code lists: the list window, and its edit window
inline HandOver<AddMode> htztEditor;
inline HandOver<SelectMode> htxsList, zxfsList, jsfsList, moneytypeList, departList, zrrList, ywyList;
inline HandOver<AddMode> htxsEditor, zxfsEditor, jsfsEditor, moneytypeEditor, departEditor, zrrEditor, ywyEditor;

// notifications, statistics, postcode list
inline HandOver<AddMode> tzsjtxEditor;
struct PaymentSummaryMode
{
    quint8 sfkhz_for_ht = 0, sfkhz_for_wldw = 0, sfkhz_for_ywy = 0;
};
inline HandOver<PaymentSummaryMode> paymentSummary;
inline HandOver<AddMode> ybqhEditor;

// How often `piece` occurs in `text` (0 for an empty piece); windows refuse a name with a quote by
// testing substringCount(name, "'") > 0.
int substringCount(const QString &text, const QString &piece);

}  // namespace share
