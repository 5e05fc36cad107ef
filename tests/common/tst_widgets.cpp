/*
 * Exercises the shared widget helpers with real widgets: a second instance under the same key,
 * Enter moving the focus, and the callback for a field that is left. The tests share no state,
 * since each slot builds its own windows and keys. Those that move the focus follow one order:
 * build the window, attach the helper, show and activate the window, then set the focus, because
 * hasFocus() is true only inside the active window. The slot with the _data suffix supplies the
 * rows of the data-driven test.
 */
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/leaving.h"
#include "common/widgets/singleinstance.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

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
        // QSignalSpy::wait() succeeds only for a signal that arrives while it waits, so the
        // request has to come in through the event loop, not already during the construction of
        // second.
        QVERIFY(raise.wait(5000));
        // Made while first still holds its key, so being first is decided for each key on its own.
        SingleInstance other(QUuid::createUuid().toString());
        QVERIFY(other.isFirst());
    }

    void enterMovesToTheNextField()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Qt's default tab order is the order of creation, here a, label, off, b: two widgets that
        // cannot take the focus stand between a and b.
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
        // Zero emissions at the end mean that Enter was used up by the move, so a slot on
        // returnPressed would not run as well.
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
        for (Qt::FocusReason reason :
             {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::TabFocusReason, Qt::MouseFocusReason}) {
            // Sent straight to a field that was never shown, so the reason alone decides. Of the
            // four, Tab and mouse count, which gives 2.
            QFocusEvent out(QEvent::FocusOut, reason);
            QApplication::sendEvent(&field, &out);
        }
        QCOMPARE(left, 2);
    }

    // A field deleted with the focus in it (its window going while the operator is still in it) has
    // not been left: by then the field is half gone, and so may be what the handler uses.
    void goingWithTheFocusIsNotLeaving_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::addColumn<QString>("going");
        for (const bool combo : {false, true}) {
            const char *kind = combo ? "combo box" : "line edit";
            QTest::addRow("%s, window deleted", kind) << combo << "window";
            QTest::addRow("%s, window closed then deleted", kind) << combo << "closed window";
            QTest::addRow("%s, field deleted", kind) << combo << "field";
        }
    }

    void goingWithTheFocusIsNotLeaving()
    {
        QFETCH(bool, combo);
        QFETCH(QString, going);
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        QWidget *field = new QLineEdit(window.get());
        if (combo) {
            auto *box = new QComboBox(window.get());
            box->setEditable(true);
            field = box;
        }
        auto *other = new QLineEdit(window.get());
        layout->addWidget(field);
        layout->addWidget(other);
        int left = 0;
        whenLeft(field, [&left] { ++left; });
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        other->setFocus();  // leaving for real counts
        field->setFocus();
        QVERIFY(field->hasFocus());
        if (going == QLatin1String("field")) {
            // Deleting a child takes it out of its parent, so the window does not delete it a
            // second time.
            delete field;
        } else {
            if (going == QLatin1String("closed window"))
                window->close();
            window.reset();
        }
        // Compared after the deletion: the 1 comes from the move to other, and a call made during
        // destruction would make it 2.
        QCOMPARE(left, 1);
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
        // Disabled after the chain is made, so the state has to be looked up when Enter is
        // pressed; once enabled again below, the same chain stops at off.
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
