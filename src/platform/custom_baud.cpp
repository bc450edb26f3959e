// This file talks to the kernel's termios2 interface directly. Its definitions clash with the
// C library's <termios.h>, so this translation unit must never include that header.
#include "platform/custom_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace hydrel::platform {

bool SetCustomBaudRate(int fd, std::uint32_t baudRate) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
    // BOTHER in the rate bits says "the rate is the number in c_ospeed / c_ispeed"; the input
    // rate bits (shifted by IBSHIFT) are cleared so that the input follows the output rate.
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baudRate;
    tio.c_ospeed = baudRate;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace hydrel::platform
