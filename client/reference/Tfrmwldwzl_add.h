#pragma once
#include "client/foundation/formbinding.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmwldwzl_add;
}
class Dataset;
class TDM;

// One partner, added to or changed in the register's list (which shows the saved state at once).
// Adding stays open for the next partner; changing steps through the list.
class Tfrmwldwzl_add : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    Tfrmwldwzl_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent = nullptr);
    ~Tfrmwldwzl_add() override;

    // The class a new partner starts with (the class chosen in the register's tree).
    void presetClass(const QString &className);

private:
    void bindFields();
    void proposeNumber();
    void nameChanged(const QString &name);
    void load();
    void save();
    // The checks before writing; false (after saying why) when one fails.
    bool checked();
    void clearFields();

    std::unique_ptr<Ui::Tfrmwldwzl_add> ui;
    TDM &m_dm;
    Dataset &m_list;
    Mode m_mode;
    FormBinding m_binding;
};
