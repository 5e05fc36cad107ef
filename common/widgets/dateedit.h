#pragma once
#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QIcon;

// The one date field of both programs. The operator types a whole date, into an empty field as
// into a filled one: 2026-11-30, 2026/11/30, 2026.11.30, 20261130, 2026-1-5 or 2026年11月30日;
// leaving the field shows it as "yyyy-MM-dd". Text that is no date is never dropped: leaving
// says so and takes the focus back, and a save asks again (check). F4, Alt+Down or the button
// at the end drop down a calendar at the field's date, or at today when it is empty; Up and
// Down move a day, Page Up and Page Down a month. Where a date may be left empty (mayBeEmpty),
// Delete empties the field.
class DateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
    Q_PROPERTY(bool mayBeEmpty READ mayBeEmpty WRITE setMayBeEmpty)
public:
    explicit DateEdit(QWidget *parent = nullptr);
    // A field of a window built in code.
    static DateEdit *create(QWidget *parent, const QString &name, const QDate &date);

    // The date the text shows; invalid while the field is empty or holds no date.
    QDate date() const;
    // An invalid date empties the field.
    void setDate(const QDate &date);
    bool mayBeEmpty() const { return m_mayBeEmpty; }
    void setMayBeEmpty(bool mayBeEmpty) { m_mayBeEmpty = mayBeEmpty; }
    // Empty (only blanks) as the operator sees it.
    bool isEmpty() const;

    // Whether the field may be left as it is: a date, or empty where that is allowed or where the
    // operator has not emptied it. A field that is disabled or read-only is not the operator's to
    // mend and always passes.
    bool isAcceptable() const;
    // On leaving and before a save: a date is shown as "yyyy-MM-dd"; otherwise the operator is
    // told, the field takes the focus back with its text selected, and false is returned.
    bool check();
    // Checks every enabled date field of `window` in the order of the focus chain: false at
    // the first that does not pass.
    static bool checkAll(QWidget *window);

    // The date a text names in one of the accepted forms; invalid otherwise.
    static QDate parse(const QString &text);

    void showCalendar();
    // The calendar while it is dropped down (for tests), else null.
    QCalendarWidget *calendar() const;

Q_SIGNALS:
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QIcon dropDownIcon() const;
    void followText();
    void step(int days, int months);
    void choose(const QDate &date);

    QDate m_date;  // the date last shown, for dateChanged
    bool m_mayBeEmpty = false;
    bool m_selectOnRelease = false;
    QPointer<QWidget> m_popup;
};
