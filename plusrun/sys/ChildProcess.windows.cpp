#include "plusrun/sys/ChildProcess.h"

#include "common/core/NativeFile.h"
#include "plusrun/core/CommandLine.h"
#include "plusrun/sys/RunningChild.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>

namespace plusrun {

namespace {

// The exit code a child killed by us ends with.
constexpr UINT kKilledExitCode = 137;

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// The reasons a program can't start, in the words the POSIX twin gives them.
std::error_code StartError() {
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return std::make_error_code(std::errc::permission_denied);
    default:
        return {static_cast<int>(error), std::system_category()};
    }
}

// How a pending read of the output ended.
enum class ReadWait { Ready, Held, Failed };

// The value a job's handle is published by; Windows handles fit in 32 bits, also in a
// 64-bit process.
int PublishedGroup(HANDLE job) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(job));
}

// Closes what it holds when it goes, unless released.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    HANDLE* Put() {
        Reset();
        return &m_handle;
    }
    HANDLE Release() { return std::exchange(m_handle, nullptr); }
    void Reset() {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

// The output pipe: a named pipe, so our end can be read with a deadline (an anonymous
// pipe can't be waited on); the child's end is an ordinary synchronous handle.
std::atomic<unsigned> g_nPipeSerial{0};

bool MakeOutputPipe(OwnedHandle& ours, OwnedHandle& childs) {
    const std::wstring name = L"\\\\.\\pipe\\plusrun-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++g_nPipeSerial);
    *ours.Put() = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 1 << 16, 0, nullptr);
    if (ours.Get() == INVALID_HANDLE_VALUE)
        return false;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    *childs.Put() = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return childs.Get() != INVALID_HANDLE_VALUE;
}

// The input pipe, filled and closed before the child starts: the input fits its buffer.
bool MakeInputPipe(std::string_view input, OwnedHandle& childs) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedHandle write;
    if (!CreatePipe(childs.Put(), write.Put(), &inherit,
                    static_cast<DWORD>(ChildProcess::kMaxInput)))
        return false;
    if (!SetHandleInformation(write.Get(), HANDLE_FLAG_INHERIT, 0))
        return false;
    DWORD written = 0;
    return input.empty() || (WriteFile(write.Get(), input.data(), static_cast<DWORD>(input.size()),
                                       &written, nullptr) &&
                             written == input.size());
}

std::wstring Wide(const std::string& utf8) {
    return common::NativeFilePath(utf8).native();
}

} // namespace

void WindowsHandleTraits::GiveBack(void* handle) noexcept {
    CloseHandle(handle);
}

void JobTraits::GiveBack(void* job) noexcept {
    int published = PublishedGroup(job);
    g_nRunningChildGroup.compare_exchange_strong(published, 0);
    CloseHandle(job);
}

std::error_code ChildProcess::Start(const std::vector<std::string>& argv,
                                    const std::string& strWorkingDir, std::string_view input) {
    if (const std::error_code refused = StartRefused(argv, input))
        return refused;

    // The child's folder changes before the program is looked up, so a relative program
    // path is made absolute against ours first.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::absolute(Wide(argv.front()), error);
    if (error)
        return error;
    std::vector<std::string> args = argv;
    args.front() = common::NativeFileName(program);
    std::wstring line = Wide(QuoteWindowsArguments(args));
    const std::wstring folder = Wide(strWorkingDir);

    OwnedHandle childInput;
    OwnedHandle ours;
    OwnedHandle childOutput;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedHandle null(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!MakeInputPipe(input, childInput) || !MakeOutputPipe(ours, childOutput) ||
        null.Get() == INVALID_HANDLE_VALUE)
        return LastError();

    // The child is killed with the job, and the job when its last handle, ours, closes: at
    // our end, also an abrupt one.
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    if (job.Get() == nullptr)
        return LastError();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
        return LastError();

    // Only the three standard handles are inherited, not the session log or any other file
    // of ours.
    HANDLE inherited[] = {childInput.Get(), childOutput.Get(), null.Get()};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBytes(size);
    const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return LastError();
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  inherited, sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childInput.Get();
    startup.StartupInfo.hStdOutput = childOutput.Get();
    startup.StartupInfo.hStdError = null.Get();
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so nothing it starts escapes; a process group of
    // its own, so a Ctrl-C meant for us doesn't reach it.
    const BOOL started =
        listed && CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP |
                                     EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                 nullptr, folder.empty() ? nullptr : folder.c_str(),
                                 &startup.StartupInfo, &process);
    const std::error_code startError = started ? std::error_code() : StartError();
    DeleteProcThreadAttributeList(attributes);
    if (!started)
        return startError;
    OwnedHandle thread(process.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.hProcess)) {
        const std::error_code jobError = LastError();
        TerminateProcess(process.hProcess, kKilledExitCode);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        return jobError;
    }
    ResumeThread(thread.Get());

    m_process.Reset(process.hProcess);
    m_output.Reset(ours.Release());
    m_group.Reset(job.Release());
    m_bEnded = false;
    m_bOutputHeld = false;
    g_nRunningChildGroup = PublishedGroup(m_group.Get());
    // A stop for good that came while it was being started.
    if (g_bChildKilledByUser)
        Kill();
    return {};
}

std::size_t ChildProcess::Read(char* pBuffer, std::size_t nSize) noexcept {
    if (!m_output || nSize == 0)
        return 0;
    const HANDLE pipe = m_output.Get();
    OwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (event.Get() == nullptr)
        return 0;
    const DWORD ask = nSize > (1u << 30) ? (1u << 30) : static_cast<DWORD>(nSize);
    // Waits for the read to complete; once the child has ended, kHeldOutputWaitMs at most.
    const auto waitForRead = [this, &event]() {
        for (;;) {
            if (m_bEnded) {
                const std::int64_t left = m_nEndedAtMs + kHeldOutputWaitMs - NowMs();
                const DWORD wait = left <= 0
                                       ? WAIT_TIMEOUT
                                       : WaitForSingleObject(event.Get(), static_cast<DWORD>(left));
                if (wait == WAIT_TIMEOUT)
                    return ReadWait::Held;
                return wait == WAIT_OBJECT_0 ? ReadWait::Ready : ReadWait::Failed;
            }
            const HANDLE waits[] = {event.Get(), m_process.Get()};
            const DWORD wait = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
            if (wait == WAIT_OBJECT_0)
                return ReadWait::Ready;
            if (wait != WAIT_OBJECT_0 + 1)
                return ReadWait::Failed;
            Poll();
        }
    };
    // A write of nothing completes a read with nothing, which is no end of the output.
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.Get();
        DWORD count = 0;
        bool bDone = ReadFile(pipe, pBuffer, ask, &count, &overlapped);
        if (!bDone && GetLastError() != ERROR_IO_PENDING)
            return 0;
        if (!bDone) {
            switch (waitForRead()) {
            case ReadWait::Ready:
                bDone = GetOverlappedResult(pipe, &overlapped, &count, FALSE);
                break;
            case ReadWait::Held:
                // The child is gone; what holds its output is a process it started.
                m_bOutputHeld = true;
                TerminateJobObject(m_group.Get(), kKilledExitCode);
                [[fallthrough]];
            case ReadWait::Failed:
                CancelIoEx(pipe, &overlapped);
                GetOverlappedResult(pipe, &overlapped, &count, TRUE);
                return 0;
            }
        }
        if (!bDone)
            return 0;
        if (count > 0)
            return count;
    }
}

void ChildProcess::Poll() noexcept {
    if (!m_process || m_bEnded)
        return;
    if (WaitForSingleObject(m_process.Get(), 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(m_process.Get(), &code);
        m_bEnded = true;
        m_nStatus = static_cast<int>(code);
        m_nEndedAtMs = NowMs();
    }
}

void ChildProcess::Kill() noexcept {
    if (m_group)
        TerminateJobObject(m_group.Get(), kKilledExitCode);
}

int ChildProcess::Wait() noexcept {
    m_output.Reset();
    if (!m_process)
        return 0;
    if (!m_bEnded) {
        WaitForSingleObject(m_process.Get(), INFINITE);
        Poll();
    }
    const DWORD code = static_cast<DWORD>(m_nStatus);
    // Closing the job kills what the child left running.
    m_group.Reset();
    m_process.Reset();
    m_bEnded = false;
    // Windows has no signals: a crash ends a process with the exception's status, whose
    // top bits say "error".
    return (code & 0xC0000000u) == 0xC0000000u ? static_cast<int>(code) : 0;
}

} // namespace plusrun
