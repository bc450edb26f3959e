#pragma once
// The console in raw mode for the interactive terminal: every key reaches the program at once
// and unechoed, Ctrl+C and Ctrl+Z included (they go to the line). Output processing stays as
// it was, so line breaks still show as line breaks. The console's own settings come back when
// the guard ends, and also when a signal that ends the program (hang-up, terminate, quit,
// interrupt, or a fault of its own) arrives first: the signal then ends it as it normally would.

#include <termios.h>

namespace hydrel::cli {

class RawConsole {
public:
    // Puts the terminal on `fd` into raw mode; Active() tells whether it worked.
    explicit RawConsole(int fd);
    ~RawConsole();
    RawConsole(const RawConsole&) = delete;
    RawConsole& operator=(const RawConsole&) = delete;

    bool Active() const { return active_; }
    // Back to the console's own settings for a while (to read a command line) and raw again.
    void Suspend();
    void Resume();

private:
    int fd_;
    bool active_ = false;
    termios raw_{};
};

}  // namespace hydrel::cli
