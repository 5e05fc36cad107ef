#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// Decoding of resident identity card numbers: 15 or 18 characters, the region of the first six
// digits (from the region list "regioncode.dat"), the birth date, the sex and, for 18 characters,
// the check character (ISO 7064 MOD 11-2). No widgets and no database.
namespace idnumber {

// One region of the list: a six-digit code and its name.
struct TRegionCodeTransRec
{
    QString code;
    QString name;
};
// The regions in file order (ascending codes).
using TRegionCodeTransArray = std::vector<TRegionCodeTransRec>;

// A region code cut into its province, city and county parts, two digits each.
struct TSepRegionCode
{
    QString province;
    QString city;
    QString county;
};
TSepRegionCode separated(const QString &code);

// The fields of one line of the region file.
using TStrArray = QStringList;
TStrArray splitLine(const QString &line);

enum class IdKind : quint8 { Fifteen = 0, Eighteen = 1 };
enum class Sex : quint8 { Unknown = 0, Male = 1, Female = 2 };
enum class CheckState : quint8 { NoCheck = 0, Correct = 2 };

// A decoded number; everything zero until decode() fills it.
struct TIDNumInfo
{
    IdKind kind = IdKind::Fifteen;
    QString regionCode;  // the first six characters
    QString regionName;  // filled by RegionList::fillRegionName
    QDate birthday;
    Sex sex = Sex::Unknown;
    CheckState check = CheckState::NoCheck;
};

// The check character of the first 17 digits of an 18-character number.
QChar checkCharacter(const QString &first17);

// Fills `info` from `text`, taken as it is (blanks count as characters); false when the number is
// malformed, its birth date is no calendar day or its check character is wrong.
bool decode(const QString &text, TIDNumInfo &info);

// The region list and the region names composed from it.
class RegionList
{
public:
    // Empties the list and reads `fileName` (GBK; "#" lines and empty lines are comments; other
    // lines "code,name"). False when the file is missing or no line was usable.
    bool load(const QString &fileName);

    const TRegionCodeTransArray &regions() const { return m_regions; }
    bool isEmpty() const { return m_regions.empty(); }

    // The entry of a code, by binary search on its numeric value; nullptr when absent.
    const TRegionCodeTransRec *find(const QString &code) const;
    // Province, city and county names of a six-digit code, without the placeholders "市辖区" and
    // "县"; empty when the province is unknown or its code is 10 or below.
    QString regionName(const QString &code) const;
    // Stores the region name of the number's code; false when there is none.
    bool fillRegionName(TIDNumInfo &info) const;

private:
    TRegionCodeTransArray m_regions;
};

// What the lookup window shows of a valid number.
struct Description
{
    QString kind;
    QString regionCode;
    QString region;
    QString birthday;
    QString sex;
    QString check;
};
Description describe(const TIDNumInfo &info);

}  // namespace idnumber
