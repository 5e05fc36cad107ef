#pragma once
#include "client/queries/reminders.h"
#include "common/db/dataset.h"

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class Tfrmhttx;
}
class DataGrid;
class TDBGridToExcel;
class TDM;

// The contracts and notices falling due within the days of warning, one tab each, and the term
// ends, notice dates and instalments to be reminded of today, which 已处理 silences. Closing the
// window, however it is closed, keeps its start-up box and the days for every workstation.
class Tfrmhttx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmhttx(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmhttx() override;

    const Dataset &list(reminders::Page page) const { return m_lists[size_t(page)]; }
    void showPage(reminders::Page page);
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPage(reminders::Page page, int days);
    // The reminders due today, on their three pages.
    void openDuePages();
    void refresh();
    // Asks for a note and records the current reminder as dealt with by the operator, now.
    void acknowledgeCurrent();
    void enableAcknowledge();
    // The days typed, or nothing when the box is empty or 0.
    int typedDays() const;
    DataGrid *grid(int page) const;
    int pageWithRows(const char *verb);
    void exportPage();
    void printPage();

    std::unique_ptr<Ui::Tfrmhttx> ui;
    TDM &m_dm;
    std::array<Dataset, reminders::PageCount> m_lists;
    TDBGridToExcel *m_export;
};
