#pragma once
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

namespace Ui {
class TreeNameForm;
}
class TDM;
struct TreeDef;

// What the tree window tells its name form: a new node under `parentName`, or the rename of
// `oldName` (the node being modified) under it.
struct TreeNameMode
{
    bool add = false;
    QString parentName;
    QString oldName;
};

// The small form that names a new node of a tree or renames one (Tfrmhtfl_add and its two
// siblings). It writes straight to the database; accepted once something was saved.
class TreeNameForm : public QDialog
{
    Q_OBJECT
public:
    TreeNameForm(const TreeDef &def, TDM &dm, TreeNameMode mode, QWidget *parent = nullptr);
    ~TreeNameForm() override;

    // The name saved (the new node's, or the new name of the renamed one).
    QString savedName() const;

private:
    // Only contract classes have reminder days.
    bool remindsOfTerms() const;
    void showReminderDays();
    void save();
    // The typed reminder days in their stored form; nothing (after saying why) when not valid.
    std::optional<QString> typedReminderDays();
    void refuse(const QString &text);
    void showDuplicate();
    bool isDuplicate(const QString &name);

    std::unique_ptr<Ui::TreeNameForm> ui;
    const TreeDef &m_def;
    TDM &m_dm;
    const TreeNameMode m_mode;
};
