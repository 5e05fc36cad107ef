/*
 * Draws a list's columns as adjoining boxes and turns mouse and keyboard input into requests to
 * move, resize, retitle or remove one. The columns change only in setColumns, which also ends a
 * running title edit or drag, so after each request signal the old state stays on show until the
 * owner calls it again. Painting, hit testing and dragging share the pixel edges worked out from
 * the percent widths. A left press starts a drag state, mouse moves advance it, and the release
 * turns it into at most one signal.
 */
#include "client/output/columnstrip.h"

#include "client/output/layoutedit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int EdgeGrip = 4;  // pixels either side of an edge that take hold of it
constexpr int Padding = 5;   // around the texts of a column
constexpr int MinEditorWidth = 160;
constexpr double MinPercent = layoutedit::MinColumnPercent;

// The x of each column's left edge, then of the last one's right edge, over `width` pixels.
QList<int> edgesOver(const QList<double> &widths, int left, int width)
{
    double total = 0;
    for (double w : widths)
        total += w;
    QList<int> edges{left};
    double sum = 0;
    for (double w : widths) {
        // Rounding the running sum, not each width, keeps rounding errors from piling up, so the
        // last edge lands on the strip's end. Widths 30, 30, 40 over 599 pixels from 0 give edges
        // 0, 180, 359, 599. If the widths add up to 0, every edge falls on `left`.
        sum += w;
        edges << left + int(std::lround(total > 0 ? width * sum / total : 0));
    }
    return edges;
}

// The column under x; -1 outside them.
int columnAt(const QList<int> &edges, int x)
{
    // An edge pixel belongs to the column on its right, so neighbours never both match.
    for (int i = 0; i + 1 < edges.size(); ++i)
        if (x >= edges[i] && x < edges[i + 1])
            return i;
    return -1;
}

// The column whose right edge is under x; the last one's is the end of the page and stays.
int edgeAt(const QList<int> &edges, int x)
{
    // Leaving out the last edge means the column returned has a right neighbour, which resizing in
    // mouseMoveEvent relies on. Where two edges are both in reach, the left one wins.
    for (int k = 1; k + 1 < edges.size(); ++k)
        if (std::abs(x - edges[k]) <= EdgeGrip)
            return k - 1;
    return -1;
}

// The gap between columns nearest x: 0 before the first, count after the last.
int gapAt(const QList<int> &edges, int x)
{
    int nearest = 0;
    // The strict comparison leaves a tie with the gap further left.
    for (int g = 1; g < edges.size(); ++g)
        if (std::abs(x - edges[g]) < std::abs(x - edges[nearest]))
            nearest = g;
    return nearest;
}

// Where a column dropped into `gap` ends up once it has left its own place.
int placeFor(int from, int gap)
{
    // With column 1 taken out, the gaps to its right shift down by one: gap 3 becomes place 2.
    // Gaps 1 and 2 both give 1, its own place, which the release treats as no move.
    return gap > from ? gap - 1 : gap;
}

QString percentText(double percent)
{
    // At most one decimal is shown: 33.333 reads 33.3% and 25 reads 25%.
    return QStringLiteral("%1%").arg(std::round(percent * 10) / 10);
}

}  // namespace

ColumnStrip::ColumnStrip(QWidget *parent) : QWidget(parent), m_editor(new QLineEdit(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the cursor shows where an edge can be taken
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_editor->setObjectName(QStringLiteral("EdtColumnTitle"));
    m_editor->hide();
    // The filter sees the editor's keys before the editor does, so Esc and Enter can be handled
    // here.
    m_editor->installEventFilter(this);
    // This also keeps the text when the focus moves to another control.
    connect(m_editor, &QLineEdit::editingFinished, this, [this] { finishEdit(true); });
}

void ColumnStrip::setColumns(const QList<Column> &columns, int current)
{
    // The edit and the drag hold indexes into the old columns, so both must end before the list is
    // replaced. The edited text is dropped without a signal.
    finishEdit(false);
    m_drag = Drag::None;
    m_columns = columns;
    m_current = m_columns.isEmpty() ? -1 : std::clamp(current, 0, count() - 1);
    update();
}

// Changes the selection silently, for the owner's use; choose is the variant for user input that
// also emits currentChanged.
void ColumnStrip::setCurrent(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
}

QRect ColumnStrip::stripRect() const
{
    return rect().adjusted(0, 0, -1, -1);
}

QList<double> ColumnStrip::shownWidths() const
{
    // While an edge is dragged, the provisional widths stand in for those in m_columns, so edges,
    // painting and the percent texts follow the mouse.
    if (m_drag == Drag::Resizing)
        return m_dragWidths;
    QList<double> widths;
    for (const Column &c : m_columns)
        widths << c.width;
    return widths;
}

QList<int> ColumnStrip::edges() const
{
    const QRect strip = stripRect();
    return edgesOver(shownWidths(), strip.left(), strip.width());
}

QRect ColumnStrip::columnRect(int index) const
{
    const QList<int> x = edges();
    if (index < 0 || index + 1 >= x.size())
        return {};
    const QRect strip = stripRect();
    // QRect built from two corner points includes both, so neighbouring columns share the pixel
    // column at their common edge.
    return QRect(QPoint(x[index], strip.top()), QPoint(x[index + 1], strip.bottom()));
}

QSize ColumnStrip::sizeHint() const
{
    return {600, minimumSizeHint().height()};
}

QSize ColumnStrip::minimumSizeHint() const
{
    // Room for two lines of text with padding above, between and below, plus 2 pixels. A font
    // height of 16 gives 32 + 15 + 2 = 49. The fixed vertical size policy makes this the strip's
    // height in a layout.
    return {200, 2 * fontMetrics().height() + 3 * Padding + 2};
}

void ColumnStrip::choose(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    setCurrent(index);
    emit currentChanged(index);
}

void ColumnStrip::step(int delta)
{
    choose(std::clamp(m_current + delta, 0, count() - 1));
}

// `to` is the final index, as placeFor returns it, not a gap. At either end nothing is emitted.
void ColumnStrip::moveCurrent(int delta)
{
    const int to = m_current + delta;
    if (m_current >= 0 && to >= 0 && to < count())
        emit moveRequested(m_current, to);
}

// `delta` is in percentage points. No limit is applied to the sum here; the receiver gets it as it
// is.
void ColumnStrip::resizeCurrent(double delta)
{
    if (m_current >= 0)
        emit resizeRequested(m_current, percent(m_current) + delta);
}

void ColumnStrip::editTitle()
{
    if (m_current < 0)
        return;
    // The index is remembered separately, so the text still goes to this column if the current one
    // changes during the edit.
    m_editing = m_current;
    const QRect column = columnRect(m_current);
    // over the title, as wide as a title needs even in a narrow column
    QRect place(column.left() + 1, column.top() + 1, std::max(column.width() - 1, MinEditorWidth),
                m_editor->sizeHint().height());
    // Shifts the editor left when it would stick out: at 501 in a strip 600 wide, a 160-pixel
    // editor moves to 440. The inner max keeps the bounds in order when the strip is narrower than
    // the editor.
    place.moveLeft(std::clamp(place.left(), 0, std::max(0, width() - place.width())));
    m_editor->setGeometry(place);
    m_editor->setText(title(m_current));
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus();
}

void ColumnStrip::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    update();
}

void ColumnStrip::finishEdit(bool keep)
{
    if (m_editing < 0)
        return;
    // Cleared before the focus moves, because losing the focus can make the editor emit
    // editingFinished and call this again; that nested call then returns at once.
    const int index = std::exchange(m_editing, -1);
    const QString text = m_editor->text();
    if (m_editor->hasFocus())  // not when another control took the focus
        setFocus();
    m_editor->hide();
    // Emitted last, when the editor is already put away, since the receiver may call setColumns
    // from here.
    if (keep && text != title(index))
        emit retitleRequested(index, text);
}

bool ColumnStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // the editor's own Enter goes on to the window; here it ends the edit, as Esc does
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Escape:
        finishEdit(false);
        // Returning true stops the key here. An Enter passed on by the editor would reach this
        // strip as its parent, and keyPressEvent would open the editor again.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEdit(true);
        return true;
    default:
        return false;
    }
}

void ColumnStrip::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys on the numeric keypad carry KeypadModifier, which would otherwise defeat the
    // exact comparisons below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Other modifier combinations, such as Shift alone, leave the switch and go to QWidget.
        const int delta = event->key() == Qt::Key_Left ? -1 : 1;
        if (ctrlShift)
            resizeCurrent(delta);
        else if (ctrl)
            moveCurrent(delta);
        else if (plain)
            step(delta);
        else
            break;
        return;
    }
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(count() - 1);
        return;
    case Qt::Key_Minus:
        resizeCurrent(-1);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the plus key without Shift
        resizeCurrent(1);
        return;
    case Qt::Key_Delete:
        if (m_current >= 0)
            emit removeRequested(m_current);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        editTitle();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ColumnStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QList<int> x = edges();
    const int px = event->position().toPoint().x();
    const int edge = edgeAt(x, px);
    // An edge takes precedence over the column under the pointer, so a press just right of an edge
    // selects the column on its left.
    const int column = edge >= 0 ? edge : columnAt(x, px);
    if (column < 0)
        return;
    choose(column);
    m_dragColumn = column;
    m_pressed = event->position().toPoint();
    // Copied before m_drag becomes Resizing, because from then on shownWidths returns m_dragWidths
    // itself.
    m_dragWidths = shownWidths();
    m_drag = edge >= 0 ? Drag::Resizing : Drag::Pressed;
}

void ColumnStrip::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    switch (m_drag) {
    case Drag::None:
        setCursor(edgeAt(edges(), at.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    case Drag::Pressed:
        // Until the pointer has travelled the platform's drag distance, the press counts as a
        // click and moves nothing.
        if ((at - m_pressed).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Moving;
        setCursor(Qt::ClosedHandCursor);
        [[fallthrough]];
    case Drag::Moving:
        m_dropGap = gapAt(edges(), at.x());
        update();
        return;
    case Drag::Resizing: {
        // the column and its right neighbour share what they had between them
        const QList<int> x = edgesOver(m_dragWidths, stripRect().left(), stripRect().width());
        const int left = x[m_dragColumn];
        const int right = x[m_dragColumn + 2];
        const double pair = m_dragWidths[m_dragColumn] + m_dragWidths[m_dragColumn + 1];
        // The first test avoids dividing by zero, the second keeps the clamp's lower bound from
        // exceeding its upper one.
        if (right <= left || pair < 2 * MinPercent)
            return;
        // The pair's sum stays constant, so the other columns keep still. Widths 30 and 20
        // spanning pixels 100 to 400, with the pointer at 220, give 50 * 120 / 300 = 20 for the
        // left column and 30 for its neighbour. Only the left one is rounded to a whole percent;
        // the neighbour takes the remainder.
        const double own =
            std::clamp(std::round(pair * (at.x() - left) / (right - left)), MinPercent, pair - MinPercent);
        m_dragWidths[m_dragColumn] = own;
        m_dragWidths[m_dragColumn + 1] = pair - own;
        update();
        return;
    }
    }
}

void ColumnStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return QWidget::mouseReleaseEvent(event);
    // The drag is over before any signal goes out, so a receiver that calls setColumns finds the
    // strip at rest.
    const Drag drag = std::exchange(m_drag, Drag::None);
    setCursor(Qt::ArrowCursor);
    update();
    if (drag == Drag::Moving) {
        const int to = placeFor(m_dragColumn, m_dropGap);
        if (to != m_dragColumn)
            emit moveRequested(m_dragColumn, to);
    } else if (drag == Drag::Resizing && m_dragWidths[m_dragColumn] != percent(m_dragColumn)) {
        // Only the left column's width is sent, not its neighbour's. A press on an edge without a
        // change leaves the copied width equal to the stored one and emits nothing.
        emit resizeRequested(m_dragColumn, m_dragWidths[m_dragColumn]);
    }
}

void ColumnStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int column = columnAt(edges(), event->position().toPoint().x());
    if (event->button() != Qt::LeftButton || column < 0)
        return QWidget::mouseDoubleClickEvent(event);
    // With no drag pending, the release that follows a double click does nothing here.
    m_drag = Drag::None;
    // Must come before editTitle, which works on the current column.
    choose(column);
    editTitle();
}

void ColumnStrip::leaveEvent(QEvent *event)
{
    // During a drag the cursor keeps its shape even outside the strip.
    if (m_drag == Drag::None)
        unsetCursor();
    QWidget::leaveEvent(event);
}

bool ColumnStrip::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // a narrow column's title may not fit in it
    const auto *help = static_cast<QHelpEvent *>(event);
    const int column = columnAt(edges(), help->pos().x());
    if (column < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QStringLiteral("%1：%2").arg(title(column), percentText(percent(column))),
                           this, columnRect(column));
    return true;
}

void ColumnStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect strip = stripRect();
    painter.fillRect(strip, palette().base());
    if (m_columns.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(strip, Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
        return;
    }
    // The drop mark and focus frame are painted after the columns, whose fills would otherwise
    // cover them.
    for (int i = 0; i < count(); ++i)
        paintColumn(painter, i, columnRect(i));
    if (m_drag == Drag::Moving)
        paintDropMark(painter);
    if (hasFocus() && m_current >= 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = columnRect(m_current).adjusted(2, 2, -2, -2);
        focus.backgroundColor = palette().color(QPalette::Highlight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ColumnStrip::paintColumn(QPainter &painter, int index, const QRect &rect) const
{
    const bool chosen = index == m_current;
    const bool dragged = m_drag == Drag::Moving && index == m_dragColumn;
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect,
                     chosen ? palette().brush(group, QPalette::Highlight)
                            : palette().brush(index % 2 ? QPalette::AlternateBase : QPalette::Button));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, dragged ? Qt::DashLine : Qt::SolidLine));
    painter.drawRect(rect);
    const QRect inner = rect.adjusted(Padding, Padding, -Padding, -Padding);
    // A column of 10 pixels or less has no room between its paddings and gets just its fill and
    // border.
    if (inner.width() <= 0)
        return;
    const int line = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(group, chosen ? QPalette::HighlightedText : QPalette::ButtonText));
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(title(index), Qt::ElideRight, inner.width()));
    painter.setFont(font());
    // The chosen column keeps the highlighted text colour for its percentage, to stay readable on
    // the highlight.
    if (!chosen)
        painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(inner.left(), inner.bottom() - line + 1, inner.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(percentText(shownWidths().value(index)), Qt::ElideRight, inner.width()));
}

void ColumnStrip::paintDropMark(QPainter &painter) const
{
    const QList<int> x = edges();
    if (m_dropGap < 0 || m_dropGap >= x.size())
        return;
    // Keeps the 5-pixel bar whole at both ends: in a strip 600 wide, edge 0 moves to 2 and edge
    // 599 to 597, which covers pixels 595 to 599.
    const int at = std::clamp(x[m_dropGap], 2, width() - 3);
    painter.fillRect(QRect(at - 2, 0, 5, height()), palette().color(QPalette::Highlight).darker(150));
}
