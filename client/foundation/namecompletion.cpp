/*
 * Completes a name box when the operator leaves it: the trimmed text is looked up by code or name,
 * and the first column of the row found replaces it. install() hangs this on whenLeft(), while
 * textOf() and setText() hide whether the box is a combo box or a line edit.
 */
#include "client/foundation/namecompletion.h"

#include "client/foundation/datamodule.h"
#include "common/db/namelists.h"
#include "common/db/namelookup.h"
#include "common/text/trim.h"
#include "common/widgets/guarded.h"
#include "common/widgets/leaving.h"
#include "common/widgets/msg.h"

#include <QComboBox>
#include <QLineEdit>

namespace namecompletion {

namespace {

QString textOf(const QWidget *box)
{
    if (auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    // Whatever is no combo box is cast unchecked, so install() must be given a QLineEdit
    // otherwise.
    return static_cast<const QLineEdit *>(box)->text();
}

void setText(QWidget *box, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(text);
    else
        static_cast<QLineEdit *>(box)->setText(text);
}

}  // namespace

Lookup of(const NameList &list)
{
    return {list.table, {list.nameColumn}, list.narrowing};
}

void install(QWidget *box, TDM &dm, const Lookup &lookup, const QString &quoteRefusal,
             const std::function<void(const QVariantList &row)> &found)
{
    // The handler copies the look-up, the refusal and `found` but refers to `dm`, which must
    // outlive it.
    whenLeft(box, [=, &dm] {
        const QString typed = trimBlanks(textOf(box));
        if (typed.isEmpty() || !dm.isDatabaseOpen())
            return;
        if (typed.contains(u'\'')) {
            if (!quoteRefusal.isEmpty()) {
                Msg::warning(box->window(), quoteRefusal, QStringLiteral("提示"));
                box->setFocus();
            }
            return;
        }
        guarded(box->window(), [&] {
            if (const auto row =
                    namelookup::firstRowByCodeOrName(dm.db(), lookup.table, lookup.columns, typed, lookup.narrowing)) {
                setText(box, row->first().toString());
                // Called after the box has its new text, with the whole row, name first.
                if (found)
                    found(*row);
            }
        });
    });
}

}  // namespace namecompletion
