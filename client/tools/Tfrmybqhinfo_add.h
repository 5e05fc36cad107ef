#pragma once
#include "client/foundation/formbinding.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmybqhinfo_add;
}
class Dataset;
class TDM;

// One city's area code and postcode, written through the lookup's list. Adding stays open for the
// next city; modifying changes the list's current row and closes. A province and city pair is
// entered once only.
class Tfrmybqhinfo_add : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    Tfrmybqhinfo_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent = nullptr);
    ~Tfrmybqhinfo_add() override;

private:
    void save();
    // The checks of the filled-in fields; false (after saying why) when one fails.
    bool filledIn();
    // True when another row already holds the province and city; a row keeping its own pair is
    // not checked.
    bool duplicate(const QString &province, const QString &city);
    // Writes the row; false when the unique index refused the pair.
    bool write();
    void refuseDuplicate();
    void saved();

    std::unique_ptr<Ui::Tfrmybqhinfo_add> ui;
    TDM &m_dm;
    Dataset &m_list;
    const Mode m_mode;
    FormBinding m_binding;
};
