// norvdial with its built-in network modem (NORVDIAL_COM1=net): the dial
// menu's long-distance rules reach a loopback test system through the
// phone book and the terminal talks with it, and Auto Answer takes a call
// made to the listening port; XModem runs over such a call.
#include "support/net_modem_peer.hpp"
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
    // The far side's folder, holding SENT.BIN.
    void far_folder_holding(const std::string& data) {
        std::filesystem::create_directory(far);
        std::ofstream(far / "SENT.BIN", std::ios::binary) << data;
    }
    TempDir dir;
    std::filesystem::path far = dir.path / "far";
};

// A file of every byte value, 0xFF and telnet's other commands among them.
std::string every_byte_data() {
    std::string data(64 * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return data;
}

// F4 in the terminal receives GOT.BIN; true once the transfer says it
// succeeded.
bool receive_with_f4(TmuxSession& t) {
    t.keys({"F4"});
    if (!t.wait_for("<< Please Input file name to receive:"))
        return false;
    t.type("GOT.BIN");
    t.keys({"Enter"});
    return t.wait_for("File successfully transferred", 30000);
}

// Waits for the text; on failure says what was missing and shows the screen.
::testing::AssertionResult shows(TmuxSession& t, const char* text) {
    if (t.wait_for(text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << t.screen();
}

// From the start of the program: the terminal, then F7's dial menu.
::testing::AssertionResult dial_menu_from_the_terminal(TmuxSession& t) {
    if (auto r = shows(t, "Esc - Hang Up Modem & Exit Program"); !r)
        return r;
    t.type("t");
    if (auto r = shows(t, "Terminal Mode Commands"); !r)
        return r;
    t.keys({"F7"});
    return shows(t, "Dial Functions");
}

} // namespace

TEST_F(NorvdialNetE2E, DialsThePhoneBookSystemFromTheTerminalTalksAndHangsUpWithF8) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    // The book holds the number as the user knows it; the dialer adds "1-".
    TmuxSession t(dialer({"-B805-555-0133"}), dir.str(),
                  env("805-555-0133 " + system.address() + "\n"));
    ASSERT_TRUE(dial_menu_from_the_terminal(t));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Dialing...ATDT1-805-555-0133")) << t.screen();
    ASSERT_TRUE(t.wait_for("CONNECT")) << t.screen();
    ASSERT_TRUE(t.wait_for("Welcome to the test system")) << t.screen();
    t.keys({"F5"}); // local echo off: what shows is the system's echo
    t.type("echoed by the far side");
    EXPECT_TRUE(t.wait_for("echoed by the far side")) << t.screen();
    t.keys({"F8"});
    EXPECT_TRUE(t.wait_for("NO CARRIER")) << t.screen();
    EXPECT_TRUE(eventually([&] { return system.ended == 1; }));
    // The command menu's hang-up item drops DTR the same way.
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Dial Functions"));
    t.keys({"Enter"});
    EXPECT_TRUE(eventually([&] { return system.calls == 2; }));
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("h");
    EXPECT_TRUE(eventually([&] { return system.ended == 2; }));
    t.keys({"Escape"});
}

TEST_F(NorvdialNetE2E, ALocalCallAndAChargeNumberStillReachTheirBookSystems) {
    testing_net::LoopbackSystem office, coast;
    office.banner = "Welcome to the office\r\n";
    coast.banner = "Welcome to the coast\r\n";
    ASSERT_TRUE(office.start(true));
    ASSERT_TRUE(coast.start(true));
    // The book holds both numbers whole; the dial menu drops the own area
    // code (714) from the local one and puts the charge number behind the
    // distant one.
    TmuxSession t(
        dialer({"-B714-555-0190", "-H805-555-0133", "-C,,12345678"}), dir.str(),
        env("714-555-0190 " + office.address() + "\n805-555-0133 " + coast.address() + "\n"));
    ASSERT_TRUE(dial_menu_from_the_terminal(t));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Local Call?"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Dialing...ATDT555-0190")) << t.screen();
    EXPECT_TRUE(t.wait_for("Welcome to the office")) << t.screen();
    t.keys({"F8"});
    ASSERT_TRUE(t.wait_for("NO CARRIER")) << t.screen();
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Dial Functions"));
    t.type("h");
    ASSERT_TRUE(t.wait_for("Dialing...ATDT1-805-555-0133,,12345678")) << t.screen();
    EXPECT_TRUE(t.wait_for("Welcome to the coast")) << t.screen();
    t.keys({"F8"});
    t.keys({"F10"});
    t.keys({"Escape"});
}

TEST_F(NorvdialNetE2E, AutoAnswerRingsAnswersAndTalksWithTheCaller) {
    int number = 0;
    ::close(testing_net::listen_loopback(&number, 1));
    std::vector<std::string> settings = env("");
    settings.push_back("NORVDIAL_LISTEN=" + std::to_string(number));
    TmuxSession t(dialer(), dir.str(), settings);
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("a");
    ASSERT_TRUE(t.wait_for("In auto answer mode (waiting for call)")) << t.screen();
    ASSERT_TRUE(t.wait_for("Terminal Mode Commands")) << t.screen();
    int caller = testing_net::connect_loopback(number);
    ASSERT_GE(caller, 0);
    EXPECT_TRUE(t.wait_for("RING")) << t.screen();
    EXPECT_TRUE(t.wait_for("CONNECT")) << t.screen();
    testing_net::LoopbackSystem::send_all(caller, "hello from outside");
    EXPECT_TRUE(t.wait_for("hello from outside")) << t.screen();
    t.type("hi back");
    EXPECT_NE(testing_net::receive_until(caller, "hi back").find("hi back"), std::string::npos);
    t.keys({"F8"});
    // The hang-up reaches the caller as the end of the stream.
    EXPECT_TRUE(eventually([&] {
        char byte;
        return ::recv(caller, &byte, 1, MSG_DONTWAIT) == 0;
    }));
    EXPECT_TRUE(t.wait_for("NO CARRIER")) << t.screen();
    ::close(caller);
    t.keys({"F10"});
    t.keys({"Escape"});
}

TEST_F(NorvdialNetE2E, F4ReceivesAFileFromSxOverARawCall) {
    std::string data = every_byte_data();
    far_folder_holding(data);
    // sx answers the call through socat.
    testing_net::SocatSystem peer;
    ASSERT_TRUE(peer.start("sx SENT.BIN", far.string()));
    TmuxSession t(dialer(), dir.str(), env("5550100 " + peer.address() + " raw\n"));
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("t");
    ASSERT_TRUE(t.wait_for("Terminal Mode Commands")) << t.screen();
    t.type("ATDT5550100");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("CONNECT")) << t.screen();
    ASSERT_TRUE(receive_with_f4(t)) << t.screen();
    EXPECT_EQ(e2e::slurp(dir.path / "GOT.BIN"), data);
    EXPECT_TRUE(peer.wait_end(10000));
    t.keys({"F10"});
    t.keys({"Escape"});
}

TEST_F(NorvdialNetE2E, AutoAnswerTakesARawCallerAndF4ReceivesItsFile) {
    std::string data = every_byte_data();
    far_folder_holding(data);
    int number = 0;
    ::close(testing_net::listen_loopback(&number, 1));
    std::vector<std::string> settings = env("");
    settings.push_back("NORVDIAL_LISTEN=" + std::to_string(number) + " raw");
    TmuxSession t(dialer(), dir.str(), settings);
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
    t.type("a");
    ASSERT_TRUE(t.wait_for("Terminal Mode Commands")) << t.screen();
    // The caller runs sx over a plain TCP stream.
    testing_net::SocatSystem peer;
    ASSERT_TRUE(peer.call(number, "sx SENT.BIN", far.string()));
    ASSERT_TRUE(t.wait_for("CONNECT")) << t.screen();
    ASSERT_TRUE(receive_with_f4(t)) << t.screen();
    EXPECT_EQ(e2e::slurp(dir.path / "GOT.BIN"), data);
    EXPECT_TRUE(peer.wait_end(10000));
    EXPECT_TRUE(t.wait_for("NO CARRIER")) << t.screen();
    t.keys({"F10"});
    t.keys({"Escape"});
}
