// A simulated instrument on the master side of a pseudo-terminal: the port
// under test opens the slave side by its path. It sends what a test tells it
// (with pauses, zero bytes, lines that never end), answers framed messages
// line by line, and can hang up like a pulled cable.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linvale::test {

class SimulatedInstrument {
  public:
    SimulatedInstrument();
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // The device path of the port side.
    const std::string& path() const { return m_path; }

    // Sends bytes now, from the caller's thread.
    void send(const std::string& bytes);
    // Sends the pieces one after the other from a thread of its own, with a
    // pause before each; hangs up at the end when asked to.
    void play(std::vector<std::pair<int, std::string>> pausesAndPieces, bool hangUpAtEnd = false);
    // Answers each received line (ending in CR LF) with the next reply, on a
    // thread of its own that ends after the last reply.
    void answerLines(std::vector<std::string> replies);
    // Plays the RC-1 recorder: asks for each line with "A" and keeps the
    // lines, until "EOF" arrives or it has asked `requests` times.
    void recorder(int requests);
    // Keeps every byte that arrives (from now on), on a thread of its own; an instrument
    // that reads slowly pauses 1 ms after every `bytesPerPause` bytes.
    void collect(int bytesPerPause = 0);
    // The bytes collected so far.
    std::string collected() const;
    // The lines received so far (with their CR LF).
    std::vector<std::string> received() const;
    // Whether the port is set up with software flow control (IXON or
    // IXOFF), as the next program to open it would find it.
    bool softwareFlowControl() const;
    // Stops the line with XOFF before the port under test is opened: the
    // port is set to obey XON/XOFF on output already, as a port set up for
    // software flow control will; XON (send) lets it go on.
    void holdWithXoff();
    // Closes the master side: the port sees a hang-up.
    void hangUp();
    // Waits for the player or responder thread to end.
    void join();
    // Ends the thread that plays, answers or collects, and waits for it.
    void stop();

  private:
    void respond();
    bool readByte(char& c, int timeoutMs);

    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::deque<std::string> m_replies;
    std::vector<std::string> m_received;
    std::string m_collected;
};

}  // namespace linvale::test
