#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file this process writes grows past `bytes`: a write beyond fails with
// EFBIG, as it would on a full disk, instead of raising SIGXFSZ. A child process inherits
// the limit but not the ignored signal, and dies by SIGXFSZ at its first write to a file
// (a sanitizer's runtime writes one as it starts): a test that starts the stand-in SQL*Plus
// installs it free of the limit (InstallStandInFreeOfSizeLimit).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_previous.rlim_max};
        m_bSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    rlimit m_previous{};
    void (*m_previousSignal)(int) = SIG_DFL;
    bool m_bSet = false;
};
