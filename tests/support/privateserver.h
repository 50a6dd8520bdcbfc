#pragma once
// A private Firebird server for tests that need several users: its own folder, configuration,
// security database and loopback port (started and stopped by tests/server/fbserver.sh).

#include "platform/db/database.h"

#ifndef FD_FBSERVER_SCRIPT
#error "FD_FBSERVER_SCRIPT names tests/server/fbserver.sh (set it in the test's CMakeLists)"
#endif

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_fd {

inline int freePort()
{
    // Let the kernel choose a free loopback port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class PrivateServer
{
public:
    enum class Settings {
        Test,    // the tests' own configuration
        Debian   // the configuration of Debian's firebird3.0-server, as an administrator finds it
    };
    explicit PrivateServer(Settings settings = Settings::Test)
    {
        m_port = freePort();
        QStringList args{QStringLiteral("start"), m_dir.path(), QString::number(m_port), password()};
        if (settings == Settings::Debian)
            args << QStringLiteral("debian");
        QProcess p;
        p.start(QStringLiteral(FD_FBSERVER_SCRIPT), args);
        p.waitForFinished(60000);
        if (p.exitCode() != 0)
            throw std::runtime_error("Firebird server did not start: " + p.readAllStandardError().toStdString());
    }
    ~PrivateServer()
    {
        QProcess::execute(QStringLiteral(FD_FBSERVER_SCRIPT), {QStringLiteral("stop"), m_dir.path()});
    }
    static QString password() { return QStringLiteral("t3st-Kennwort"); }
    QString connection(const QString &file) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QDir(m_dir.path()).filePath(QStringLiteral("data/") + file));
    }

private:
    QTemporaryDir m_dir;
    int m_port = 0;
};

inline db::ConnectionParams params(const QString &conn, const QString &pw = PrivateServer::password())
{
    db::ConnectionParams p;
    p.database = conn;
    p.user = QStringLiteral("SYSDBA");
    p.password = pw;
    return p;
}

} // namespace testing_fd
