#pragma once
#include "common/db/dataset.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class Tfrmwldwzl;
}
class TDBGridToExcel;
class TDM;

// The partner register: the list with the class tree, search, add/modify/delete, print, export,
// import, and a selection mode in which other windows pick a partner.
class Tfrmwldwzl : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Maintain, Pick };
    struct Pick
    {
        QString name;     // dwmc
        QString contact;  // lxr
    };
    // The register in selection mode; the partner chosen, nothing when it closed without one. The
    // caller has checked the operator's permission and writes the pick into its own fields.
    static std::optional<Pick> pick(QWidget *parent, TDM &dm);

    explicit Tfrmwldwzl(TDM &dm, QWidget *parent = nullptr, Mode mode = Mode::Maintain);
    ~Tfrmwldwzl() override;

    Dataset &list() { return m_list; }
    std::optional<Pick> chosen() const { return m_chosen; }
    // Reopens the list with a query of the search form.
    void openList(const QString &sql, const QVariantList &values = {});

private:
    void setUpGrid();
    void connectButtons();
    void classChanged();
    void searchClass(const QString &text);
    void rowDoubleClicked();
    bool listHasRows(const QString &refusal);
    void add();
    void modify();
    void remove();
    void search();
    void print();
    void exportList();
    void importWorkbook();
    void choose();

    std::unique_ptr<Ui::Tfrmwldwzl> ui;
    TDM &m_dm;
    Mode m_mode;
    Dataset m_list;
    TDBGridToExcel *m_export;
    std::optional<Pick> m_chosen;
    struct
    {
        QString sql;
        QVariantList values;
    } m_query;  // what the list shows, for showing it again
};
