#pragma once
#include "common/db/dataset.h"

#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>

#include <memory>

namespace Ui {
class Tfrmhtqwss;
}
class TDM;

// The passage of a hit on one line, the text searched for painted in the hit colours.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static inline const QColor HitBackground{255, 230, 0};
    static inline const QColor HitText{200, 0, 0};

    void setSought(const QString &text) { m_sought = text; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_sought;
};

// The stored files whose text contains what the operator types, with their contracts and the
// passage of the hit; double-click or Enter opens the file.
class Tfrmhtqwss : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmhtqwss(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmhtqwss() override;

    Dataset &hits() { return m_hits; }

private:
    void search();
    void openFile(int row);
    void openCurrent();

    std::unique_ptr<Ui::Tfrmhtqwss> ui;
    TDM &m_dm;
    Dataset m_hits;
    HitDelegate *m_passages;
};
