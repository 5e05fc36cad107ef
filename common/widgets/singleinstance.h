#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// One running copy per key: the first holds a lock file and listens on a local socket; a later
// one asks it to come to the front and is told to end.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True for the first copy; false when another runs (which has then been asked to show itself).
    bool isFirst() const { return m_first; }
    // A later copy's request brings `window` back: restored when minimised or hidden, else raised.
    void raiseOnRequest(QWidget *window);

Q_SIGNALS:
    void raiseRequested();

private:
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};

// Shows `window` in front: back from the tray or from minimised (a maximised one stays maximised).
void bringToFront(QWidget *window);
