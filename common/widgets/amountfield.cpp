/*
 * Limits typing with a validator and leaves the verdict on the whole text to Money::parse, on
 * leaving the field or when a caller asks.
 */
#include "common/widgets/amountfield.h"

#include "common/db/money.h"
#include "common/widgets/leaving.h"
#include "common/widgets/msg.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace amountfield {

void install(QLineEdit *field, Blank blank)
{
    // The pattern limits characters, not their order: "1.2.3" can be typed and is judged only by
    // check().
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    whenLeft(field, [field, blank] { check(field, blank); });
}

bool check(QLineEdit *field, Blank blank)
{
    if (field->text().trimmed().isEmpty()) {
        if (blank == Blank::Zero)
            field->setText(QStringLiteral("0"));
        return true;
    }
    if (Money::parse(field->text()))
        return true;
    Msg::error(field->window(), QStringLiteral("输入的不是货币型数据！请检查。"), QStringLiteral("提示"));
    field->setFocus();
    return false;
}

}  // namespace amountfield
