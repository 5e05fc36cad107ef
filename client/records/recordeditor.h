#pragma once
#include "client/foundation/autonumber.h"
#include "client/foundation/formbinding.h"
#include "client/records/recordeditors.h"
#include "common/db/database.h"
#include "common/widgets/msg.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

class Dataset;
class ModifierStamp;
class QLineEdit;
class TDM;

// What the five follow-up record editors share: the mode and its caption, the contract header
// (from the contract list when adding, from the contract when changing), the entry and modifier
// stamps, the automatic number with its remembered "自动" box, the duplicate number check with
// the unique index behind it, saving in one transaction through the pane's list, staying open
// after a save, and the navigation through the pane's list. An editor binds its own fields,
// gives its checks in its own order and its texts, and may add to the transaction.
//
// Controls every editor has, by objectName: Edthtbh, Edthtmc, Edthtje, Edtmoneytype (Edthtzt and
// Edtzrr too when the header shows them; none without a contract header), Edtlrr, DTlrrq, Edtxgr,
// DTxgrq, BtnSave (or the configured save button), BtnExit, NavigationPanel with Btnfirst, Btnpre,
// Btnnext, Btnlast; with a number also Chkautoid.
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    struct Numbering
    {
        const char *edit;  // objectName of the number field
        AutoNumber::Source automatic;
        const char *afterNumber;  // where a proposed number sends the focus
        const char *duplicateOnAdd;
        const char *duplicateOnModify;
    };
    // The automatic numbers of a record kind's editor.
    static AutoNumber::Source numbersOf(RecordKind kind);

    struct Config
    {
        const char *addCaption;
        const char *modifyCaption;
        std::optional<Numbering> numbering;
        bool statusInHeader;     // the contract's status and responsible person shown as well
        const char *firstField;  // the focus for the next record when there is no number
        // Records of a contract show its header and are stored with its number; records that
        // belong to no contract (notices) have neither.
        bool contractHeader = true;
        const char *saveButton = "BtnSave";  // objectName of the button that saves
    };

    ~RecordEditor() override;
    void done(int result) override;

protected:
    RecordEditor(TDM &dm, Dataset &records, RecordMode mode, const Config &config, QWidget *parent);
    // Called by the editor at the end of its constructor, its fields bound.
    void start();

    // One check of the save: when it fails its text is said (caption "提示") and the focus moves.
    struct Check
    {
        bool failed;
        const char *text;
        QWidget *focus;
        Msg::Kind kind = Msg::Kind::Information;
    };
    // False, after saying the first failing check, when one fails.
    bool passes(const QList<Check> &checks);

    bool adding() const { return m_mode == RecordMode::Add; }
    TDM &dm() { return m_dm; }
    Dataset &records() { return m_records; }
    FormBinding &binding() { return m_binding; }
    QString contractNumber() const;
    // Controls that keep their value for the next record after an add.
    void keepForNext(QWidget *control) { m_keptForNext << control; }

    // The editor's checks, in its own order.
    virtual bool checked() = 0;
    // The editor's own values of an empty form: when adding starts and after each add.
    virtual void showEmpty() {}
    // After a record was loaded into the form.
    virtual void loaded() {}
    // Inside the save's transaction, before the record is written: false refuses the save; the
    // refusal is said by refuse() once the transaction has ended.
    virtual bool mayWrite(Database &) { return true; }
    virtual void refuse() {}
    // Values the binding does not store, set on the row being written.
    virtual void storeMore(Dataset &) {}
    // Inside the save's transaction, after the record was written.
    virtual void written(Database &) {}
    // After the save's transaction committed.
    virtual void saved() {}
    // A transaction that holds what it reads (see Transaction::Kind::Write).
    virtual Transaction::Kind transactionKind() const { return Transaction::Kind::Plain; }
    virtual QString savedText() const = 0;

private:
    void showHeaderFromList();
    void loadHeader();
    void load();
    void save();
    enum class Outcome { Failed, Saved, Duplicate, Refused };
    Outcome write();
    // True when the number is in use by another record; an unchanged number is not checked.
    bool numberTaken(Database &db, const QString &number) const;
    void stamp();
    void prepareNext();

    TDM &m_dm;
    Dataset &m_records;
    RecordMode m_mode;
    Config m_config;
    FormBinding m_binding;
    AutoNumber *m_autoNumber = nullptr;
    std::unique_ptr<ModifierStamp> m_modifier;
    QLineEdit *m_number = nullptr;
    QList<QWidget *> m_keptForNext;
};
