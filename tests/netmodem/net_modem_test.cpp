// The built-in network modem: its command interpreter and phone book as
// tables, and whole calls through a real port against loopback systems.
#include "host/clock.hpp"
#include "netmodem/net_modem.hpp"
#include "netmodem/private/commands.hpp"
#include "netmodem/private/network.hpp"
#include "netmodem/private/phonebook.hpp"
#include "netmodem/private/telnet.hpp"
#include "port/tty_port.hpp"
#include "support/net_modem_peer.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

namespace {

using netmodem::ModemAction;
using netmodem::ModemResult;

// One row of the command table. The line is written as run_command_line takes it, with no AT in
// front and no carriage return behind; info is the text the line should hand back, "" when it has
// nothing to tell.
struct CommandCase {
    const char* line;
    ModemResult result;
    ModemAction action;
    const char* info;
};

// Checks a line's immediate result, the action left for the modem to carry out and any text, all
// without a port. Result none goes with the dial, answer and online actions, whose outcome is
// known only once the call has been tried.
TEST(NetModemCommands, CommandLinesGiveTheirResultsAndActions) {
    // Commands in a line run from left to right: "S0=1S0?" reads back the 1 it has just stored, as
    // three digits, "001". Two queries in one line are joined by a line feed, "050\n050". One bad
    // command makes the whole line an error, as "E0G" shows.
    const CommandCase cases[] = {
        {"", ModemResult::ok, ModemAction::none, ""},
        {"Z", ModemResult::ok, ModemAction::reset, ""},
        {"&F", ModemResult::ok, ModemAction::none, ""},
        {"E0V1Q0", ModemResult::ok, ModemAction::none, ""},
        {"e1 v0", ModemResult::ok, ModemAction::none, ""},
        {"E2", ModemResult::error, ModemAction::none, ""},
        {"H", ModemResult::ok, ModemAction::hang_up, ""},
        {"H0", ModemResult::ok, ModemAction::hang_up, ""},
        {"A", ModemResult::none, ModemAction::answer, ""},
        {"O", ModemResult::none, ModemAction::online, ""},
        {"DT1-805-555-0133", ModemResult::none, ModemAction::dial, ""},
        {"S0=1", ModemResult::ok, ModemAction::none, ""},
        {"S0=1S0?", ModemResult::ok, ModemAction::none, "001"},
        {"S2?", ModemResult::ok, ModemAction::none, "043"},
        {"S12?S7?", ModemResult::ok, ModemAction::none, "050\n050"},
        {"S0=256", ModemResult::error, ModemAction::none, ""},
        {"S99=1", ModemResult::error, ModemAction::none, ""},
        {"S0", ModemResult::error, ModemAction::none, ""},
        {"I", ModemResult::ok, ModemAction::none, "NETWORK MODEM"},
        {"&C1&D2L0M0X4", ModemResult::ok, ModemAction::none, ""},
        {"&Q", ModemResult::error, ModemAction::none, ""},
        {"G", ModemResult::error, ModemAction::none, ""},
        {"E0G", ModemResult::error, ModemAction::none, ""},
    };
    for (const CommandCase& c : cases) {
        // Each row gets registers of its own, reset first. Otherwise the S0=1 of one row would
        // still be there for the rows after it.
        netmodem::ModemRegisters r;
        netmodem::modem_registers_reset(r);
        netmodem::CommandOutcome out = netmodem::run_command_line(r, c.line);
        EXPECT_EQ(out.result, c.result) << c.line;
        EXPECT_EQ(out.action, c.action) << c.line;
        EXPECT_STREQ(out.info, c.info) << c.line;
    }
}

// Changes several settings in one line and then takes them back with Z. The reset has reached the
// registers by the time run_command_line returns, though the outcome also names a reset action for
// the caller.
TEST(NetModemCommands, SettingsChangeAndResetRestoresThem) {
    netmodem::ModemRegisters r;
    netmodem::modem_registers_reset(r);
    netmodem::run_command_line(r, "E0V0Q1S0=2S12=5");
    EXPECT_FALSE(r.echo);
    EXPECT_FALSE(r.verbose);
    EXPECT_TRUE(r.quiet);
    EXPECT_EQ(r.s[0], 2);
    // S12 counts fiftieths of a second, 20 ms each: 5 gives 5 x 20 = 100 ms.
    EXPECT_EQ(netmodem::guard_time_ms(r), 100);
    netmodem::CommandOutcome out = netmodem::run_command_line(r, "Z");
    EXPECT_EQ(out.action, ModemAction::reset);
    EXPECT_TRUE(r.echo);
    EXPECT_TRUE(r.verbose);
    EXPECT_EQ(r.s[0], 0);
    // Back at the default S12 of 50, the guard time is 50 x 20 = 1000 ms.
    EXPECT_EQ(netmodem::guard_time_ms(r), 1000);
    // The dial text is what follows the D, with the T and the blank kept: "DT 555" gives "T 555".
    // That is why the dial strings in the phone book tests below start with a T or another dial
    // modifier.
    EXPECT_STREQ(netmodem::run_command_line(r, "DT 555").dial, "T 555");
}

// The same results in their three forms. Words stand between two CR LF pairs, digits are followed
// by a lone CR, and a quiet modem formats nothing.
TEST(NetModemCommands, ResultsInWordsDigitsOrNotAtAll) {
    netmodem::ModemRegisters r;
    netmodem::modem_registers_reset(r);
    char text[32];
    netmodem::format_result(r, ModemResult::no_carrier, text, sizeof text);
    EXPECT_STREQ(text, "\r\nNO CARRIER\r\n");
    r.verbose = false;
    netmodem::format_result(r, ModemResult::busy, text, sizeof text);
    EXPECT_STREQ(text, "7\r");
    // Quiet is set while verbose is already off. A returned length of 0 is the sign that there is
    // nothing to send, so the old contents of the buffer are not looked at.
    r.quiet = true;
    EXPECT_EQ(netmodem::format_result(r, ModemResult::ok, text, sizeof text), 0u);
}

// Feeds bytes to a collector; the lines it finished, "!" for a too long one.
std::string collect(const std::string& bytes) {
    // One collector lives through the whole text, since it carries state from byte to byte: a
    // half-read AT, the line so far, and the last line for A/ to repeat.
    netmodem::ModemRegisters r;
    netmodem::modem_registers_reset(r);
    netmodem::CommandCollector c;
    std::string lines;
    for (char b : bytes) {
        netmodem::CollectResult result =
            netmodem::collect_command_byte(c, r, static_cast<unsigned char>(b));
        // The line is copied as soon as it is reported, before another byte goes into the
        // collector. The "|" after each one makes the count visible too: "H|" means exactly one
        // line was found. Other results add nothing to the text.
        if (result == netmodem::CollectResult::line)
            lines += std::string(c.line) + "|";
        else if (result == netmodem::CollectResult::too_long)
            lines += "!|";
    }
    return lines;
}

// A line starts at an A with a T right behind it, in either case, so the "A T" in the noise starts
// none. A backspace takes back one character: "S0=12" becomes "S0=1". After AT, 40 characters fit
// and the 41st makes the line too long, yet the next ATH is still found.
TEST(NetModemCommands, CommandLinesAreFoundAndCutLikeAHayesModem) {
    EXPECT_EQ(collect("+++ATZ\r"), "Z|");
    EXPECT_EQ(collect("at&f\rAtE0\r"), "&f|E0|");
    EXPECT_EQ(collect("noise A T ATH\r"), "H|");
    EXPECT_EQ(collect("ATS0=12\b\r"), "S0=1|");
    EXPECT_EQ(collect("ATI\rA/"), "I|I|");
    EXPECT_EQ(collect("AT" + std::string(40, 'X') + "\r"), std::string(40, 'X') + "|");
    EXPECT_EQ(collect("AT" + std::string(41, 'X') + "\rATH\r"), "!|H|");
    EXPECT_EQ(collect("ATH\n\r"), "H|");
}

TEST(NetModemPhoneBook, LinesReadAndBadOnesCounted) {
    const char text[] = "# my systems\n"
                        "805-555-0133   127.0.0.1:2323\n"
                        "555-0190\tbbs.example.org\n"
                        "\n"
                        "  800-555-0174 [::1]:23 raw  # a comment\n"
                        "12 host:0\n"
                        "34\n"
                        "5x6 host\n"
                        "78 host:65536 raw\n"
                        "90 host raw extra\n"
                        "91 host slow\n";
    netmodem::PhoneBook book;
    // The length leaves out the literal's closing NUL, which is no part of a phone book.
    netmodem::parse_phonebook(text, sizeof text - 1, book);
    // Stops the test here if entries are missing, because the checks below index the first three.
    ASSERT_EQ(book.count, 3);
    EXPECT_STREQ(book.entries[0].digits, "8055550133");
    EXPECT_STREQ(book.entries[0].target.host, "127.0.0.1");
    EXPECT_EQ(book.entries[0].target.port, 2323);
    EXPECT_FALSE(book.entries[0].target.raw);
    EXPECT_STREQ(book.entries[1].target.host, "bbs.example.org");
    // With no port given, the entry gets 23, the telnet port.
    EXPECT_EQ(book.entries[1].target.port, 23);
    // The brackets only keep the colons of an IPv6 address apart from the port; the stored host is
    // without them.
    EXPECT_STREQ(book.entries[2].target.host, "::1");
    EXPECT_TRUE(book.entries[2].target.raw);
    EXPECT_EQ(book.bad_lines, 6);
    EXPECT_EQ(book.first_bad_line, 6);
    EXPECT_NE(netmodem::phonebook_problem("pb", book).find("6 bad lines, the first line 6"),
              std::string::npos);
}

struct LookupCase {
    const char* dial;
    const char* host; // the entry found, named by its host, or nullptr
};

// Looks each dial string up in a book made of the text.
void expect_lookups(const char* text, std::initializer_list<LookupCase> cases) {
    // The book is parsed anew for each call, so the text given is all that a lookup can find.
    netmodem::PhoneBook book;
    netmodem::parse_phonebook(text, std::strlen(text), book);
    for (const auto& c : cases) {
        const netmodem::PhoneBookEntry* e = netmodem::phonebook_lookup(book, c.dial);
        // EXPECT_STREQ takes two null pointers as equal and a null as different from any string,
        // so a nullptr in the table really asks for "no entry found".
        EXPECT_STREQ(e ? e->target.host : nullptr, c.host) << c.dial;
    }
}

// An entry matches when the dialed digits end in its digits. T1-805-555-0133 gives 18055550133,
// which ends in 0133, 5550133 and 8055550133, and the longest, distant, wins. With 714 in front,
// only the first two fit, so local wins. In T1-805-555-0134,,0133 the part before the pause
// matches nothing, and the whole string's ending finds short.
TEST(NetModemPhoneBook, TheLongestEndingOfTheDialedDigitsWins) {
    expect_lookups("0133 short\n555-0133 local\n805-555-0133 distant\n99 other\n",
                   {
                       {"T1-805-555-0133", "distant"},
                       {"T555-0133", "local"},
                       {"T714-555-0133", "local"},
                       {"0133", "short"},
                       {"T1-805-555-0134", nullptr},
                       {"T", nullptr},
                       {"W9,99", "other"},
                       // What follows a pause is dialed after the call is
                       // placed (a charge number, an extension): the number
                       // may end before it.
                       {"T1-805-555-0133,,,12345678", "distant"},
                       {"T9W1-805-555-0133@99", "distant"},
                       {"T555-0133;", "local"},
                       {"T1-805-555-0134,,0133", "short"},
                   });
}

// Here the match goes the other way round: the entry ends in what was dialed. 5550177 is the end
// of 7145550177 alone and finds shop, while 5550190 ends two entries and finds none. Six digits
// are too few for this rule, seven are enough.
TEST(NetModemPhoneBook, ALocalCallWithoutItsAreaCodeFindsTheOneEntryEndingSo) {
    expect_lookups("714-555-0190 office\n805-555-0190 coast\n714-555-0177 shop\n",
                   {
                       {"T555-0177", "shop"},        // "Local Call?" answered Yes
                       {"T555-0177,,12345", "shop"}, // with what follows a pause
                       {"T1-714-555-0177", "shop"},  // the whole number still wins
                       {"T555-0190", nullptr},       // two areas hold it: no guess
                       {"T55-0177", nullptr},        // too short for a local number
                       {"T1-805-555-0177", nullptr}, // another area's number
                   });
}

// Tells a host from a phone number after the leading T is taken off. Four groups of digits with
// dots make an address, the three groups of T805.555.0133 a phone number. A W that begins a host
// name stays part of it, although W is also a dial modifier.
TEST(NetModemPhoneBook, DialStringsThatNameAHost) {
    netmodem::DialTarget t;
    EXPECT_TRUE(netmodem::dial_names_host("Tbbs.example.org:2323", t));
    EXPECT_STREQ(t.host, "bbs.example.org");
    EXPECT_EQ(t.port, 2323);
    EXPECT_TRUE(netmodem::dial_names_host("T127.0.0.1", t));
    EXPECT_STREQ(t.host, "127.0.0.1");
    // The target is reused from the call before, where the port was 2323. Finding 23 here shows
    // that the default is written each time and not left over.
    EXPECT_EQ(t.port, 23);
    EXPECT_TRUE(netmodem::dial_names_host("Tw3.example.org", t));
    EXPECT_STREQ(t.host, "w3.example.org");
    EXPECT_TRUE(netmodem::dial_names_host("Twww2.ptt.pt", t));
    EXPECT_STREQ(t.host, "www2.ptt.pt");
    EXPECT_TRUE(netmodem::dial_names_host("T[::1]:2323", t));
    EXPECT_STREQ(t.host, "::1");
    // Phone numbers, with the separators and dial modifiers a dial string
    // may hold, are never taken for host names.
    for (const char* number :
         {"T1-805-555-0133", "T555,0190", "T9W1-805-555-0133", "T805.555.0133", "T*70,555-0190",
          "T1 (805) 555-0133", "T9,,P1-805-555-0133@", "T555-0133;"})
        EXPECT_FALSE(netmodem::dial_names_host(number, t)) << number;
    EXPECT_FALSE(netmodem::dial_names_host("Tbad host;rm", t));
}

TEST(NetModemPhoneBook, MissingFileIsReportedNotFatal) {
    // One book serves both readings, so the second check also shows that the error of the missing
    // file gives way to that of the new one.
    netmodem::PhoneBook book;
    netmodem::read_phonebook("/nonexistent/phonebook", book);
    EXPECT_EQ(book.count, 0);
    EXPECT_NE(netmodem::phonebook_problem("/nonexistent/phonebook", book).find("No such file"),
              std::string::npos);
    netmodem::read_phonebook("/", book); // a path that opens but cannot be read
    EXPECT_NE(netmodem::phonebook_problem("/", book).find("Is a directory"), std::string::npos);
}

TEST(NetModemPhoneBook, TheBookIsNamedOrInTheUsersConfigurationFolder) {
    // A path named outright wins over the configuration folder, and an empty name counts as none.
    // A configuration folder must be an absolute path, otherwise .config in the home folder is
    // used.
    struct {
        const char* named;
        const char* config;
        const char* path;
    } cases[] = {
        {"/srv/book", "/cfg", "/srv/book"},
        {"", "/cfg", "/cfg/norvdial/phonebook"},
        {nullptr, nullptr, "/home/u/.config/norvdial/phonebook"},
        {nullptr, "relative", "/home/u/.config/norvdial/phonebook"}, // not a valid folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(netmodem::phonebook_path(c.named, c.config, "/home/u"), c.path);
}

std::string queue_text(netmodem::ByteQueue& q) {
    // The length comes from the queue, so NUL bytes survive in the copy. The copy is made before
    // the queue is cleared, and after the clearing the next check sees only what was queued since
    // this one.
    std::string text(reinterpret_cast<const char*>(q.front()), q.size());
    q.clear();
    return text;
}

// Follows one link through both states of the BINARY option, looking at each direction's queue
// after every step. The order matters: the refusal and the later agreement change how the same
// link treats CR, NUL and 0xFF.
TEST(NetModemTelnet, BinaryBothWaysOrNvtCrNulWhenRefused) {
    // The link is given the queues once, at its start, and goes on filling them in later calls.
    // They must therefore outlive it, so they are declared first and the link is stopped before
    // the test returns.
    auto to_port = std::make_unique<netmodem::ByteQueue>();
    auto to_net = std::make_unique<netmodem::ByteQueue>();
    netmodem::TelnetLink link;
    ASSERT_EQ(netmodem::telnet_link_start(link, *to_port, *to_net), 0);
    // Our offers: WILL and DO BINARY, WILL and DO SGA.
    EXPECT_EQ(queue_text(*to_net),
              std::string("\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x03\xFF\xFD\x03", 12));
    // Plays the network's side: data among these bytes ends up in to_port, and replies to commands
    // in to_net.
    auto receive = [&](const std::string& bytes) {
        netmodem::telnet_link_receive(link, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size());
    };
    // Plays the port's side: the bytes are coded for telnet and end up in to_net.
    auto send = [&](const std::string& bytes) {
        netmodem::telnet_link_send(link, reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size());
    };
    // Refused: a lone CR goes out as CR NUL, CR NUL comes in as CR.
    receive(std::string("\xFF\xFE\x00\xFF\xFC\x00", 6)); // DONT, WONT BINARY
    // Only the lone CR gets a NUL behind it. The CR LF pair goes out as it is and 0xFF is doubled,
    // so six bytes become eight.
    send("a\rb\r\n\xFF");
    EXPECT_EQ(queue_text(*to_net), std::string("a\r\0b\r\n\xFF\xFF", 8));
    receive(std::string("x\r\0y\xFF\xFFz", 7));
    EXPECT_EQ(queue_text(*to_port), std::string("x\ry\xFFz", 5));
    // A CR NUL split between two reads, a NUL after the dropped one, a CR
    // before CR NUL, and a CR NUL split by a telnet command.
    receive("a\r");
    receive(std::string("\0b\r\0\0c\r\r\0", 9));
    // The telnet command between the CR and its NUL must not make the link forget the CR: the NUL
    // is still dropped.
    receive(std::string("d\r\xFF\xF1\0e", 6)); // NOP
    // Piece by piece: the NUL that opens the second read belongs to the CR that ended the first
    // and is dropped. After "b\r" one of two NULs goes and the other is data. In "\r\r\0" both CRs
    // stay. Eleven bytes remain.
    EXPECT_EQ(queue_text(*to_port), std::string("a\rb\r\0c\r\rd\re", 11));
    // Agreed: bytes as they are, 0xFF doubled.
    receive(std::string("\xFF\xFD\x00\xFF\xFB\x00", 6)); // DO, WILL BINARY
    // Empties the queue of whatever the agreement may have put there, so that the next comparison
    // sees the sent data alone.
    queue_text(*to_net);
    send(std::string("\r\0\xFF", 3));
    EXPECT_EQ(queue_text(*to_net), std::string("\r\0\xFF\xFF", 4));
    // With BINARY agreed, a NUL after a CR is ordinary data and has to reach the port.
    receive(std::string("\r\0", 2));
    EXPECT_EQ(queue_text(*to_port), std::string("\r\0", 2));
    // Options we do not do are refused.
    receive("\xFF\xFD\x27"); // DO NEW-ENVIRON
    // DO is answered with WONT for the same option, 0x27.
    EXPECT_EQ(queue_text(*to_net), "\xFF\xFC\x27");
    netmodem::telnet_link_stop(link);
}

// The far side asks what the terminal is: the type, again at each ask, and
// the window size at once and whenever it changes, 255 doubled.
TEST(NetModemTelnet, TerminalTypeAndWindowSizeWhenTheFarSideAsks) {
    auto to_port = std::make_unique<netmodem::ByteQueue>();
    auto to_net = std::make_unique<netmodem::ByteQueue>();
    netmodem::TelnetLink link;
    ASSERT_EQ(netmodem::telnet_link_start(link, *to_port, *to_net), 0);
    // Throws away the offers made at the start, so that each reply below can be compared whole.
    queue_text(*to_net);
    // The description is kept until it is asked for; the type and size given here are the ones the
    // first replies carry.
    netmodem::telnet_link_describe(link, {"xterm", 76, 11});
    EXPECT_EQ(queue_text(*to_net), "") << "nothing until the far side asks";
    // The steps build on each other and cannot be reordered. A size is sent as two bytes each for
    // columns and rows, high byte first: 76 by 11 is 00 4C 00 0B. A new type alone sends nothing
    // and is seen at the next ask. "ansi" is a literal of its own because its a would be read as
    // another digit of the \x00 before it.
    const struct {
        const char* name;
        std::string far_side; // what arrives; empty: a new description instead
        port::TerminalDescription terminal;
        std::string reply;
    } steps[] = {
        {"DO TERMINAL-TYPE", "\xFF\xFD\x18", {}, "\xFF\xFB\x18"},
        {"SB TERMINAL-TYPE SEND",
         std::string("\xFF\xFA\x18\x01\xFF\xF0", 6),
         {},
         std::string("\xFF\xFA\x18\x00xterm\xFF\xF0", 11)},
        {"asked again",
         std::string("\xFF\xFA\x18\x01\xFF\xF0", 6),
         {},
         std::string("\xFF\xFA\x18\x00xterm\xFF\xF0", 11)},
        {"DO NAWS",
         "\xFF\xFD\x1F",
         {},
         std::string("\xFF\xFB\x1F\xFF\xFA\x1F\x00\x4C\x00\x0B\xFF\xF0", 12)},
        {"zoomed", "", {"xterm", 80, 24}, std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9)},
        {"the same size again", "", {"ansi", 80, 24}, ""},
        {"255 doubled",
         "",
         {"ansi", 255, 24},
         std::string("\xFF\xFA\x1F\x00\xFF\xFF\x00\x18\xFF\xF0", 10)},
        {"the new type",
         std::string("\xFF\xFA\x18\x01\xFF\xF0", 6),
         {},
         std::string("\xFF\xFA\x18\x00"
                     "ansi\xFF\xF0",
                     10)},
        {"DONT NAWS", "\xFF\xFE\x1F", {}, "\xFF\xFC\x1F"},
        {"no size after DONT", "", {"ansi", 76, 11}, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A step with no bytes from the far side stands for a change in the view, so it goes in as
        // a new description.
        if (step.far_side.empty())
            netmodem::telnet_link_describe(link, step.terminal);
        else
            netmodem::telnet_link_receive(
                link, reinterpret_cast<const unsigned char*>(step.far_side.data()),
                step.far_side.size());
        EXPECT_EQ(queue_text(*to_net), step.reply);
    }
    // A far side that asks without end is answered a few times a call, so
    // that its answers cannot flood the queue.
    std::string ask("\xFF\xFA\x18\x01\xFF\xF0", 6), answer("\xFF\xFA\x18\x00"
                                                           "ansi\xFF\xF0",
                                                           10);
    // Forty asks draw no more answers than the link has left under terminal_answers_most. Each is
    // 10 bytes long, so the queue's size gives their number. The answers in the steps above used
    // up part of the same limit, and a further answered step there would change the 4.
    for (int i = 0; i < 40; ++i)
        netmodem::telnet_link_receive(link, reinterpret_cast<const unsigned char*>(ask.data()),
                                      ask.size());
    EXPECT_EQ(queue_text(*to_net).size(), answer.size() * (netmodem::terminal_answers_most - 4))
        << "four answers were given above";
    netmodem::telnet_link_stop(link);
}

// The same stream of data and commands, cut into two reads at every place
// and into reads of one byte: the data and the replies come out as from
// one read, whatever a read's edge falls inside.
TEST(NetModemTelnet, CommandsCutBetweenReadsAreStillCommands) {
    // The literal is broken after the escapes on purpose: c, d, e and f are hex digits, and
    // written in one piece "\x00c" would be a single escape. The length of 23 is given because the
    // stream holds a NUL.
    const std::string stream("ab\xFF\xFB\x00"            // WILL BINARY
                             "c\xFF\xFF"                 // an undone 0xFF
                             "d\xFF\xFA\x27\x01\xFF\xF0" // SB NEW-ENVIRON SEND SE
                             "e\xFF\xFD\x27"             // DO NEW-ENVIRON
                             "fg\xFF\xFF",
                             23);
    // Each cut is the end of a read, in rising order, and the last must be the stream's full
    // length or its tail would not be delivered. The results come back through references because
    // ASSERT_EQ needs a function that returns nothing.
    auto run = [&](const std::vector<std::size_t>& cuts, std::string& port, std::string& net) {
        auto to_port = std::make_unique<netmodem::ByteQueue>();
        auto to_net = std::make_unique<netmodem::ByteQueue>();
        netmodem::TelnetLink link;
        ASSERT_EQ(netmodem::telnet_link_start(link, *to_port, *to_net), 0);
        // Drops the opening offers, so that net ends up holding only replies to the stream.
        queue_text(*to_net);
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            std::string part = stream.substr(from, cut - from);
            netmodem::telnet_link_receive(link, reinterpret_cast<const unsigned char*>(part.data()),
                                          part.size());
            from = cut;
        }
        port = queue_text(*to_port);
        net = queue_text(*to_net);
        netmodem::telnet_link_stop(link);
    };
    std::string whole_port, whole_net;
    // A single read of everything sets the standard that the cut streams are held to.
    run({stream.size()}, whole_port, whole_net);
    EXPECT_EQ(whole_port, "abc\xFF"
                          "defg\xFF");
    // One reply in all. WILL BINARY only accepts the offer the link made at its start, and the
    // sub-negotiation of an option not in use is swallowed without an answer.
    EXPECT_EQ(whole_net, "\xFF\xFC\x27"); // WONT NEW-ENVIRON
    // Cuts at 1, 2 and so on up to 23 make 23 reads of one byte.
    std::vector<std::size_t> bytes;
    for (std::size_t i = 1; i <= stream.size(); ++i)
        bytes.push_back(i);
    std::vector<std::vector<std::size_t>> cuttings{bytes};
    // Adds the 22 ways of cutting the stream in two. In a failure message "of 23" thus means the
    // run byte by byte and "of 2" a single cut.
    for (std::size_t i = 1; i < stream.size(); ++i)
        cuttings.push_back({i, stream.size()});
    for (const auto& cuts : cuttings) {
        std::string port, net;
        run(cuts, port, net);
        EXPECT_EQ(port, whole_port) << "first cut at " << cuts[0] << " of " << cuts.size();
        EXPECT_EQ(net, whole_net) << "first cut at " << cuts[0] << " of " << cuts.size();
    }
}

// The helper thread's answer reaches the modem's thread whole, and once
// taken its signal no longer wakes the modem's poll.
TEST(NetModemResolver, TheAnswerIsTakenOnceItIsInAndItsSignalCleared) {
    // A numeric address needs no name server, so the answer does not depend on the machine's
    // network.
    std::shared_ptr<netmodem::ResolveJob> job = netmodem::resolve_start("127.0.0.1", 2323);
    ASSERT_NE(job, nullptr);
    pollfd p{job->done_fd, POLLIN, 0};
    // The ten seconds are only a limit; poll returns as soon as the helper signals.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    ASSERT_TRUE(netmodem::resolve_answered(*job));
    EXPECT_EQ(job->error, 0);
    ASSERT_NE(job->addresses, nullptr);
    EXPECT_EQ(job->addresses->ai_family, AF_INET);
    // A zero timeout only asks for the present state. Were the descriptor still readable, a loop
    // polling it would be woken again and again by an answer it already has.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
}

// A port on the built-in modem, read into one growing text.
class NetModemCall : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's in this very string, so the phone
        // book's path can be put together only afterwards.
        dir = std::string("/tmp/netmodem-XXXXXX");
        ASSERT_TRUE(::mkdtemp(dir.data()));
        book_path = dir + "/phonebook";
        // Points the modem at a book in the test's own folder. The file does not exist until
        // write_book makes it, and tests that dial a host directly leave it out.
        settings.phonebook_path = book_path;
        host::set_clock_rate_for_tests(1);
    }
    void TearDown() override {
        // The port is closed before the folder with its phone book and trace goes away. Some tests
        // have closed it already or never got it open, so this call also meets a port that is not
        // open.
        port::tty_close(port);
        // The rate outlives the fixture, so a test that speeds the clock up must not pass it on to
        // the next one.
        host::set_clock_rate_for_tests(1);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void open_port() {
        port::TtyOpenReport report;
        // A failed ASSERT in a helper leaves only the helper: the test's next lines still run.
        ASSERT_EQ(netmodem::net_modem_open(port, &report, settings), 0)
            << port::tty_failure_text(report);
    }
    // The stream is a temporary, flushed and closed at the end of the statement, so the file is
    // complete before the modem can read it.
    void write_book(const std::string& text) { std::ofstream(book_path) << text; }
    // Sends all the bytes, in as many writes as the port needs. A write may take only part of
    // them, so done moves on by what was taken.
    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            long n =
                port::tty_write(port, reinterpret_cast<const unsigned char*>(bytes.data()) + done,
                                bytes.size() - done);
            ASSERT_GE(n, 0);
            // Nothing taken means the port is full for now: wait up to a second for room and try
            // again. Adding the 0 below leaves done where it was.
            if (n == 0)
                port::tty_wait_writable(port, 1000);
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads until the text has come (after what earlier waits took) or the
    // deadline passes.
    bool expect(const std::string& text, int deadline_ms = 10000) {
        // The deadline is kept in real time by steady_clock, so a clock sped up with
        // set_clock_rate_for_tests does not shorten it.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
        for (;;) {
            // The search goes through all that has come and not yet been taken, so a text split
            // over several reads is still found. It comes before the look at the deadline, so
            // bytes from the last read count too.
            std::size_t at = seen.find(text, taken);
            if (at != std::string::npos) {
                // Moves past the match. Two waits for "RING" in a row therefore need two rings.
                taken = at + text.size();
                return true;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            end - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0)
                return false;
            // A timeout or a failed wait goes back to the top, where the time left decides whether
            // to go on.
            if (port::tty_wait_readable(port, left) <= 0)
                continue;
            unsigned char buffer[4096];
            long n = port::tty_read(port, buffer, sizeof buffer);
            if (n > 0)
                seen.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        }
    }
    // What earlier waits read but did not take. It reads nothing itself, so it is only as fresh as
    // the last call of expect.
    std::string rest() const { return seen.substr(taken); }
    // The guard time before an escape: the line stays quiet for the time.
    void keep_quiet(int ms) {
        // Waits for a text that does not come, which makes expect use up the whole time while
        // still collecting any bytes. An unchanged length then proves that the line was silent.
        std::size_t before = seen.size();
        EXPECT_FALSE(expect("\x01never\x02", ms));
        EXPECT_EQ(seen.size(), before);
    }

    // Handed to the modem when the port is opened, so a test sets listen or trace_path before it
    // calls open_port.
    netmodem::ModemSettings settings;
    std::string dir, book_path, seen;
    // How much of seen earlier waits have used up; it only grows and stays within the length of
    // seen.
    std::size_t taken = 0;
    port::TtyPort port;
};

TEST_F(NetModemCall, CommandsEchoAndAnswerAndBadOnesGiveError) {
    open_port();
    send("+++ATZ\r");
    // The echo comes first, with the CR that ended the command, and then the result with its own
    // CR LF in front. That gives two CRs in a row.
    EXPECT_TRUE(expect("+++ATZ\r\r\nOK\r\n"));
    send("ATS0?\r");
    EXPECT_TRUE(expect("\r\n000\r\n\r\nOK\r\n"));
    send("ATE0V0\r");
    EXPECT_TRUE(expect("0\r"));
    send("ATG\r");
    EXPECT_TRUE(expect("4\r"));
    // 45 characters after AT are more than the 40 a line holds. With echo off and digits on, the
    // answer is a bare "4\r".
    send("AT" + std::string(45, '1') + "\r");
    EXPECT_TRUE(expect("4\r"));
}

// The dialed 18055550133 ends in the book's 8055550133, so the call goes to the loopback system,
// which speaks telnet here and sends back what it gets.
TEST_F(NetModemCall, DialsATelnetSystemFromThePhoneBookEightBitClean) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    write_book("805-555-0133 " + system.address() + "\n");
    open_port();
    send("ATDT1-805-555-0133\r");
    EXPECT_TRUE(expect("\r\nCONNECT\r\n"));
    EXPECT_TRUE(expect("Welcome to the test system\r\n")) << seen;
    // The bytes telnet treats specially, 0xFF, NUL and CR, must come back unchanged. The b is a
    // literal of its own since it would otherwise count as a digit of the \xFF before it.
    send(std::string("a\xFF\x00\r\xFF"
                     "b",
                     6));
    EXPECT_TRUE(expect(std::string("a\xFF\x00\r\xFF"
                                   "b",
                                   6)));
    // The loopback system hangs up on this word. The AT after NO CARRIER then shows the modem
    // taking commands again.
    send("BYE");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    send("AT\r");
    EXPECT_TRUE(expect("AT\r\r\nOK\r\n"));
}

TEST_F(NetModemCall, RawSystemGetsAPlainStream) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(false));
    write_book("# raw\n555-0190 " + system.address() + " raw\n");
    open_port();
    send("ATDT555-0190\r");
    EXPECT_TRUE(expect("CONNECT\r\nWelcome"));
    // On a telnet link the first two bytes would shrink to one 0xFF. On a raw link all three go
    // out and come back as they are.
    send("\xFF\xFF\xFB");
    EXPECT_TRUE(expect("\xFF\xFF\xFB"));
}

// Goes through the escape both ways: without silence around it, +++ is data for the far side; with
// it, the modem takes commands while the call stays up.
TEST_F(NetModemCall, DialingAHostDirectlyAndTheEscapeBackAndOnline) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    open_port();
    send("ATS12=5\r"); // a guard time of 100 ms
    EXPECT_TRUE(expect("OK"));
    send("ATDT" + system.address() + "\r");
    EXPECT_TRUE(expect("CONNECT\r\n"));
    EXPECT_TRUE(expect("Welcome"));
    send("+++ATH\r"); // no guard after: data
    EXPECT_TRUE(expect("+++ATH\r"));
    // 150 ms is more than the 100 ms of guard time set above, so the +++ that follows can count as
    // an escape.
    keep_quiet(150);
    send("+++");
    EXPECT_TRUE(expect("\r\nOK\r\n")); // the echo of +++ comes first
    // Goes back to the call that was kept open. CONNECT is given again, but there is no second
    // welcome to wait for.
    send("ATO\r");
    EXPECT_TRUE(expect("CONNECT\r\n"));
    send("still here");
    EXPECT_TRUE(expect("still here"));
    keep_quiet(150);
    send("+++");
    EXPECT_TRUE(expect("\r\nOK\r\n"));
    send("ATH\r");
    EXPECT_TRUE(expect("ATH\r\r\nOK\r\n"));
    // After ATH there is no call left to go back to, so ATO now answers NO CARRIER.
    send("ATO\r");
    EXPECT_TRUE(expect("NO CARRIER"));
}

TEST_F(NetModemCall, TelnetGarbageAndAFloodLeaveTheModemSane) {
    testing_net::LoopbackSystem system;
    // A sub-negotiation of a refused option, stray commands, an unfinished
    // negotiation; then a flood, and the far side hangs up in the middle
    // of a command.
    const char bytes[] = "plain\xFF\xFA\x18\x01xyz\xFF\xF0\xFF\xF1"
                         "\xFF\xFD\x1F\xFF\xFB\x2A text\xFF";
    // The closing NUL of the literal is left out, so the garbage ends in a lone 0xFF.
    std::string garbage(bytes, sizeof bytes - 1);
    // That 0xFF and the \xFD here begin a DO, and the first x of the flood is taken as its option.
    // The other 199,999 are data. The last 0xFF starts a command that is not finished before the
    // far side hangs up.
    system.banner = garbage + "\xFD" + std::string(200000, 'x') + "END\xFF";
    ASSERT_TRUE(system.start(true));
    open_port();
    send("ATDT" + system.address() + "\r");
    EXPECT_TRUE(expect("CONNECT\r\n"));
    EXPECT_TRUE(expect("plain"));
    EXPECT_TRUE(expect(" text"));
    EXPECT_TRUE(expect("xxxxEND"));
    send("BYE");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    send("ATI\r");
    EXPECT_TRUE(expect("NETWORK MODEM\r\n\r\nOK\r\n"));
}

// 0x56 is telnet's COMPRESS2 option, and its empty sub-negotiation says that all that follows is
// compressed. The modem has not agreed to it and cannot read on, so it hands over "before" and
// ends the call.
TEST_F(NetModemCall, CompressionTheFarSideStartsUnaskedHangsUp) {
    testing_net::LoopbackSystem system;
    system.banner =
        std::string("before\xFF\xFA\x56\xFF\xF0", 11) + "after" + std::string(5000, 'y');
    ASSERT_TRUE(system.start(true));
    open_port();
    send("ATDT" + system.address() + "\r");
    EXPECT_TRUE(expect("CONNECT\r\nbefore"));
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    send("AT\r");
    EXPECT_TRUE(expect("OK"));
}

TEST_F(NetModemCall, ANameIsResolvedAndBreakGoesOutAsTelnetBreak) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    open_port();
    // localhost may give ::1 first, where nothing listens: the next address
    // is tried.
    send("ATDTlocalhost:" + std::to_string(system.port) + "\r");
    EXPECT_TRUE(expect("CONNECT\r\nWelcome"));
    // Switching break on and off again is one break for the far side: the count must reach 1 and
    // not 2.
    port::tty_set_break(port, true);
    port::tty_set_break(port, false);
    // The break travels over the connection and is counted some time after the call returns, so
    // the test waits for the count.
    EXPECT_TRUE(testing_net::eventually([&] { return system.breaks == 1; }));
}

// Dropping DTR ends the call just as ATH does. It is raised again before the next command, and ATO
// then finds no call to go back to.
TEST_F(NetModemCall, DtrDropHangsUp) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    open_port();
    send("ATDT" + system.address() + "\r");
    EXPECT_TRUE(expect("Welcome"));
    EXPECT_EQ(port::tty_set_dtr(port, false), 0);
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    EXPECT_EQ(port::tty_set_dtr(port, true), 0);
    send("ATO\r");
    EXPECT_TRUE(expect("NO CARRIER"));
}

TEST_F(NetModemCall, FailuresToConnect) {
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    // Keeps the number of a port that was just in use. Once its listener is closed, a connection
    // there is refused, which the modem reports as BUSY.
    int closed_port = system.port;
    // The thread is told to stop and waited for before the listener is closed, so it is not using
    // the descriptor at that moment.
    system.stop = true;
    system.thread.join();
    ::close(system.listener);
    system.listener = -1;
    write_book("555-0100 127.0.0.1:" + std::to_string(closed_port) + "\nbroken line here\n");
    open_port();
    send("ATDT555-0100\r");
    EXPECT_TRUE(expect("\r\nBUSY\r\n"));
    // No entry ends this number, so the call fails. Now that a number was not found, the modem
    // also tells of the bad line in the book.
    send("ATDT555-0199\r");
    EXPECT_TRUE(expect("Phone book " + book_path + ": 1 bad line, the first line 2"));
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    send("ATDT555-0199\r");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    // Looks for a second "Phone book" after the first: the notice is given once, not at each
    // failed number.
    EXPECT_EQ(seen.find("Phone book", seen.find("Phone book") + 1), std::string::npos);
    // An address no connection can reach fails at once, not after S7.
    send("ATDT255.255.255.255:23\r");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
}

TEST_F(NetModemCall, NoAnswerAfterS7AndAKeyAbortsDialing) {
    // A listener whose queue is full drops further connects unanswered.
    int number = 0;
    // Gives a listening descriptor and fills in the port number it got. Nothing accepts from it,
    // so the connections made below stay in its queue.
    int full = testing_net::listen_loopback(&number, 0);
    ASSERT_GE(full, 0);
    int fillers[2];
    for (int& f : fillers)
        f = testing_net::connect_loopback(number, false);
    std::string where = "127.0.0.1:" + std::to_string(number);
    open_port();
    // One line sets the register and dials. The D takes the rest of the line, so it has to come
    // last.
    send("ATS7=1DT" + where + "\r");
    EXPECT_TRUE(expect("\r\nNO ANSWER\r\n"));
    // With S7 at 60 the modem would go on trying far longer than the 10 seconds expect waits. NO
    // CARRIER in time can therefore come only from the key sent next.
    send("ATS7=60DT" + where + "\r");
    send("x");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    for (int f : fillers)
        ::close(f);
    ::close(full);
}

// A free loopback port to listen on.
int free_port() {
    // The system picks the number while the listener is open for a moment. It is closed again so
    // that the modem can listen there itself.
    int number = 0;
    ::close(testing_net::listen_loopback(&number, 1));
    return number;
}

int call_in(int port_number) {
    return testing_net::connect_loopback(port_number);
}

TEST_F(NetModemCall, AnswersAfterS0RingsOrByAta) {
    int number = free_port();
    settings.listen = std::to_string(number);
    open_port();
    // Answer at the first ring. The text awaited below has one RING directly followed by CONNECT,
    // so a second ring between them would fail the test.
    send("ATS0=1\r");
    EXPECT_TRUE(expect("OK"));
    int caller = call_in(number);
    ASSERT_GE(caller, 0);
    EXPECT_TRUE(expect("\r\nRING\r\n\r\nCONNECT\r\n"));
    // Telnet's doubled 0xFF must reach the port as one, and the single 0xFF sent back must reach
    // the caller doubled.
    testing_net::LoopbackSystem::send_all(caller, "hello\xFF\xFF");
    EXPECT_TRUE(expect("hello\xFF"));
    send("hi there\xFF");
    EXPECT_NE(testing_net::receive_until(caller, "hi there\xFF\xFF").find("hi there\xFF\xFF"),
              std::string::npos);
    ::close(caller);
    EXPECT_TRUE(expect("NO CARRIER"));

    // With S0 at 0 the modem does not pick up by itself: it rings on until ATA.
    send("ATS0=0\r");
    EXPECT_TRUE(expect("OK"));
    caller = call_in(number);
    EXPECT_TRUE(expect("RING"));
    EXPECT_TRUE(expect("RING")); // two seconds later
    send("ATA\r");
    EXPECT_TRUE(expect("CONNECT"));
    ::close(caller);
    EXPECT_TRUE(expect("NO CARRIER"));
}

TEST_F(NetModemCall, AtaWaitsS7SecondsForACallerAndDialingEndsARingingCall) {
    int number = free_port();
    settings.listen = std::to_string(number);
    open_port();
    // Sets S7 and goes off hook in one line. Nobody calls, so the wait runs out after one second.
    send("ATS7=1A\r");
    EXPECT_TRUE(expect("\r\nNO CARRIER\r\n"));
    // S7 is still 1 from the line before, so the caller has to come within that second.
    send("ATA\r");
    int caller = call_in(number);
    EXPECT_TRUE(expect("\r\nCONNECT\r\n")); // answered at once, no ring
    ::close(caller);
    EXPECT_TRUE(expect("NO CARRIER"));
    caller = call_in(number);
    EXPECT_TRUE(expect("RING"));
    send("ATDT555\r"); // off hook to dial: the ringing call ends
    // An empty text means that the connection was closed before a byte was sent, not even a telnet
    // offer: the call was never answered.
    EXPECT_EQ(testing_net::receive_until(caller, "never"), "");
    ::close(caller);
}

TEST_F(NetModemCall, ListeningRawAnswersCallersWithAPlainStream) {
    int number = free_port();
    settings.listen = (std::to_string(number) + " raw");
    open_port();
    send("ATS0=1\r");
    EXPECT_TRUE(expect("OK"));
    int caller = call_in(number);
    ASSERT_GE(caller, 0);
    EXPECT_TRUE(expect("CONNECT\r\n"));
    // What telnet would take as commands, and CR NUL, pass as they are.
    const std::string bytes("\xFF\xFB\x01\r\0\xFF\xFF!", 9);
    testing_net::LoopbackSystem::send_all(caller, bytes);
    EXPECT_TRUE(expect(bytes));
    send(bytes);
    EXPECT_EQ(testing_net::receive_until(caller, bytes), bytes); // and no offers first
    ::close(caller);
    EXPECT_TRUE(expect("NO CARRIER"));
}

TEST_F(NetModemCall, UnansweredCallIsRefusedAfterTenRings) {
    // At 20 times the speed, the two seconds between rings last a tenth of a second.
    host::set_clock_rate_for_tests(20); // before the port opens
    int number = free_port();
    settings.listen = ("127.0.0.1:" + std::to_string(number));
    open_port();
    int caller = call_in(number);
    ASSERT_GE(caller, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(expect("RING")) << i;
    EXPECT_EQ(testing_net::receive_until(caller, "never"), ""); // closed unanswered
    ::close(caller);
    // S1 counts the rings of a call. It is back at 0 once the unanswered caller has been dropped,
    // and no ring follows.
    send("ATS1?\r");
    EXPECT_TRUE(expect("000"));
    EXPECT_EQ(rest().find("RING"), std::string::npos);
}

TEST_F(NetModemCall, ListeningAddressInUseMakesThePortUnavailable) {
    int number = 0;
    // Held open until the first check is done, so the modem finds the address taken.
    int holder = testing_net::listen_loopback(&number, 1);
    ASSERT_GE(holder, 0);
    settings.listen = std::to_string(number);
    port::TtyOpenReport report;
    EXPECT_EQ(netmodem::net_modem_open(port, &report, settings), -1);
    EXPECT_NE(port::tty_failure_text(report).find("in use"), std::string::npos)
        << port::tty_failure_text(report);
    ::close(holder);
    // A value that is not [address:]port [raw] says what is wanted.
    for (std::string value : {"nonsense:port", "localhost:2323", "::1:2323", "2323 rw", "99999"}) {
        // The five values fail for different reasons: a port that is no number, a name where a
        // numeric address belongs, an IPv6 address without brackets, a word other than raw, and a
        // port above 65535.
        settings.listen = value;
        EXPECT_EQ(netmodem::net_modem_open(port, &report, settings), -1) << value;
        EXPECT_NE(port::tty_failure_text(report).find("NORVDIAL_LISTEN=" + value +
                                                      " is not [numeric address:]port [raw]"),
                  std::string::npos)
            << port::tty_failure_text(report);
    }
}

// The trace's lines after their time stamps, or a note of the first line
// that has none.
std::vector<std::string> trace_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    // Date, time and milliseconds must all be there; the group catches what follows the blank
    // after them.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // A line without a stamp is kept with a note, so it shows up in the list that a failure
        // prints.
        lines.push_back(std::regex_match(line, m, stamp) ? m[1].str() : "no time stamp: " + line);
    }
    return lines;
}

// True when each of the texts begins a line, in this order.
::testing::AssertionResult traced_in_order(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& texts) {
    // The position only moves forward. Taking the first line that fits each text leaves the most
    // lines for the texts after it, so a valid order is not missed; lines between are passed over.
    std::size_t at = 0;
    for (const std::string& text : texts) {
        while (at < lines.size() && lines[at].rfind(text, 0) != 0)
            ++at;
        if (at == lines.size()) {
            std::string all;
            for (const std::string& line : lines)
                all += "  " + line + "\n";
            return ::testing::AssertionFailure() << "\"" << text << "\" not traced in order:\n"
                                                 << all;
        }
        // Steps past the matched line, so a text listed twice needs two lines.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(NetModemCall, TheTraceTellsEachCallFromCommandToHangUp) {
    // Set before open_port, since the trace has to begin with the modem's start.
    settings.trace_path = dir + "/modem.log";
    int number = free_port();
    settings.listen = std::to_string(number);
    testing_net::LoopbackSystem system;
    ASSERT_TRUE(system.start(true));
    write_book("805-555-0133 " + system.address() + "\n");
    open_port();
    // A call in, answered by S0.
    send("ATS0=1\r");
    EXPECT_TRUE(expect("OK"));
    int caller = call_in(number);
    ASSERT_GE(caller, 0);
    EXPECT_TRUE(expect("CONNECT\r\n"));
    ::close(caller);
    EXPECT_TRUE(expect("NO CARRIER"));
    // A call out, which the system ends.
    send("ATDT1-805-555-0133\r");
    EXPECT_TRUE(expect("Welcome to the test system\r\n"));
    send("BYE");
    EXPECT_TRUE(expect("NO CARRIER"));
    // Closing the port stops the modem, and "modem stopped" is the last line looked for, so the
    // file is read only after this.
    port::tty_close(port);
    EXPECT_TRUE(
        traced_in_order(trace_lines(settings.trace_path), {"modem started",
                                                           "command: ATS0=1",
                                                           "result: OK",
                                                           "call from 127.0.0.1:",
                                                           "ring 1",
                                                           "result: RING",
                                                           "answered",
                                                           "call up, telnet",
                                                           "telnet: we say WILL BINARY",
                                                           "result: CONNECT",
                                                           "the far side hung up",
                                                           "hang-up",
                                                           "result: NO CARRIER",
                                                           "command: ATDT1-805-555-0133",
                                                           "dial T1-805-555-0133: 127.0.0.1 port",
                                                           "connecting to 127.0.0.1:",
                                                           "connected",
                                                           "call up, telnet",
                                                           "result: CONNECT",
                                                           "telnet: far side says WILL BINARY",
                                                           "the far side hung up",
                                                           "hang-up",
                                                           "result: NO CARRIER",
                                                           "modem stopped"}));
}

TEST_F(NetModemCall, ATraceFileThatCannotBeOpenedMakesThePortUnavailable) {
    settings.trace_path = dir + "/no-such-folder/modem.log";
    port::TtyOpenReport report;
    // A trace that was asked for but cannot be written fails the opening, instead of leaving the
    // modem to run without one.
    EXPECT_EQ(netmodem::net_modem_open(port, &report, settings), -1);
    EXPECT_NE(port::tty_failure_text(report).find("NORVDIAL_TRACE=" + settings.trace_path),
              std::string::npos)
        << port::tty_failure_text(report);
}

// A wait of the modem's own that fails (here poll, with fewer descriptors
// allowed than it watches) ends the call with NO CARRIER and says why in
// the trace; the modem still stops when the port closes. In a child, whose
// descriptor limit the test may lower.
TEST_F(NetModemCall, AFailedWaitInTheModemEndsTheCallWithNoCarrierAndATraceLine) {
    // Set before the fork, so the child writes the trace where the parent will read it.
    settings.trace_path = dir + "/modem.log";
    // The far system's thread starts in the child: the child of a process
    // that runs threads may make only async-signal-safe calls, and the
    // modem starts threads of its own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, so it runs neither the rest of the test program nor
    // TearDown, and the folder stays for the parent. Its status tells what went wrong: 4 no far
    // system, 2 no connection, 3 no NO CARRIER.
    if (child == 0) {
        testing_net::LoopbackSystem system;
        if (!system.start(false))
            ::_exit(4);
        write_book("555-0190 " + system.address() + " raw\n");
        open_port();
        send("ATDT555-0190\r");
        if (!expect("CONNECT\r\nWelcome"))
            ::_exit(2);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        rlimit few = limit;
        // poll fails when it is given more descriptors than this limit allows. Only the soft limit
        // is lowered, which leaves those already open in use and lets the child raise it again.
        few.rlim_cur = 3; // below the modem's poll, above the test's own
        ::setrlimit(RLIMIT_NOFILE, &few);
        send("x"); // wakes the modem, whose next wait then fails
        bool ended = expect("NO CARRIER");
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // With the old limit back, this stops the modem before the process ends; otherwise "modem
        // stopped" might not reach the trace.
        port::tty_close(port);
        ::_exit(ended ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(traced_in_order(trace_lines(settings.trace_path),
                                {"connected", "result: CONNECT", "the modem's wait failed: ",
                                 "hang-up", "result: NO CARRIER", "modem stopped"}));
}

} // namespace

// telnetd on the far side: the program it starts sees the terminal's type
// as TERM and the view's size on its terminal, and a new size when the
// view changes.
TEST_F(NetModemCall, ATelnetServerGivesItsProgramTheTerminalTypeAndWindowSize) {
    if (::access("/usr/sbin/telnetd", X_OK) != 0)
        GTEST_SKIP() << "telnetd is not installed";
    // The script prints the type and the size, waits for a line, prints the size again and waits
    // once more. Each CR the test sends lets it go one step further.
    std::string script = dir + "/show-terminal";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo \"TERM=$TERM SIZE=$(stty size)\"\n"
                             "read line\n"
                             "echo \"SIZE=$(stty size)\"\n"
                             "read line\n";
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    testing_net::SocatSystem system;
    ASSERT_TRUE(system.start("/usr/sbin/telnetd -h -E " + script + ",nofork", dir));
    write_book("555-0123 " + system.address() + "\n");
    open_port();
    // Described before dialing, so the answers are ready when telnetd asks during the connection's
    // start.
    port::tty_describe_terminal(port, {"xterm", 76, 11});
    send("ATDT555-0123\r");
    EXPECT_TRUE(expect("CONNECT"));
    // stty prints rows before columns, so the view of 76 by 11 shows as "11 76".
    EXPECT_TRUE(expect("TERM=xterm SIZE=11 76")) << seen;
    // The new size goes out ahead of the CR that lets the script run on, so its second stty should
    // see 24 rows and 80 columns.
    port::tty_describe_terminal(port, {"xterm", 80, 24});
    send("\r");
    EXPECT_TRUE(expect("SIZE=24 80")) << seen;
    // Ends the script's last read. The program finishes, telnetd closes the connection and the
    // modem reports the loss.
    send("\r");
    EXPECT_TRUE(expect("NO CARRIER")) << seen;
}
