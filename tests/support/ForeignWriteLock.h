#pragma once
// Another program holding a database file's write lock: the sqlite3 shell in a
// transaction of its own, until the object goes. With `shutOut`, it holds the file in
// exclusive locking mode, which keeps readers out as well; it can only take the file
// when nobody else has it open (CloseIdleDbHandles first).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vth::test {

class ForeignWriteLock {
public:
    explicit ForeignWriteLock(const std::string& path, bool shutOut = false) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execlp("sqlite3", "sqlite3", "-batch", "-bail", path.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        // The shell answers only once it holds the lock.
        send(".timeout 5000\n");
        if (shutOut)
            send("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\n"
                 "UPDATE Monitor_ID SET WarnSwitch=WarnSwitch;\n");
        else
            send("BEGIN IMMEDIATE;\n");
        send("SELECT 'locked';\n");
        std::string line;
        char c;
        while (!m_held && ::read(m_out, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            m_held = line == "locked";
            line.clear();
        }
    }

    ~ForeignWriteLock() {
        if (m_pid <= 0)
            return;
        send("ROLLBACK;\n.quit\n");
        ::close(m_in);
        ::close(m_out);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    ForeignWriteLock(const ForeignWriteLock&) = delete;
    ForeignWriteLock& operator=(const ForeignWriteLock&) = delete;

    bool held() const { return m_held; }

private:
    void send(const std::string& text) {
        if (m_in >= 0)
            (void)!::write(m_in, text.data(), text.size());
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_held = false;
};

}  // namespace vth::test
