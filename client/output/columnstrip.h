#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;

// The columns of one list side by side at their share of the width, titles in them, the way the
// page prints them. The mouse drags a column to another place or its right edge to resize it; the
// keyboard chooses (Left/Right), moves (Ctrl+Left/Right), resizes (Ctrl+Shift+Left/Right, -/+),
// retitles in place (F2, Enter) and removes (Delete). The strip only asks for each change through
// its signals; whoever makes it shows the columns again.
class ColumnStrip : public QWidget
{
    Q_OBJECT
public:
    struct Column
    {
        QString title;
        double width = 0;  // percent
    };

    explicit ColumnStrip(QWidget *parent = nullptr);

    // `current` is kept within the columns.
    void setColumns(const QList<Column> &columns, int current);
    int count() const { return int(m_columns.size()); }
    QString title(int index) const { return m_columns.value(index).title; }
    double percent(int index) const { return m_columns.value(index).width; }
    int current() const { return m_current; }
    void setCurrent(int index);
    // Where column `index` shows.
    QRect columnRect(int index) const;
    bool isEditingTitle() const { return m_editing >= 0; }
    // The title of the current column in a line edit over it; Enter keeps, Esc drops the change.
    void editTitle();
    // What the strip says while it has no columns.
    void setPlaceholderText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);
    void moveRequested(int index, int to);
    void resizeRequested(int index, double percent);
    void removeRequested(int index);
    void retitleRequested(int index, const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Pressed, Moving, Resizing };

    QRect stripRect() const;
    // The x of each column's left edge and, last, of the right edge of the strip.
    QList<int> edges() const;
    QList<double> shownWidths() const;
    void choose(int index);
    void step(int delta);
    void moveCurrent(int delta);
    void resizeCurrent(double delta);
    void finishEdit(bool keep);
    void paintColumn(QPainter &painter, int index, const QRect &rect) const;
    void paintDropMark(QPainter &painter) const;

    QList<Column> m_columns;
    int m_current = -1;
    Drag m_drag = Drag::None;
    int m_dragColumn = -1;  // the column dragged, or the one left of the edge dragged
    QPoint m_pressed;
    int m_dropGap = -1;          // where a moved column would go: before column n, or count() at the end
    QList<double> m_dragWidths;  // the widths while an edge is dragged
    QLineEdit *m_editor = nullptr;
    int m_editing = -1;
    QString m_placeholder = QStringLiteral("这个报表没有列表");
};
