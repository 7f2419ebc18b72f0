// A private CUPS server for printing tests: its own cupsd with its own
// ServerRoot in a temporary folder, listening only on a Unix socket there,
// and raw queues whose socket backend delivers to a TCP port on 127.0.0.1
// that the test itself listens on. CUPS_SERVER points at the private socket
// while the server lives, so lp and lpstat talk to it and nothing else.
//
//   std::string why;
//   auto cups = PrivateCups::start(&why);
//   if (!cups) GTEST_SKIP() << why;
//   PrintCatcher catcher;
//   cups->add_raw_queue("LABELS", catcher.port(), true);
//   ... print ...
//   std::string job = catcher.wait_for_job(10000);
#pragma once

#include "dos/spawn_command.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_cups {

// A program from PATH or the system folders, where admin tools live.
inline std::string cups_tool(const char* name) {
    // PATH comes first, so a caller's own install wins. The fixed folders are a fallback because
    // an ordinary user's PATH often lacks /usr/sbin.
    std::string found = dos::find_program(name);
    if (!found.empty())
        return found;
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/"}) {
        std::string candidate = std::string(dir) + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    // Callers test for the empty string: launch turns it into a reason to skip, tool into a plain
    // false.
    return "";
}

// Owns one cupsd process and one temporary folder, both released by the destructor. CUPS_SERVER
// belongs to the whole process, so keep only one instance alive at a time: a second would redirect
// the tools of the first, and whichever dies first unsets the variable for both.
class PrivateCups {
  public:
    // Starts the server, or returns nullptr with the reason.
    static std::unique_ptr<PrivateCups> start(std::string* why_not) {
        // Held by the unique_ptr before launch runs, so a launch that fails at any stage is
        // cleaned up by the destructor. The constructor is private, which rules out
        // std::make_unique.
        std::unique_ptr<PrivateCups> cups(new PrivateCups);
        if (!cups->launch(why_not))
            return nullptr;
        return cups;
    }

    // Copes with whatever launch left behind: no process while pid_ is -1, no folder while root_
    // is empty. The server is stopped first, so it is no longer writing into the folder being
    // removed.
    ~PrivateCups() {
        // The test must stay greater than zero: kill with -1 would signal every process this user
        // may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status;
            // 200 rounds of 10 ms give cupsd about 2 s to end by itself before SIGKILL.
            for (int i = 0; i < 200; ++i) {
                // With WNOHANG, waitpid gives 0 while the child still runs. Getting the pid back
                // means it has been reaped, and pid_ is cleared so that the SIGKILL below is
                // skipped.
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                ::poll(nullptr, 0, 10);
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        ::unsetenv("CUPS_SERVER");
        // With an error code, remove_all reports a file it cannot delete instead of throwing a
        // filesystem_error, which would end the program from a destructor.
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }

    // A copy would signal the same process and remove the same folder a second time.
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Runs a CUPS tool (lpadmin, cupsdisable, ...) against this server.
    bool tool(const char* name, const std::vector<std::string>& args) {
        std::string path = cups_tool(name);
        if (path.empty())
            return false;
        // The program's own name goes in as argv[0]; the arguments follow it.
        std::vector<std::string> argv{name};
        argv.insert(argv.end(), args.begin(), args.end());
        dos::CommandResult r = dos::run_command(path, argv, -1, 20000);
        return r.exit_status == 0;
    }

    // A raw queue that sends every job to 127.0.0.1:port.
    bool add_raw_queue(const std::string& name, int port, bool make_default) {
        // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept
        // jobs, before -p it would ask for encryption.
        if (!tool("lpadmin", {"-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port),
                              "-m", "raw"}))
            return false;
        // Without make_default this is true with no second command. If setting the default fails,
        // the result is false but the queue stays.
        return !make_default || tool("lpadmin", {"-d", name});
    }

    // A queue whose printer takes plain text only, as some label printers
    // do: the spooler refuses a PDF for it. Jobs go to 127.0.0.1:port.
    bool add_queue_without_pdf(const std::string& name, int port) {
        std::string ppd = root_ + "/" + name + "-text-only.ppd";
        // The unnamed stream is destroyed at the end of this statement, so the file is complete
        // before lpadmin reads it. Its cupsFilter2 line is what limits the queue: text/plain
        // passes unfiltered ("-") at cost 0, and no other type is listed.
        std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n"
                           << "*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                           << "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEXT.PPD\"\n"
                           << "*Manufacturer: \"Test\"\n*Product: \"(Text Only)\"\n"
                           << "*ModelName: \"Text Only\"\n*ShortNickName: \"Text Only\"\n"
                           << "*NickName: \"Text Only\"\n*PSVersion: \"(3010.000) 0\"\n"
                           << "*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                           << "*DefaultColorSpace: Gray\n*FileSystem: False\n"
                           << "*cupsFilter2: \"text/plain application/vnd.cups-raw 0 -\"\n"
                           << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
                           << "*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
                           << "*DefaultImageableArea: Letter\n"
                           << "*ImageableArea Letter: \"0 0 612 792\"\n"
                           << "*DefaultPaperDimension: Letter\n"
                           << "*PaperDimension Letter: \"612 792\"\n";
        return tool("lpadmin", {"-p", name, "-E", "-v",
                                "socket://127.0.0.1:" + std::to_string(port), "-P", ppd});
    }

    // Every job the server has had, done or not (lpstat -W all -o), one a
    // line.
    std::string all_jobs() {
        // By default lpstat lists only unfinished jobs, hence -W all.
        dos::CommandResult r =
            dos::run_command(cups_tool("lpstat"), {"lpstat", "-W", "all", "-o"}, -1, 20000);
        return r.output;
    }

    const std::string& socket_path() const { return socket_; }

  private:
    PrivateCups() = default;

    // Checks for the tools before creating anything, then makes the folder and configuration,
    // forks cupsd and polls until it answers. The environment is changed after the fork, so cupsd
    // itself does not inherit CUPS_SERVER. On failure it only sets the reason; start then drops
    // the object and the destructor tidies up.
    bool launch(std::string* why_not) {
        std::string cupsd = cups_tool("cupsd");
        if (cupsd.empty()) {
            *why_not = "cupsd is not installed (package cups)";
            return false;
        }
        if (cups_tool("lp").empty() || cups_tool("lpadmin").empty()) {
            *why_not = "lp or lpadmin is not installed (packages cups-client, cups-bsd)";
            return false;
        }
        // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char dir_template[] = "/tmp/office-cups-XXXXXX";
        if (!::mkdtemp(dir_template)) {
            *why_not = "no temporary folder";
            return false;
        }
        root_ = dir_template;
        ::chmod(root_.c_str(), 0755); // the backends run as the lp user
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
            std::filesystem::create_directory(root_ + "/" + sub);
        // A Unix socket path must fit in about 100 bytes; this one takes 33, which a deeper
        // temporary folder could exceed.
        socket_ = root_ + "/cups.sock";
        {
            // The block closes the file before the fork, so cupsd finds it complete. The open
            // policy lets lpadmin add queues without a password.
            std::ofstream conf(root_ + "/cupsd.conf");
            conf << "Listen " << socket_ << "\n"
                 << "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                 << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                 << "  </Limit>\n</Policy>\n";
        }
        {
            std::ofstream files(root_ + "/cups-files.conf");
            files << "ServerRoot " << root_ << "\nRequestRoot " << root_ << "/spool\n"
                  << "TempDir " << root_ << "/tmp\nCacheDir " << root_ << "/cache\n"
                  << "StateDir " << root_ << "/state\nErrorLog " << root_ << "/log/error_log\n"
                  << "AccessLog " << root_ << "/log/access_log\nPageLog " << root_
                  << "/log/page_log\nSandboxing Relaxed\n";
            // Only a server started by root can switch its helpers to another user.
            if (::geteuid() == 0)
                files << "User lp\nGroup lp\n";
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            *why_not = "fork failed";
            return false;
        }
        if (pid_ == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // -f keeps cupsd in the foreground, so pid_ stays the server's own. If it went to the
            // background, the forked child would exit and the loop below would take that for a
            // failed start.
            std::string c = root_ + "/cupsd.conf", s = root_ + "/cups-files.conf";
            ::execl(cupsd.c_str(), "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        std::string lpstat = cups_tool("lpstat");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            // A child that has ended is reaped here; clearing pid_ keeps the destructor from
            // signalling a number the system may have given to another process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                *why_not = "cupsd exited at start; see its error_log";
                return false;
            }
            dos::CommandResult r = dos::run_command(lpstat, {"lpstat", "-r"}, -1, 5000);
            if (r.exit_status == 0 && r.output.find("is running") != std::string::npos &&
                r.output.find("not running") == std::string::npos)
                return true;
            ::poll(nullptr, 0, 50);
        }
        *why_not = "cupsd did not answer on its socket within 15 s";
        // pid_ is still set here, so the destructor stops the silent server.
        return false;
    }

    std::string root_;
    std::string socket_;
    pid_t pid_ = -1;
};

// Listens on a free loopback port and keeps the bytes of every connection,
// which is how the socket backend delivers one job.
class PrintCatcher {
  public:
    // If any step fails, port_ stays 0 and no thread starts. Binding to port 0 lets the kernel
    // choose a free one, which getsockname then reads back.
    PrintCatcher() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    // The order matters: the thread is joined before the listener is closed, or serve could poll a
    // descriptor number already reused elsewhere.
    ~PrintCatcher() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }

    PrintCatcher(const PrintCatcher&) = delete;
    PrintCatcher& operator=(const PrintCatcher&) = delete;

    int port() const { return port_; }

    // The next job's bytes; empty with *arrived false when none came in time.
    std::string wait_for_job(int timeout_ms, bool* arrived = nullptr) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is tested before waiting, so a job that came earlier is returned at once,
        // and spurious wake-ups are ignored.
        bool got = ready_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                   [this] { return !jobs_.empty(); });
        // A connection that closed without sending anything also yields an empty string; only this
        // flag tells it from a timeout.
        if (arrived)
            *arrived = got;
        if (!got)
            return "";
        std::string job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }

  private:
    // Runs on thread_ and takes one connection at a time; later ones wait in the listen backlog.
    // The short poll timeouts are there so that stop_ gets noticed.
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string bytes;
            char chunk[65536];
            for (;;) {
                pollfd q{c, POLLIN, 0};
                // Silence does not end a job, however long it lasts: only the sender closing, a
                // read error or stop_ does. Whatever had arrived by then is still queued as a job.
                if (::poll(&q, 1, 100) == 0) {
                    if (stop_)
                        break;
                    continue;
                }
                ssize_t n = ::read(c, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                bytes.append(chunk, static_cast<std::size_t>(n));
            }
            ::close(c);
            // Locked only once the connection is finished, so wait_for_job is never held up by a
            // slow sender.
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(bytes));
            ready_.notify_all();
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Started in the constructor's body, when the mutex, condition and queue declared below
    // already exist, and joined in the destructor's body, before they are destroyed.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    // Oldest first, guarded by mutex_.
    std::deque<std::string> jobs_;
};

} // namespace test_cups
