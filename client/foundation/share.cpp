/*
 * Counts overlapping occurrences too: "aa" is found twice in "aaa".
 */
#include "client/foundation/share.h"

namespace share {

int substringCount(const QString &text, const QString &piece)
{
    return piece.isEmpty() ? 0 : int(text.count(piece));
}

}  // namespace share
