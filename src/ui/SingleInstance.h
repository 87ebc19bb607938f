#pragma once
// One running program per user. A second start hands its files to the running one over a local
// socket in the user's runtime folder (owner-only) and ends; the running one opens them as the
// Open command would. The lines on the socket are open("/absolute/path"), parsed strictly.
#include <QObject>
#include <QStringList>

class QLocalServer;

namespace ordexa {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket path: the user's runtime folder + "ordexa.socket".
    static QString defaultServerName();
    // Hands the files (absolute paths) to a running program; true when one took them. An empty list
    // only asks it to come to the front.
    static bool sendToRunning(const QStringList& absolutePaths,
                              const QString& serverName = defaultServerName(), int timeoutMs = 3000);
    // Starts listening; a socket left behind by a program that is gone is replaced. False when the
    // socket cannot be created.
    bool listen(const QString& serverName = defaultServerName());
    QString serverName() const;

signals:
    void openRequested(const QString& path, int filterIndex);
    void activationRequested();

private:
    void acceptConnection();

    QLocalServer* server_ = nullptr;
};

} // namespace ordexa
