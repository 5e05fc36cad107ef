#!/usr/bin/env python3
"""Generate client/resources/mywb.txt: hanzi -> traditional form, pinyin, wubi 86 code.

Sources are Debian data files: unicode-data (Unihan) and ibus-table-wubi.
Output is GBK with CR LF line ends, one line per (character, reading):
    A B ① PINYIN ② WUBI ③ pinyin-initial ④ wubi-initial
"""

import argparse
import bz2
import os
import sqlite3
import sys
import unicodedata

READINGS = '/usr/share/unicode/Unihan_Readings.txt.bz2'
VARIANTS = '/usr/share/unicode/Unihan_Variants.txt.bz2'
WUBI_DB = '/usr/share/ibus-table/tables/wubi-jidian86.db'
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(REPO_ROOT, 'client', 'resources', 'mywb.txt')

SEP = '①②③④'
READING_FIELDS = ('kMandarin', 'kXHC1983', 'kHanyuPinyin')
VARIANT_FIELDS = ('kTraditionalVariant',)
STROKES = '/usr/share/unicode/Unihan_IRGSources.txt.bz2'
# Where Unihan's first kMandarin reading is not the one a Chinese user reads first
# (长城, 长度; 吖 heads the A syllable in dictionaries).
CUSTOMARY = {'长': 'CHANG', '吖': 'A'}


def read_unihan(path, fields):
    """Return {char: {field: raw value}} for the wanted fields."""
    data = {}
    with bz2.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            if not line.startswith('U+'):
                continue
            cp, field, value = line.rstrip('\n').split('\t', 2)
            if field in fields:
                data.setdefault(chr(int(cp[2:], 16)), {})[field] = value
    return data


def toneless(syllable):
    """zhòng -> ZHONG, lǜ -> LV (ü is written V)."""
    s = unicodedata.normalize('NFD', syllable.strip().lower())
    s = s.replace('u\u0308', 'v')
    s = ''.join(c for c in s if not unicodedata.combining(c))
    return s.upper()


def syllables(field, value):
    """Readings of one Unihan field, in file order."""
    out = []
    for token in value.split():
        if field == 'kMandarin':
            out.append(token)
        else:
            # kXHC1983 "1234.010*,1234.011:zhòng", kHanyuPinyin "10001.010:zhòng,chóng"
            out.extend(token.split(':', 1)[1].split(','))
    return [s for s in out if s]


def readings_of(ch, entry):
    """Toneless readings, customary (first kMandarin unless corrected) first, no duplicates."""
    result = [CUSTOMARY[ch]] if ch in CUSTOMARY else []
    for field in READING_FIELDS:
        for s in syllables(field, entry.get(field, '')):
            r = toneless(s)
            if r and r not in result:
                result.append(r)
    return result


def gbk_ok(ch):
    try:
        ch.encode('gbk')
        return True
    except UnicodeEncodeError:
        return False


def traditional_of(ch, variants):
    for token in variants.get(ch, {}).get('kTraditionalVariant', '').split():
        t = chr(int(token.split('<', 1)[0][2:], 16))
        if t != ch and gbk_ok(t):
            return t
    return ch


def load_wubi(path):
    """Shortest code per single character; ties go to the lowest id."""
    codes = {}
    con = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    try:
        rows = con.execute('SELECT id, tabkeys, phrase FROM phrases ORDER BY id')
        for _id, keys, phrase in rows:
            if not phrase or len(phrase) != 1 or not keys:
                continue
            old = codes.get(phrase)
            if old is None or len(keys) < len(old):
                codes[phrase] = keys
    finally:
        con.close()
    return {ch: k.upper() for ch, k in codes.items()}


def gb2312_hanzi():
    """Level 1 and 2 hanzi with their GB2312 code, in code order."""
    out = []
    for hi in range(0xB0, 0xF8):
        for lo in range(0xA1, 0xFF):
            try:
                ch = bytes((hi, lo)).decode('gb2312')
            except UnicodeDecodeError:
                continue
            out.append(((hi << 8) | lo, ch))
    return out


def symbols():
    """Non-hanzi entries that map to themselves."""
    out = []
    out += [chr(c) for c in range(ord('0'), ord('9') + 1)]
    out += [chr(c) for c in range(ord('A'), ord('Z') + 1)]
    out += [chr(c) for c in range(ord('a'), ord('z') + 1)]
    # no ' and no space here: the blank entry is written last, separately
    out += list('!"#$%&()*+,-./:;<=>?@[\\]^_`{|}~')
    # GB2312 row 3: full-width digits, letters and punctuation
    # row 1: punctuation and symbols; A1A1 is the ideographic space
    for hi, first in ((0xA3, 0xA1), (0xA1, 0xA2)):
        for lo in range(first, 0xFF):
            raw = bytes((hi, lo))
            try:
                raw.decode('gb2312')
            except UnicodeDecodeError:
                continue
            # GBK's mapping round-trips these bytes (gb2312 gives U+30FB for A1A4)
            out.append(raw.decode('gbk'))
    seen, unique = set(), []
    for ch in out:
        if ch not in seen and ch not in SEP and not ch.isspace():
            seen.add(ch)
            unique.append(ch)
    return unique


def line(a, b, pinyin, wubi):
    return '%s%s①%s②%s③%s④%s' % (a, b, pinyin, wubi, pinyin[:1], wubi[:1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--readings', default=READINGS)
    ap.add_argument('--variants', default=VARIANTS)
    ap.add_argument('--wubi', default=WUBI_DB)
    ap.add_argument('--strokes', default=STROKES)
    ap.add_argument('-o', '--output', default=OUTPUT)
    args = ap.parse_args()

    readings = read_unihan(args.readings, READING_FIELDS)
    variants = read_unihan(args.variants, VARIANT_FIELDS)
    wubi = load_wubi(args.wubi)
    strokes = {ch: int(v['kTotalStrokes'].split()[0])
               for ch, v in read_unihan(args.strokes, ('kTotalStrokes',)).items()}

    first, others = [], []
    skipped, no_wubi, chars = [], [], 0
    for code, ch in gb2312_hanzi():
        rs = readings_of(ch, readings.get(ch, {}))
        if not rs:
            skipped.append(ch)
            continue
        chars += 1
        trad = traditional_of(ch, variants)
        w = wubi.get(ch, '')
        if not w:
            no_wubi.append(ch)
        # homophones in dictionary order: fewer strokes first
        n = strokes.get(ch, 99)
        first.append((rs[0], n, code, line(ch, trad, rs[0], w)))
        others += [(r, n, code, line(ch, trad, r, w)) for r in rs[1:]]

    first.sort()
    others.sort()
    lines = [t[3] for t in first] + [t[3] for t in others]
    syms = symbols()
    lines += ['%s%s①%s②%s③%s④%s' % ((s,) * 6) for s in syms]
    lines.append('  ① ② ③ ④ ')

    data = ''.join(l + '\r\n' for l in lines).encode('gbk')
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, 'wb') as f:
        f.write(data)

    err = sys.stderr
    if skipped:
        print('skipped (no reading): %d %s' % (len(skipped), ''.join(skipped)), file=err)
    if no_wubi:
        print('no wubi code: %d %s' % (len(no_wubi), ''.join(no_wubi)), file=err)
    if lines[0] != '吖吖①A②KUH③A④K':
        print('warning: first line is %s, not 吖吖①A②KUH③A④K' % lines[0], file=err)
    print('first line: %s' % lines[0], file=err)
    print('lines: %d, hanzi: %d, other-reading lines: %d, symbols: %d, bytes: %d'
          % (len(lines), chars, len(others), len(syms), len(data)), file=err)


if __name__ == '__main__':
    main()
