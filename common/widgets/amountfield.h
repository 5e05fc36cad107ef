#pragma once

class QLineEdit;

// A field for an amount of money: only digits and "." can be typed; leaving it blank puts "0" in
// it, leaving it with a text that is no amount says so and takes the focus back.
namespace amountfield {

void install(QLineEdit *field);
// The check on leaving, also for a save that must not go on with a wrong amount: false (after
// saying so and focusing the field) when the text is no amount.
bool check(QLineEdit *field);

}  // namespace amountfield
