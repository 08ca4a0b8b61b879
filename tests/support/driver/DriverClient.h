#pragma once
// The tests' end of the program driver (ProgramDriver.cpp): the environment that makes a program
// started from the test load the driver, and a connection to a running program's driver.

#include <QLocalSocket>
#include <QString>

#include <functional>

namespace testsupport {

// Sets the environment the test's child programs inherit: they load the driver and listen in
// folder (a short path: socket names must fit a socket address).
void useProgramDriver(const QString& folder);

class DriverClient {
public:
    // program: the program's file name ("WexoRavadur", "ZuqEditor").
    DriverClient(QString folder, QString program);

    // Waits up to timeoutMs for the program's driver to answer.
    bool connect(int timeoutMs = 30000);
    // One command and its answer; empty when the program does not answer.
    QString ask(const QString& command);
    // Asks until the answer is expected, up to timeoutMs.
    bool waitFor(const QString& command, const QString& expected, int timeoutMs = 60000);
    // Asks until the answer satisfies done.
    bool waitUntil(const QString& command, const std::function<bool(const QString&)>& done, int timeoutMs = 60000);

private:
    QString m_path;
    QLocalSocket m_socket;
};

} // namespace testsupport
