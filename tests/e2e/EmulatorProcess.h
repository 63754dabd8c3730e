#pragma once
// The device emulator as a child process of an end-to-end test, and the
// surroundings of a view that talks to it.
#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <sys/types.h>

/// Points NOVERASCOPE_SERIAL_PORT at a port for the lifetime of the object.
class CPortOverride {
public:
    explicit CPortOverride(const QString& strPort);
    ~CPortOverride();
    CPortOverride(const CPortOverride&) = delete;
    CPortOverride& operator=(const CPortOverride&) = delete;

private:
    QByteArray m_old;
};

/// What a view under test against the emulator needs around it: the serial
/// port named by a link in a folder of its own (the emulator keeps the link
/// pointed at its current port) and the install folder the test chooses.
class CEmulatorSurroundings {
public:
    explicit CEmulatorSurroundings(const QString& strInstallDir);
    ~CEmulatorSurroundings();
    CEmulatorSurroundings(const CEmulatorSurroundings&) = delete;
    CEmulatorSurroundings& operator=(const CEmulatorSurroundings&) = delete;

    QString LinkPath() const { return m_strLink; }

private:
    CTestDir m_dir;
    QString m_strLink;
    QString m_strOldInstall;
    CPortOverride m_port;
};

class CEmulatorProcess {
public:
    /// Starts the emulator with the given options. With a link path it also
    /// keeps a symbolic link there to its current port (which survives a
    /// replug); its received frames are logged into a file of its own.
    explicit CEmulatorProcess(const QStringList& args, const QString& strLink = {});
    ~CEmulatorProcess();
    CEmulatorProcess(const CEmulatorProcess&) = delete;
    CEmulatorProcess& operator=(const CEmulatorProcess&) = delete;

    /// The port the emulator announced; empty when none came within nMs.
    QString WaitForPort(int nMs = 10000);
    /// Unplugs the emulated interface now (it comes back after its replug delay).
    void Unplug();
    /// The emulator's log: the frames it received, the samples of every data
    /// frame it queued and the result of every write. A test that failed keeps
    /// it (in the temporary folder, its path printed) when the emulator goes.
    QString Log() const;
    /// Times (seconds) of the logged received frames whose hex starts with strPrefix.
    std::vector<double> FrameTimes(const QString& strPrefix) const;

private:
    void KeepLogOfAFailedTest() const;

    CTestDir m_dir;
    pid_t m_pid = -1;
};
