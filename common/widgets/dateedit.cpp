#include "common/widgets/dateedit.h"

#include "common/widgets/leaving.h"
#include "common/widgets/msg.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Shown = QStringLiteral("yyyy-MM-dd");

// Year, month and day with separators, or the eight digits of yyyyMMdd.
const QRegularExpression Separated(QStringLiteral(R"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?$)"));
const QRegularExpression Digits(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})$)"));

// The calendar dropped down under a field; it goes when a day is chosen or it loses the focus.
class CalendarPopup : public QWidget
{
public:
    explicit CalendarPopup(QWidget *field) : QWidget(field, Qt::Popup)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("DateEditCalendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
    }
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};

}  // namespace

// The arrow of a drop-down list, as the style draws it.
QIcon DateEdit::dropDownIcon() const
{
    const int side = fontMetrics().height();
    QPixmap arrow(side * devicePixelRatio(), side * devicePixelRatio());
    arrow.setDevicePixelRatio(devicePixelRatio());
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(0, 0, side, side);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
    return QIcon(arrow);
}

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    // no validator: a key it refused would be lost without a word; leaving names what is no date
    setPlaceholderText(QStringLiteral("年-月-日"));
    QAction *drop = addAction(dropDownIcon(), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("选择日期（F4）"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::followText);
    whenLeft(this, [this] { check(); });
    // the whole date and the button beside it
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 3 * fontMetrics().height());
}

DateEdit *DateEdit::create(QWidget *parent, const QString &name, const QDate &date)
{
    auto *field = new DateEdit(parent);
    field->setObjectName(name);
    field->setDate(date);
    return field;
}

QDate DateEdit::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = Separated.match(trimmed);
    if (!match.hasMatch())
        match = Digits.match(trimmed);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

QDate DateEdit::date() const
{
    return parse(text());
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(Shown) : QString());
}

bool DateEdit::isEmpty() const
{
    return text().trimmed().isEmpty();
}

bool DateEdit::isAcceptable() const
{
    if (!isEnabled() || isReadOnly())
        return true;
    // a date the row never had is not the operator's doing
    return isEmpty() ? m_mayBeEmpty || !isModified() : date().isValid();
}

bool DateEdit::check()
{
    if (isAcceptable()) {
        if (date().isValid() && text() != date().toString(Shown))
            setDate(date());
        return true;
    }
    const QString text = isEmpty()
        ? QStringLiteral("日期不能为空！请输入日期，例如 2026-11-30。")
        : QStringLiteral("“%1”不是正确的日期！请按“年-月-日”输入，例如 2026-11-30。").arg(this->text().trimmed());
    Msg::error(window(), text, QStringLiteral("提示"));
    setFocus(Qt::OtherFocusReason);
    // after the focus-out being handled, which takes the selection away
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    return false;
}

bool DateEdit::checkAll(QWidget *window)
{
    // in the order the operator meets them
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        auto *field = qobject_cast<DateEdit *>(w);
        if (field && window->isAncestorOf(field) && field->isVisibleTo(window) && !field->check())
            return false;
    }
    return true;
}

void DateEdit::followText()
{
    const QDate now = date();
    if (now == m_date)
        return;
    m_date = now;
    Q_EMIT dateChanged(now);
}

void DateEdit::step(int days, int months)
{
    if (isReadOnly())
        return;
    const QDate from = date().isValid() ? date() : QDate::currentDate();
    setDate(from.addMonths(months).addDays(days));
    selectAll();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_F4:
        showCalendar();
        return;
    case Qt::Key_Down:
        alt ? showCalendar() : step(-1, 0);
        return;
    case Qt::Key_Up:
        step(1, 0);
        return;
    case Qt::Key_PageDown:
        step(0, -1);
        return;
    case Qt::Key_PageUp:
        step(0, 1);
        return;
    case Qt::Key_Delete:
        if (m_mayBeEmpty && !isReadOnly() && event->modifiers() == Qt::NoModifier) {
            clear();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

// A click into the field selects the whole date, as Tab does, so that typing replaces it; a
// click into a field that has the focus already places the cursor.
void DateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
    // however the focus came (the window opening on it, a box closing), a whole date is
    // replaced by typing; a date being typed is left as it is
    if (!m_selectOnRelease && date().isValid())
        selectAll();
}

void DateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText())
        selectAll();
    m_selectOnRelease = false;
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled() || m_popup)
        return;
    auto *popup = new CalendarPopup(this);
    m_popup = popup;
    QCalendarWidget *calendar = popup->calendar();
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    connect(calendar, &QCalendarWidget::activated, this, &DateEdit::choose);
    connect(calendar, &QCalendarWidget::clicked, this, &DateEdit::choose);
    popup->adjustSize();
    // below the field, or above it where the screen ends
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(qBound(room.left(), at.x(), room.right() - popup->width()));
    }
    popup->move(at);
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget *DateEdit::calendar() const
{
    return m_popup ? m_popup->findChild<QCalendarWidget *>() : nullptr;
}

void DateEdit::choose(const QDate &date)
{
    setDate(date);
    if (m_popup)
        m_popup->close();
    setFocus(Qt::PopupFocusReason);
    selectAll();
}
