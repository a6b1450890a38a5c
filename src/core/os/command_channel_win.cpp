#include "core/os/command_channel.h"

#include "core/os/wide_text_win.h"

#include <windows.h>

#include <sddl.h>

#include <atomic>
#include <mutex>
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
// everyone read). Duplex, so that a sender may watch its end for the listener's answer.
HANDLE make_pipe(const std::wstring& name, bool first) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + user_sid() + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE pipe = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, MAX_LINE, MAX_LINE, 0, &attributes);
    LocalFree(descriptor);
    return pipe;
}

// One line from the client, without its end; none when it sent nothing.
std::optional<std::string> read_line(HANDLE pipe) {
    std::string line;
    char buffer[512];
    DWORD n = 0;
    while (line.size() <= MAX_LINE && ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        line.append(buffer, n);
        if (const auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
    }
    if (line.empty() || line.size() > MAX_LINE)
        return std::nullopt;
    return line; // a last line without its end
}

// A thread that waits for one client at a time on its own instance of the pipe, reads
// its line and delivers it.
class PipeChannel final : public CommandChannel {
public:
    PipeChannel(std::wstring name, HANDLE first, Deliver deliver)
        : _name(std::move(name)), _deliver(std::move(deliver)),
          _thread([this, first] { serve(first); }) {}
    ~PipeChannel() override {
        _stopping = true;
        // ConnectNamedPipe blocks until a client comes: be that client.
        const Handle wake(CreateFileW(_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        _thread.join();
        for (HANDLE held : _held)
            CloseHandle(held);
    }

    int watch_fd() const override { return -1; }
    void take_pending() override {}

private:
    void serve(HANDLE pipe) {
        while (pipe != INVALID_HANDLE_VALUE) {
            const bool connected =
                ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
            if (_stopping) {
                CloseHandle(pipe);
                return;
            }
            // The next instance first: between two, a sender would find no listener.
            const HANDLE next = make_pipe(_name, false);
            const auto line = connected ? read_line(pipe) : std::nullopt;
            if (line && _deliver(*line) == Answer::AtProgramEnd) {
                _held.push_back(pipe); // closed by the system when the process ends
            } else {
                DisconnectNamedPipe(pipe);
                CloseHandle(pipe);
            }
            pipe = next;
        }
    }

    std::wstring _name;
    Deliver _deliver;
    std::atomic<bool> _stopping{false};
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

std::unique_ptr<CommandChannel> CommandChannel::open(const std::string& address,
                                                     Deliver deliver) {
    const std::wstring name = widen(address);
    // The first instance of the name, or nothing: a pipe that another process made first
    // would hand our commands to it.
    const HANDLE first = make_pipe(name, true);
    if (first == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<PipeChannel>(name, first, std::move(deliver));
}

SendResult send_command(const std::string& address, const std::string& command,
                        std::chrono::milliseconds timeout) {
    const std::wstring name = widen(address);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (;;) {
        raw = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          0, nullptr);
        if (raw != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return SendResult::NoListener;
        // Every instance is busy with another sender: wait for the next.
        if (error != ERROR_PIPE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return error == ERROR_PIPE_BUSY ? SendResult::TimedOut : SendResult::Failed;
        WaitNamedPipeW(name.c_str(), 100);
    }
    const Handle pipe(raw);
    // The listener's process: its end answers a command that ends it.
    ULONG pid = 0;
    const Handle process(GetNamedPipeServerProcessId(pipe.h, &pid)
                             ? OpenProcess(SYNCHRONIZE, FALSE, pid)
                             : nullptr);
    const std::string line = command + "\n";
    DWORD written = 0;
    if (!WriteFile(pipe.h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size())
        return SendResult::Failed;
    // The listener closes its end when done; a held connection ends with its process.
    for (;;) {
        if (process.h != nullptr &&
            WaitForSingleObject(process.h, 0) == WAIT_OBJECT_0)
            return SendResult::Answered;
        DWORD available = 0;
        if (!PeekNamedPipe(pipe.h, nullptr, 0, nullptr, &available, nullptr))
            return SendResult::Answered;
        if (std::chrono::steady_clock::now() >= deadline)
            return SendResult::TimedOut;
        Sleep(20);
    }
}

} // namespace pindrel::platform
