#pragma once
// A TCP connection for tests: records what is written and lets the test say
// when the connection stands, when bytes went out, and how it ends.
#include "platform/TcpLink.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

class CFakeTcpLink : public ITcpLink {
public:
    void Connect(const QString& strHost, int nPort) override {
        m_strHost = strHost;
        m_nPort = nPort;
        ++m_nConnects;
    }
    long long Write(const char* pData, long long nBytes) override {
        if (m_bFailWrites) return -1;
        const long long n = std::min(nBytes, m_nTakeAtMost);
        m_written.append(pData, static_cast<qsizetype>(n));
        m_anWrites.push_back(n);
        m_nPending += n;
        return n;
    }
    long long BytesToWrite() const override { return m_nPending; }
    long long BytesUnacknowledged() const override { return m_nUnacknowledged; }
    long long ReceiverWindow() const override { return m_nWindow; }
    void Close() override { ++m_nCloses; }
    void Abort() override { ++m_nAborts; }

    // --- What the test makes happen ---------------------------------------------------
    void FireConnected() {
        if (m_fnConnected) m_fnConnected();
    }
    /// Everything pending goes out (in one report).
    void FireAllWritten() {
        const long long n = m_nPending;
        m_nPending = 0;
        if (n > 0 && m_fnBytesWritten) m_fnBytesWritten(n);
    }
    void FireDisconnected() {
        if (m_fnDisconnected) m_fnDisconnected();
    }
    void FireError(const QString& str) {
        if (m_fnError) m_fnError(str);
    }

    QString m_strHost;
    int m_nPort = 0;
    int m_nConnects = 0;
    int m_nCloses = 0;
    int m_nAborts = 0;
    bool m_bFailWrites = false;
    /// Write takes at most this many bytes of each call.
    long long m_nTakeAtMost = 1LL << 40;
    QByteArray m_written;
    std::vector<long long> m_anWrites;
    long long m_nPending = 0;
    /// What BytesUnacknowledged and ReceiverWindow answer.
    long long m_nUnacknowledged = 0;
    long long m_nWindow = -1;
};
