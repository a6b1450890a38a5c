#include "core/os/command_channel.h"

#include "core/os/wide_text_win.h"

#include <windows.h>

#include <sddl.h>

#include <thread>
#include <vector>

namespace pindrel::platform {

namespace {

constexpr DWORD MAX_LINE = 4096;

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE && h != nullptr)
            CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// The user's SID as text (S-1-5-21-...): pipes share one namespace for the whole
// machine, and the name keeps other users' programs apart.
std::wstring user_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    const Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.h, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.h, TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

// An instance of the pipe that only this user may open (the default access list lets
// everyone read). Duplex, so that a sender may watch its end for the listener's answer;
// overlapped, so that the channel's thread can stop while it waits.
HANDLE make_pipe(const std::wstring& name, bool first) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + user_sid() + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE pipe = CreateNamedPipeW(
        name.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, MAX_LINE, MAX_LINE, 0, &attributes);
    LocalFree(descriptor);
    return pipe;
}

// Waits for an overlapped operation on `pipe` to end, for `stop` to be set or for `ms`
// to pass; true when the operation ended well. Otherwise the operation is cancelled.
bool finish(HANDLE pipe, OVERLAPPED& ov, HANDLE stop, DWORD ms, DWORD* bytes) {
    HANDLE waits[] = {ov.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, ms);
    if (woke != WAIT_OBJECT_0)
        CancelIo(pipe);
    DWORD n = 0;
    const bool done = GetOverlappedResult(pipe, &ov, &n, TRUE) && woke == WAIT_OBJECT_0;
    if (bytes != nullptr)
        *bytes = n;
    return done;
}

// A thread that waits for one client at a time, reads its line and delivers it.
class PipeChannel final : public CommandChannel {
public:
    PipeChannel(std::wstring name, HANDLE first, Deliver deliver)
        : _name(std::move(name)), _deliver(std::move(deliver)),
          _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          _event(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          _thread([this, first] { serve(first); }) {}
    ~PipeChannel() override {
        SetEvent(_stop.h);
        _thread.join();
        for (HANDLE held : _held)
            CloseHandle(held);
    }

    int watch_fd() const override { return -1; }
    void take_pending() override {}

private:
    bool stopping() const { return WaitForSingleObject(_stop.h, 0) == WAIT_OBJECT_0; }

    bool connect(HANDLE pipe) {
        OVERLAPPED ov{};
        ov.hEvent = _event.h;
        ResetEvent(_event.h);
        if (ConnectNamedPipe(pipe, &ov))
            return true;
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED)
            return true;
        return error == ERROR_IO_PENDING && finish(pipe, ov, _stop.h, INFINITE, nullptr);
    }

    // One line from the client, without its end; none when it sent nothing whole in time:
    // a program of the same user that stalls must not hold the channel for long.
    std::optional<std::string> read_line(HANDLE pipe) {
        std::string line;
        char buffer[512];
        const DWORD start = GetTickCount();
        while (line.size() <= MAX_LINE) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= READ_MS)
                return std::nullopt;
            OVERLAPPED ov{};
            ov.hEvent = _event.h;
            ResetEvent(_event.h);
            DWORD n = 0;
            if (!ReadFile(pipe, buffer, sizeof buffer, nullptr, &ov) &&
                GetLastError() != ERROR_IO_PENDING)
                break; // the client has closed its end
            if (!finish(pipe, ov, _stop.h, READ_MS - spent, &n) || n == 0)
                break;
            line.append(buffer, n);
            if (const auto end = line.find('\n'); end != std::string::npos) {
                line.resize(end);
                return line;
            }
        }
        if (line.empty() || line.size() > MAX_LINE || stopping())
            return std::nullopt;
        return line; // a last line without its end
    }

    void serve(HANDLE pipe) {
        while (pipe != INVALID_HANDLE_VALUE) {
            const bool connected = connect(pipe);
            if (stopping()) {
                CloseHandle(pipe);
                return;
            }
            // The next instance first: between two, a sender would find no listener.
            const HANDLE next = make_pipe(_name, false);
            const auto line = connected ? read_line(pipe) : std::nullopt;
            if (line && _deliver(*line) == Answer::AtProgramEnd) {
                _held.push_back(pipe); // closed when the channel goes, at the process's end
            } else {
                DisconnectNamedPipe(pipe);
                CloseHandle(pipe);
            }
            pipe = next;
        }
    }

    static constexpr DWORD READ_MS = 500;
    std::wstring _name;
    Deliver _deliver;
    Handle _stop;
    Handle _event;
    std::vector<HANDLE> _held; // touched by the thread alone until it is joined
    std::thread _thread;
};

} // namespace

std::optional<std::string> command_channel_address() {
    const std::wstring sid = user_sid();
    DWORD session = 0;
    if (sid.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return std::nullopt;
    return narrow(L"\\\\.\\pipe\\Pindrel-" + sid + L"-" + std::to_wstring(session));
}

std::unique_ptr<CommandChannel> CommandChannel::open(const std::string& address, Deliver deliver) {
    const std::wstring name = widen(address);
    // The first instance of the name, or nothing: a pipe that another process made first
    // would hand our commands to it. Wine makes a first instance twice, so look as well.
    if (WaitNamedPipeW(name.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND)
        return nullptr;
    const HANDLE first = make_pipe(name, true);
    if (first == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<PipeChannel>(name, first, std::move(deliver));
}

SendResult send_command(const std::string& address, const std::string& command,
                        std::chrono::milliseconds timeout, Await await) {
    const std::wstring name = widen(address);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
        return static_cast<DWORD>(ms > 0 ? ms : 0);
    };
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (;;) {
        raw = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
        if (raw != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return SendResult::NoListener;
        // Every instance is busy with another sender: wait for the next.
        if (error != ERROR_PIPE_BUSY)
            return SendResult::Failed;
        if (left() == 0)
            return SendResult::TimedOut;
        WaitNamedPipeW(name.c_str(), 100);
    }
    const Handle pipe(raw);
    // The listener's process: its end answers a command that ends it.
    ULONG pid = 0;
    const Handle process(
        GetNamedPipeServerProcessId(pipe.h, &pid) ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr);
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (event.h == nullptr)
        return SendResult::Failed;

    const std::string line = command + "\n";
    OVERLAPPED write{};
    write.hEvent = event.h;
    DWORD written = 0;
    if (!WriteFile(pipe.h, line.data(), static_cast<DWORD>(line.size()), nullptr, &write) &&
        GetLastError() != ERROR_IO_PENDING)
        return SendResult::Failed;
    if (!GetOverlappedResult(pipe.h, &write, &written, TRUE) || written != line.size())
        return SendResult::Failed;

    // The listener never writes: the read ends when it closes its end, or when a held
    // connection goes with its process.
    ResetEvent(event.h);
    OVERLAPPED read{};
    read.hEvent = event.h;
    char byte = 0;
    if (!ReadFile(pipe.h, &byte, 1, nullptr, &read) && GetLastError() != ERROR_IO_PENDING)
        return SendResult::Answered; // closed already
    HANDLE waits[] = {event.h, process.h};
    const DWORD count = process.h != nullptr ? 2 : 1;
    const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, left());
    CancelIo(pipe.h);
    DWORD ignored = 0;
    GetOverlappedResult(pipe.h, &read, &ignored, TRUE); // the byte outlives the read
    if (woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1)
        return SendResult::TimedOut;
    // A program lets go of its files only once its process is gone, a moment after its
    // channel has closed.
    if (await == Await::ListenerEnd && process.h != nullptr &&
        WaitForSingleObject(process.h, left()) != WAIT_OBJECT_0)
        return SendResult::TimedOut;
    return SendResult::Answered;
}

} // namespace pindrel::platform
