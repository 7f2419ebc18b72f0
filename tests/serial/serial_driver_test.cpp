/*
 * Drives the serial driver end to end against a peer on a pseudo-terminal. Writes go out to the
 * peer; what the peer sends collects in a receive ring, which serial_available counts, timed reads
 * drain and serial_flush empties. The driver has one open port at a time, so tests open it before
 * moving data. Later tests cover locking against other programs, a line that disappears, break and
 * DTR timing, and closing straight after a write.
 */
#include "serial/line_probe.hpp"
#include "serial/serial_fixture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace serial;

TEST_F(SerialLine, BytesTravelBothWays) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    EXPECT_EQ(serial_open_port(), 1);
    ASSERT_EQ(serial_write("+++ATZ\r", 7), 0);
    EXPECT_EQ(peer.receive(7), "+++ATZ\r");

    ASSERT_TRUE(peer.send("\r\nOK\r\n"));
    EXPECT_EQ(read_bytes(6), "\r\nOK\r\n");
    EXPECT_EQ(serial_available(), 0);
}

TEST_F(SerialLine, AllByteValuesPassUnchanged) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    std::string all;
    // The range includes zero, carriage return, line feed, the interrupt character and XON/XOFF,
    // which a terminal not in raw mode would change or swallow.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    ASSERT_EQ(serial_write(all.data(), 256), 0);
    EXPECT_EQ(peer.receive(256), all);
    ASSERT_TRUE(peer.send(all));
    EXPECT_EQ(read_bytes(256), all);
}

TEST_F(SerialLine, TimedReadStopsWhenTheTimeRunsOut) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    ASSERT_TRUE(peer.send("abc"));
    ASSERT_TRUE(arrived(3));

    unsigned char buffer[8] = {};
    // The count goes in as the bytes wanted and comes out as the bytes read. Asking for 5 with 3
    // there returns -1, but the 3 are delivered and must not be thrown away.
    int count = 5;
    EXPECT_EQ(serial_read_timed(&count, buffer, 50), -1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");

    ASSERT_TRUE(peer.send("xyz"));
    ASSERT_TRUE(arrived(3));
    count = 3;
    // A time-out of 0 still takes what has already arrived; it only rules out waiting for more.
    EXPECT_EQ(serial_read_timed(&count, buffer, 0), 0);
    EXPECT_EQ(count, 3);

    count = 1;
    EXPECT_EQ(serial_read_timed(&count, buffer, 0), -1) << "a silent line with no time-out";
    EXPECT_EQ(count, 0);
}

TEST_F(SerialLine, TimedReadTakesBytesArrivingWhileItWaits) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    // The peer sends 100 ms after the thread starts, so the read normally begins on an empty ring
    // and has to notice the bytes as they come.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer.send("late");
    });
    EXPECT_EQ(read_bytes(4, 3000), "late");
    late.join();
}

TEST_F(SerialLine, FullRingLosesNothing) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    std::string sent;
    // Letters run through the alphabet in capitals, then in small letters, repeating every 52
    // bytes, so lost or swapped bytes show in the comparison.
    for (int i = 0; i < 3000; ++i)
        sent.push_back(static_cast<char>('A' + i % 26 + (i / 26 % 2) * 32));
    ASSERT_TRUE(peer.send(sent));
    // More is sent than the ring can hold. The rest has to wait outside it until reads make room,
    // and the three reads of 1000, 1500 and 500 must together return all 3000 bytes.
    ASSERT_TRUE(arrived(ring_size)) << "the ring fills up to its size";
    EXPECT_EQ(serial_available(), ring_size);
    // Draining it in pieces wraps both positions round the ring.
    std::string got = read_bytes(1000);
    got += read_bytes(1500);
    got += read_bytes(500);
    EXPECT_EQ(got, sent);
}

TEST_F(SerialLine, FlushDropsWhatHasArrived) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    ASSERT_TRUE(peer.send("stale modem chatter"));
    // All 19 bytes must be in before the flush, or latecomers would land in front of the next
    // text.
    ASSERT_TRUE(arrived(19));
    serial_flush();
    EXPECT_EQ(serial_available(), 0);
    ASSERT_TRUE(peer.send("fresh"));
    EXPECT_EQ(read_bytes(5), "fresh");
}

TEST_F(SerialLine, OpeningWhileOpenClosesThePort) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    // The second open is not a harmless repeat: it closes the port and reports that it was open,
    // so a third call is needed to have it open again.
    EXPECT_EQ(serial_open(1, 0), open_was_open);
    EXPECT_EQ(serial_open_port(), 0);
    EXPECT_EQ(serial_write("x", 1), 1) << "nothing is open";
    EXPECT_EQ(serial_open(1, 0), open_ok);
}

TEST_F(SerialLine, ClosingWhenClosedDoesNothing) {
    EXPECT_EQ(serial_close(), 0);
    EXPECT_EQ(serial_close(), 0);
}

TEST_F(SerialLine, ReceiveRingSurvivesCloseAndOpen) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    ASSERT_TRUE(peer.send("kept"));
    ASSERT_TRUE(arrived(4));
    serial_close();
    // Bytes received before the close can still be counted while no port is open, and the next
    // open does not clear them.
    EXPECT_EQ(serial_available(), 4);
    ASSERT_EQ(serial_open(1, 0), open_ok);
    EXPECT_EQ(read_bytes(4), "kept");
}

TEST_F(SerialLine, MissingPortIsUnavailableWithItsReason) {
    EXPECT_EQ(serial_open(2, 0), open_unavailable);
    EXPECT_EQ(serial_open_port(), 0);
    EXPECT_NE(serial_failure_text().find("no such device"), std::string::npos)
        << serial_failure_text();
}

TEST_F(SerialLine, PortHeldByAnotherProgramIsBusy) {
    pid_t holder = testing_pty::hold_with_flock(peer.port_path);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(serial_open(1, 0), open_unavailable);
    EXPECT_NE(serial_failure_text().find("in use"), std::string::npos) << serial_failure_text();
    ::kill(holder, SIGTERM);
    ::waitpid(holder, nullptr, 0); // its lock goes with it
    EXPECT_EQ(serial_open(1, 0), open_ok);
}

TEST_F(SerialLine, OpenPortKeepsOtherProgramsOut) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    std::string command = "flock --nonblock " + peer.port_path + " true";
    // With --nonblock, flock fails at once if the lock is held, giving a nonzero status; once the
    // port is closed it runs true and gives 0.
    EXPECT_NE(std::system(command.c_str()), 0) << "flock got the port while it was open";
    serial_close();
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(SerialLine, VanishedPortFailsAtOnce) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    peer.kill_socat();

    // A read that ran its half hour would pass the deadline. What the
    // failing calls cost in CPU is measured in bench/bench_dialer_idle.cpp.
    testing_pty::run_with_deadline([] {
        unsigned char buffer[4];
        int count = 4;
        // The wait asked for is thirty minutes, so only a read that notices the lost line can
        // return within the deadline.
        EXPECT_EQ(serial_read_timed(&count, buffer, 30 * 60 * 1000), -1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(serial_write("ATZ\r", 4), 1);
        EXPECT_TRUE(serial_line_lost());
        EXPECT_EQ(serial_wait_key_or_data(200), 0) << "a lost line no longer wakes the waiter";
    });
    EXPECT_EQ(serial_close(), 0);
    // The close still succeeds on a lost line, but the device is gone, so it cannot be opened
    // again.
    EXPECT_EQ(serial_open(1, 0), open_unavailable);
}

TEST_F(SerialLine, WriteGivesUpWhenTheLineTakesNothing) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    // The peer never reads: socat stalls and the pseudo-terminal fills up.
    std::string lots(4 << 20, 'x');
    // Four mebibytes are more than the stalled line can take in, so the write must return 1
    // instead of blocking for good.
    EXPECT_EQ(serial_write(lots.data(), static_cast<int>(lots.size())), 1);
}

TEST_F(SerialLine, BreakHoldsTheLineForItsDuration) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    serial_set_line(1, LineSetting{300, format_none_8});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial_send_break(), 0);
    // The call must return only after the break is over, since the time is measured around it; the
    // text written next must arrive whole.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(410));
    ASSERT_EQ(serial_write("after", 5), 0);
    EXPECT_EQ(peer.receive(5), "after");
}

TEST_F(SerialLine, DtrDropLastsItsTimeAndLeavesTheLineWorking) {
    // With no port open the call reports 1 and has nothing to drop.
    EXPECT_EQ(serial_drop_dtr(500), 1) << "no port is open";
    ASSERT_EQ(serial_open(1, 0), open_ok);
    auto start = std::chrono::steady_clock::now();
    // A pseudo-terminal has no DTR: the drop is a pause there.
    EXPECT_EQ(serial_drop_dtr(500), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(serial_line_lost());
    ASSERT_EQ(serial_write("+++ATZ\r", 7), 0);
    EXPECT_EQ(peer.receive(7), "+++ATZ\r");
}

TEST_F(SerialLine, BreakWithoutATableSpeedDoesNotDivideByZero) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    // Set directly in the current line, as an unreadable device would leave it, so the break has
    // to find a length without a usable speed.
    current_line().speed = 0;
    EXPECT_EQ(serial_send_break(), 0);
}

TEST_F(SerialLine, CloseNeverDropsBytesThePeerHasNotReadYet) {
    // The modem reset string is the last thing written before every close.
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_EQ(serial_open(1, 0), open_ok) << "cycle " << cycle;
        ASSERT_EQ(serial_write("+++ATZ\r", 7), 0) << "cycle " << cycle;
        serial_close();
        std::string seen;
        // The peer reads only after the port is closed, so bytes still on their way must outlive
        // the close. Many cycles are run because such a loss depends on timing.
        ASSERT_TRUE(peer.receive_until("+++ATZ\r", &seen)) << "cycle " << cycle << ": " << seen;
        // The exact comparison also catches a repeated string or remains of an earlier cycle.
        EXPECT_EQ(seen, "+++ATZ\r") << "cycle " << cycle;
    }
}
