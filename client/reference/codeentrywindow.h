#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CodeEntryWindow;
}
class Dataset;
class TDM;
struct CodeListDef;

// The edit window of one code list entry, on the list window's dataset: adds several entries in
// a row, or modifies the current one and closes. Named and worded by the list's definition.
class CodeEntryWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Modify, Add };

    CodeEntryWindow(TDM &dm, const CodeListDef &list, Dataset &entries, Mode mode, QWidget *parent = nullptr);
    ~CodeEntryWindow() override;

private:
    void load();
    void nameChanged(const QString &text);
    void save();
    bool acceptable(const QString &name);
    bool isDuplicate(const QString &name);
    // Writes the entry; false when the unique index refused the name.
    bool write(const QString &name);
    void refuseDuplicate();
    void saved();

    std::unique_ptr<Ui::CodeEntryWindow> ui;
    TDM &m_dm;
    const CodeListDef &m_def;
    Dataset &m_entries;
    const Mode m_mode;
};
