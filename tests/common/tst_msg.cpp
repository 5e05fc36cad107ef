#include "common/widgets/msg.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

// A program of its own: no test hook may have been used before this check.
class TestMsg : public QObject
{
    Q_OBJECT
private slots:
    void boxesAreNotKeptWithoutATestHook()
    {
        QTimer answer;  // the operator presses OK
        answer.callOnTimeout([] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        answer.start(10);
        Msg::information(nullptr, QStringLiteral("收到客户端发来的消息：\r\n来自：PC-1"));
        answer.stop();
        QCOMPARE(Msg::takeShown().size(), 0);
    }
};

QTEST_MAIN(TestMsg)
#include "tst_msg.moc"
