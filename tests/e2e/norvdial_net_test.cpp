// norvdial with its built-in network modem (NORVDIAL_COM1=net): the dial
// menu's long-distance rules reach a loopback test system through the
// phone book, and Auto Answer takes a call made to the listening port.
#include "host/net_modem_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using e2e::TempDir;
using e2e::TmuxSession;
using testing_net::eventually;

std::vector<std::string> dialer(std::vector<std::string> args = {}) {
    args.insert(args.begin(), e2e::program_path("norvdial"));
    return args;
}

class NorvdialNetE2E : public ::testing::Test {
  protected:
    std::vector<std::string> env(const std::string& book_text) {
        std::ofstream(dir.path / "phonebook") << book_text;
        return {"NORVDIAL_COM1=net", "NORVDIAL_PHONEBOOK=" + (dir.path / "phonebook").string()};
    }
    TempDir dir;
};

} // namespace

TEST_F(NorvdialNetE2E, DialMenuReachesThePhoneBookSystemAndHangUpEndsTheCall) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    // The book holds the number as the user knows it; the dialer adds "1-".
    TmuxSession t(dialer({"-B805-555-0133"}), dir.str(),
                  env("805-555-0133 " + system.address() + "\n"));
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("d");
    ASSERT_TRUE(t.wait_for("Dial Functions"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Dialing...ATDT1-805-555-0133")) << t.screen();
    EXPECT_TRUE(eventually([&] { return system.calls == 1; }));
    EXPECT_EQ(system.ended, 0);
    // The command menu's hang-up drops DTR, which ends the call.
    t.type("h");
    ASSERT_TRUE(t.wait_for("Disconnecting Modem From Phone")) << t.screen();
    EXPECT_TRUE(eventually([&] { return system.ended == 1; }));
    // Dialed again; leaving the program hangs up too.
    t.type("d");
    ASSERT_TRUE(t.wait_for("Dial Functions"));
    t.keys({"Enter"});
    EXPECT_TRUE(eventually([&] { return system.calls == 2; }));
    t.keys({"Escape"});
    EXPECT_TRUE(eventually([&] { return system.ended == 2; }));
}

TEST_F(NorvdialNetE2E, AutoAnswerTakesACallOnTheListeningPort) {
    int number = 0;
    ::close(testing_net::listen_loopback(&number, 1));
    std::vector<std::string> settings = env("");
    settings.push_back("NORVDIAL_LISTEN=" + std::to_string(number));
    TmuxSession t(dialer(), dir.str(), settings);
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("a");
    ASSERT_TRUE(t.wait_for("In auto answer mode (waiting for call)")) << t.screen();
    int caller = -1;
    ASSERT_TRUE(eventually([&] { return (caller = testing_net::connect_loopback(number)) >= 0; }));
    // Answered: the modem's telnet offers (WILL BINARY first) arrive.
    EXPECT_NE(testing_net::receive_until(caller, "\xFF\xFB").find("\xFF\xFB"), std::string::npos);
    t.keys({"Escape"});
    // Leaving the program hangs up: the caller reads the end of the stream.
    EXPECT_TRUE(eventually([&] {
        char byte;
        return ::recv(caller, &byte, 1, MSG_DONTWAIT) == 0;
    }));
    ::close(caller);
}
