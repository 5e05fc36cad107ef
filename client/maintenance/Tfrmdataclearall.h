#pragma once
#include "client/maintenance/dataclear.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class Tfrmdataclearall;
}
class QCheckBox;
class DateEdit;
class TDM;

// Deletes chosen kinds of data, some by a range of days, in one transaction. The caller has
// checked the operator's permission, shows it with exec() and refreshes its contract list when
// cleared() says a clearing went through.
class Tfrmdataclearall : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmdataclearall(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmdataclearall() override;

    bool cleared() const { return m_cleared; }

private:
    struct Row
    {
        const dataclear::Kind *kind;
        QCheckBox *box;
        DateEdit *from = nullptr;  // none for a kind without a range
        DateEdit *to = nullptr;
    };

    void addRows();
    void invert();
    void clear();
    // False, after saying which, when a checked row's range runs backwards.
    bool rangesInOrder();
    std::vector<dataclear::Choice> chosen() const;

    std::unique_ptr<Ui::Tfrmdataclearall> ui;
    TDM &m_dm;
    std::vector<Row> m_rows;
    bool m_cleared = false;
};
