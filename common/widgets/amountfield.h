#pragma once

class QLineEdit;

// A field for an amount of money: only digits and "." can be typed; leaving it with a text that
// is no amount says so and takes the focus back. Left blank it becomes "0", or stays empty where
// an empty amount is refused by the save instead.
namespace amountfield {

enum class Blank { Zero, Stays };

void install(QLineEdit *field, Blank blank = Blank::Zero);
// The check on leaving, also for a save that must not go on with a wrong amount: false (after
// saying so and focusing the field) when the text is no amount.
bool check(QLineEdit *field, Blank blank = Blank::Zero);

}  // namespace amountfield
