/*
 * Runs the instrument end of a pseudo-terminal pair: the constructor opens it in raw mode and
 * keeps the master and a slave descriptor, and one worker thread at a time plays scripted bytes,
 * answers lines, acts as a recorder or collects bytes. Each starter joins the previous worker
 * first; m_stop ends a worker at its next check, and m_lock guards the replies, received lines and
 * collected bytes that the worker and the test thread share. hangUp closes the master and sets it
 * to -1, which send, readByte and the responder check.
 */
#include "transfer/simulated_instrument.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace linvale::test {

SimulatedInstrument::SimulatedInstrument() {
    int slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&m_master, &slave, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    m_path = name;
    // The instrument keeps a slave descriptor of its own, so that its side
    // never sees a hang-up while the port under test is closed.
    m_slave = slave;
}

SimulatedInstrument::~SimulatedInstrument() {
    // The worker is stopped before the master is closed, and the slave is closed last.
    stop();
    hangUp();
    ::close(m_slave);
}

void SimulatedInstrument::stop() {
    m_stop = true;
    join();
    // Reset so the instrument can start another worker.
    m_stop = false;
}

void SimulatedInstrument::send(const std::string& bytes) {
    std::size_t done = 0;
    // Loops over partial writes; ends on a write error or once hung up.
    while (done < bytes.size() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

void SimulatedInstrument::play(std::vector<std::pair<int, std::string>> pieces, bool hangUpAtEnd) {
    // Assigning to a std::thread that is still joinable calls std::terminate, so the previous
    // worker must end first.
    join();
    m_thread = std::thread([this, pieces = std::move(pieces), hangUpAtEnd] {
        for (const auto& [pause, bytes] : pieces) {
            // Waits in 10 ms steps so that stop() ends a long pause within about 10 ms.
            for (int waited = 0; waited < pause && !m_stop; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (m_stop) {
                return;
            }
            send(bytes);
        }
        if (hangUpAtEnd) {
            hangUp();
        }
    });
}

void SimulatedInstrument::answerLines(std::vector<std::string> replies) {
    join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_replies.assign(replies.begin(), replies.end());
    }
    m_thread = std::thread([this] { respond(); });
}

void SimulatedInstrument::respond() {
    std::string line;
    while (!m_stop && m_master >= 0) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms poll lets the loop see m_stop even when nothing arrives.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        char c = 0;
        // A failed read, as after a hang-up, ends the responder.
        if (::read(m_master, &c, 1) != 1) {
            return;
        }
        line += c;
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
            continue;
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Each complete line is recorded even when no reply is left; the empty reply then
            // sends nothing.
            m_received.push_back(line);
            if (!m_replies.empty()) {
                reply = m_replies.front();
                m_replies.pop_front();
            }
        }
        line.clear();
        // Sent outside the lock so the test thread can call received() meanwhile.
        send(reply);
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_replies.empty()) {
            return;  // every answer given
        }
    }
}

bool SimulatedInstrument::readByte(char& c, int timeoutMs) {
    pollfd p{m_master, POLLIN, 0};
    // False on a hang-up, a time-out or a poll event other than input.
    if (m_master < 0 || ::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) {
        return false;
    }
    return ::read(m_master, &c, 1) == 1;
}

void SimulatedInstrument::recorder(int requests) {
    join();
    m_thread = std::thread([this, requests] {
        for (int asked = 0; asked < requests && !m_stop; ++asked) {
            send("A");
            std::string line;
            char c = 0;
            // Reads byte by byte until the line ends in CR LF; m_stop breaks out.
            while (!m_stop && (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)) {
                if (readByte(c, 20)) {
                    line += c;
                }
            }
            std::lock_guard<std::mutex> guard(m_lock);
            m_received.push_back(line);
            if (line == "EOF\r\n") {
                return;
            }
        }
    });
}

void SimulatedInstrument::collect(int bytesPerPause) {
    join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_collected.clear();
    }
    m_thread = std::thread([this, bytesPerPause] {
        char c = 0;
        int sincePause = 0;
        while (!m_stop) {
            if (readByte(c, 20)) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_collected += c;
            }
            // sincePause counts turns of the loop, including 20 ms polls that found no byte.
            if (bytesPerPause > 0 && ++sincePause >= bytesPerPause) {
                sincePause = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
}

bool SimulatedInstrument::softwareFlowControl() const {
    termios config{};
    ::tcgetattr(m_slave, &config);
    return (config.c_iflag & (IXON | IXOFF)) != 0;
}

std::string SimulatedInstrument::collected() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_collected;
}

std::vector<std::string> SimulatedInstrument::received() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

void SimulatedInstrument::holdWithXoff() {
    constexpr char kXon = 0x11;
    constexpr char kXoff = 0x13;
    // Opens the slave by path to set output flow control before the port under test does; the
    // settings stay with the terminal after this descriptor is closed, since m_slave keeps it
    // open.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios config{};
    ::tcgetattr(fd, &config);
    config.c_iflag |= IXON;
    config.c_cc[VSTART] = kXon;
    config.c_cc[VSTOP] = kXoff;
    ::tcsetattr(fd, TCSANOW, &config);
    ::close(fd);
    // The stop character sent from the master then holds output on the slave side.
    send(std::string(1, kXoff));
}

void SimulatedInstrument::hangUp() {
    if (m_master >= 0) {
        ::close(m_master);
        // -1 marks the hang-up for send, readByte and respond.
        m_master = -1;
    }
}

void SimulatedInstrument::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace linvale::test
