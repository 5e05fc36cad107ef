/*
 * Parses identity numbers and puts names to their region codes. decode() checks length and
 * characters first, since the later slicing and digit arithmetic rely on them, then takes birth
 * date and sex and, for 18 characters, compares the check character. RegionList holds the file's
 * entries in a vector searched by code; fillRegionName() writes a name into a decoded number, and
 * describe() turns the whole into display strings.
 */
#include "client/tools/idnumber.h"

#include "common/text/gbk.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <optional>

namespace idnumber {

namespace {

// Accepts ASCII digits only. QChar::isDigit() would also let full-width and other Unicode digits
// through.
bool isDecimal(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True for empty text, so callers check the length as well.
bool allDecimal(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isDecimal);
}

bool isCheckCharacter(QChar c)
{
    return isDecimal(c) || c == u'X' || c == u'x';
}

bool isSixDigitCode(const QString &code)
{
    return code.size() == 6 && allDecimal(code);
}

// What the region file says of a city or county that has no name of its own.
bool isPlaceholder(const QString &name)
{
    return name == QStringLiteral("市辖区") || name == QStringLiteral("县");
}

std::optional<TRegionCodeTransRec> region(const QString &line)
{
    if (line.isEmpty() || line.startsWith(u'#'))
        return std::nullopt;
    const TStrArray fields = splitLine(line);
    if (fields.size() != 2 || !isSixDigitCode(fields[0]) || fields[1].isEmpty())
        return std::nullopt;
    return TRegionCodeTransRec{fields[0], fields[1]};
}

QDate birthday(const QString &text, IdKind kind)
{
    // The short form has a two-digit year, taken as 19xx: 850307 at position 6 gives 7 March 1985.
    // Impossible days such as 30 February make an invalid QDate, which decode() turns down.
    if (kind == IdKind::Fifteen)
        return QDate(1900 + text.mid(6, 2).toInt(), text.mid(8, 2).toInt(), text.mid(10, 2).toInt());
    return QDate(text.mid(6, 4).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt());
}

}  // namespace

TSepRegionCode separated(const QString &code)
{
    return {code.mid(0, 2), code.mid(2, 2), code.mid(4, 2)};
}

TStrArray splitLine(const QString &line)
{
    return line.split(u',');
}

QChar checkCharacter(const QString &first17)
{
    static const std::array<int, 17> weights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    // Seventeen ones add up to 100; 100 % 11 is 1, and position 1 of the string is '0'. A
    // remainder of 2 gives the X.
    for (size_t i = 0; i < weights.size(); ++i)
        sum += first17.at(int(i)).digitValue() * weights[i];
    return QLatin1String("10X98765432").at(sum % 11);
}

bool decode(const QString &text, TIDNumInfo &info)
{
    // A refusal further down can leave kind, region code, birth date and sex filled in, so info
    // counts only when the result is true.
    info = TIDNumInfo{};
    if (text.size() == 15 && allDecimal(text))
        info.kind = IdKind::Fifteen;
    else if (text.size() == 18 && allDecimal(QStringView(text).left(17)) && isCheckCharacter(text.at(17)))
        info.kind = IdKind::Eighteen;
    else
        return false;
    const bool fifteen = info.kind == IdKind::Fifteen;
    info.regionCode = text.left(6);
    info.birthday = birthday(text, info.kind);
    if (!info.birthday.isValid())
        return false;
    // Odd is male. The digit is the last of the short form and the one before the check character
    // in the long form.
    info.sex = text.at(fifteen ? 14 : 16).digitValue() % 2 ? Sex::Male : Sex::Female;
    if (fifteen)
        return true;
    if (checkCharacter(text.left(17)) != text.at(17).toUpper())
        return false;
    info.check = CheckState::Correct;
    return true;
}

bool RegionList::load(const QString &fileName)
{
    m_regions.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (QString line : gbk::decode(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (auto entry = region(line))
            m_regions.push_back(std::move(*entry));
    }
    return !m_regions.empty();
}

const TRegionCodeTransRec *RegionList::find(const QString &code) const
{
    const int key = code.toInt();
    // The search needs ascending codes; load() keeps the file's order and does not sort. The
    // pointer returned goes into the vector and is valid until the next load().
    const auto found = std::lower_bound(m_regions.begin(), m_regions.end(), key,
                                        [](const TRegionCodeTransRec &r, int k) { return r.code.toInt() < k; });
    return found != m_regions.end() && found->code.toInt() == key ? &*found : nullptr;
}

QString RegionList::regionName(const QString &code) const
{
    if (isEmpty() || !isSixDigitCode(code))
        return {};
    const TSepRegionCode parts = separated(code);
    if (parts.province.toInt() <= 10)
        return {};
    const TRegionCodeTransRec *province = find(parts.province + QStringLiteral("0000"));
    if (!province)
        return {};
    QString name = province->name;
    // A part "00" finds the entry above it again; its name is not repeated.
    const auto append = [&name](const TRegionCodeTransRec *entry, const TRegionCodeTransRec *above) {
        if (entry && entry != above && !isPlaceholder(entry->name))
            name += entry->name;
    };
    // For 440300 this lookup and the one for the full code give the same entry, so append() adds
    // its name once. Without a city entry the county is not looked up and the province name stands
    // alone.
    const TRegionCodeTransRec *city = find(parts.province + parts.city + QStringLiteral("00"));
    if (!city)
        return name;
    append(city, province);
    append(find(code), city);
    return name;
}

bool RegionList::fillRegionName(TIDNumInfo &info) const
{
    info.regionName = regionName(info.regionCode);
    return !info.regionName.isEmpty();
}

Description describe(const TIDNumInfo &info)
{
    const bool fifteen = info.kind == IdKind::Fifteen;
    const QString sex = info.sex == Sex::Male ? QStringLiteral("男")
        : info.sex == Sex::Female             ? QStringLiteral("女")
                                              : QStringLiteral("未知");
    return {
        fifteen ? QStringLiteral("15位号码") : QStringLiteral("18位号码"),
        info.regionCode,
        info.regionName.isEmpty() ? QStringLiteral("未知") : info.regionName,
        info.birthday.toString(QStringLiteral("yyyy年M月d日")),
        sex,
        info.check == CheckState::Correct ? QStringLiteral("校验正确") : QStringLiteral("无校验"),
    };
}

}  // namespace idnumber
