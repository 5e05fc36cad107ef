#pragma once
#include <QObject>
#include <QString>

class Database;
class QCheckBox;
class QLineEdit;
class QWidget;

// The "自动" box beside an editor's number. While adding, it starts as the installation's
// setting; checked, it proposes the next number of the day and moves on, unchecked it empties the
// number for typing; closing keeps its state as the setting for every workstation. An editor
// that changes saved records leaves it unchecked and out of use.
//
// A proposal is not a reservation: another workstation may save the same number first. Saving
// then moves on to the next free number of the day, as long as the box is checked and the number
// is still the one proposed (a number the operator typed is theirs, and is refused when taken).
class AutoNumber : public QObject
{
    Q_OBJECT
public:
    struct Source
    {
        const char *setting;  // bit column of baseset
        const char *table;
        const char *column;
        const char *prefix;  // "HT" gives "HT-yyyymmdd-0001"
    };

    AutoNumber(Database &db, const Source &source, QCheckBox *box, QLineEdit *number, QWidget *afterNumber);

    // Adding: the box as the setting says; checked, a number is proposed at once.
    void startAdding();
    // Changing a saved record: unchecked and disabled.
    void startChanging();
    // Ready for the next record: a proposed number (focus after it) or an empty one (focus on it).
    void prepareNext();
    // The box's state into the setting, when adding.
    void keep();

    // The number being saved is in use. True when the next free number of the day has taken the
    // proposal's place in the number box, to be saved instead.
    bool moveOn();
    // What to say after a save: `usual`, and which number was saved when the proposal was taken.
    QString savedText(const QString &usual) const;

private:
    void propose();

    Database &m_db;
    Source m_source;
    QCheckBox *m_box;
    QLineEdit *m_number;
    QWidget *m_afterNumber;
    bool m_adding = false;
    QString m_proposed;  // the number the box was given
    QString m_taken;     // the first proposal another record took, while saving moved on
};
