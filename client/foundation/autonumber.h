#pragma once
#include <QObject>

class Database;
class QCheckBox;
class QLineEdit;
class QWidget;

// The "自动" box beside an editor's number. While adding, it starts as the installation's
// setting; checked, it proposes the next number of the day and moves on, unchecked it empties the
// number for typing; closing keeps its state as the setting for every workstation. An editor
// that changes saved records leaves it unchecked and out of use.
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

private:
    void propose();

    Database &m_db;
    Source m_source;
    QCheckBox *m_box;
    QLineEdit *m_number;
    QWidget *m_afterNumber;
    bool m_adding = false;
};
