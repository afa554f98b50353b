#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// A server that never answers: a TCP port of 127.0.0.1 that listens and never accepts, so
// the system completes every connection and nothing is ever said on it. Closed when it
// goes or by Close(). Port() is 0 when no port was had.
class SilentListener {
public:
    SilentListener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_fd, 16) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_nPort = ntohs(address.sin_port);
    }
    ~SilentListener() { Close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return m_nPort; }
    // Stops listening: the connections waiting on the port are refused, so a client waiting
    // on one learns at once that the server is gone.
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

// Points the driver's default port (libpq reads PGPORT) at another port for as long as it
// lives, and back after.
class PortOverride {
public:
    explicit PortOverride(int port) {
        if (const char* old = std::getenv("PGPORT"))
            m_strOld = old;
        setenv("PGPORT", std::to_string(port).c_str(), 1);
    }
    ~PortOverride() { setenv("PGPORT", m_strOld.c_str(), 1); }
    PortOverride(const PortOverride&) = delete;
    PortOverride& operator=(const PortOverride&) = delete;

private:
    std::string m_strOld;
};
