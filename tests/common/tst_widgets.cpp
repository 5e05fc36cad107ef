#include "common/widgets/entermovesfocus.h"
#include "common/widgets/leaving.h"
#include "common/widgets/singleinstance.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QUuid>
#include <QVBoxLayout>

class TestWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondCopyRaisesTheFirst()
    {
        const QString key = QUuid::createUuid().toString();
        SingleInstance first(key);
        QVERIFY(first.isFirst());
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        SingleInstance second(key);
        QVERIFY(!second.isFirst());
        QVERIFY(raise.wait(5000));
        SingleInstance other(QUuid::createUuid().toString());
        QVERIFY(other.isFirst());
    }

    void enterMovesToTheNextField()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *a = new QLineEdit(&window);
        layout->addWidget(new QLabel(QStringLiteral("标签"), &window));  // passed over
        auto *off = new QLineEdit(&window);
        off->setEnabled(false);
        layout->addWidget(off);
        auto *b = new QLineEdit(&window);
        layout->addWidget(a);
        layout->addWidget(b);
        EnterMovesFocus::install(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        a->setFocus();
        QSignalSpy returned(a, &QLineEdit::returnPressed);
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        QCOMPARE(returned.size(), 0);
    }

    // Leaving means going to another control, not another window or a pop-up taking the focus.
    void leavingIsGoingToAnotherControl()
    {
        QLineEdit field;
        int left = 0;
        whenLeft(&field, [&left] { ++left; });
        for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::TabFocusReason,
                                       Qt::MouseFocusReason}) {
            QFocusEvent out(QEvent::FocusOut, reason);
            QApplication::sendEvent(&field, &out);
        }
        QCOMPARE(left, 2);
    }

    // A chain passes a field that is disabled for the moment and ends on its button.
    void enterFollowsAChain()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *a = new QLineEdit(&window);
        auto *off = new QLineEdit(&window);
        auto *b = new QLineEdit(&window);
        auto *save = new QPushButton(QStringLiteral("保存"), &window);
        for (QWidget *w : QList<QWidget *>{b, off, a, save})  // tab order other than the chain
            layout->addWidget(w);
        EnterMovesFocus::chain({a, off, b, save});
        off->setEnabled(false);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Return);
        QVERIFY(save->hasFocus());
        off->setEnabled(true);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(off->hasFocus());
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
