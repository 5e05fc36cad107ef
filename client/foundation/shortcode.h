#pragma once
#include <QString>

// Pinyin short codes ("中国" → "ZG") from the character table compiled into the program: for each
// Chinese character the field of the first table line that holds it (as its simplified or its
// traditional form); other characters below 128 are kept, unknown ones add nothing.
namespace shortcode {

enum class Field { Pinyin = 1, Wubi = 2, PinyinInitial = 3, WubiInitial = 4 };

QString of(const QString &text, Field field = Field::PinyinInitial);

}  // namespace shortcode
