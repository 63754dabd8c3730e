// The serial link's kernel socket: its addresses and security option built
// headless, and the option set and read back on a real socket where the
// kernel offers Bluetooth sockets.
#include "platform/RfcommSocket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Worked example: 0x0E7C01A2B3C4 is stored as C4 B3 A2 01 7C 0E, with the lowest byte in b[0];
// address 0 gives six zero bytes.
TEST(RfcommSocket, AddressesAreLeastSignificantByteFirst) {
    const struct {
        BtAddress nAddress;
        std::uint8_t nChannel;
        std::array<std::uint8_t, 6> ab;
    } cases[] = {
        {0x0E7C01A2B3C4ull, 1, {0xC4, 0xB3, 0xA2, 0x01, 0x7C, 0x0E}},
        {0x001122334455ull, 30, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00}},
        {0, 0, {0, 0, 0, 0, 0, 0}}, // any adapter
    };
    for (const auto& c : cases) {
        const sockaddr_rc a = RfcommSocketAddress(c.nAddress, c.nChannel);
        EXPECT_EQ(a.rc_family, AF_BLUETOOTH);
        EXPECT_EQ(a.rc_channel, c.nChannel);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(a.rc_bdaddr.b[i], c.ab[i]) << std::hex << c.nAddress << " byte " << i;
    }
}

// Either flag asks for medium security; only both false falls back to low.
TEST(RfcommSocket, SecurityAskedAndHeld) {
    EXPECT_EQ(RfcommSecurityOption(true, true).level, BT_SECURITY_MEDIUM);
    EXPECT_EQ(RfcommSecurityOption(true, false).level, BT_SECURITY_MEDIUM);
    EXPECT_EQ(RfcommSecurityOption(false, true).level, BT_SECURITY_MEDIUM);
    EXPECT_EQ(RfcommSecurityOption(false, false).level, BT_SECURITY_LOW);
    EXPECT_EQ(RfcommSecurityOption(true, true).key_size, 0); // the kernel's default key size
    const struct {
        int nRead;
        bool bHolds;
    } cases[] = {{BT_SECURITY_SDP, false},
                 {BT_SECURITY_LOW, false},
                 {BT_SECURITY_MEDIUM, true},
                 {BT_SECURITY_HIGH, true},
                 {BT_SECURITY_FIPS, true}};
    for (const auto& c : cases)
        EXPECT_EQ(RfcommSecurityHolds(BT_SECURITY_MEDIUM, c.nRead), c.bHolds) << c.nRead;
}

TEST(RfcommSocket, TheLevelIsSetAndReadBackOnARealSocket) {
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    // Where the kernel refuses Bluetooth sockets, the test skips with errno's text instead of
    // failing.
    if (fd < 0) {
        const int e = errno;
        GTEST_SKIP() << "this kernel offers no Bluetooth RFCOMM sockets (socket(AF_BLUETOOTH, "
                        "BTPROTO_RFCOMM): "
                     << std::strerror(e) << "); the level is checked where it does";
    }
    int nLevel = -1;
    // The option built with both flags true and then read back gives medium, matching the headless
    // result above.
    EXPECT_EQ(RfcommSetSecurity(fd, RfcommSecurityOption(true, true)), 0);
    EXPECT_EQ(RfcommReadSecurity(fd, nLevel), 0);
    EXPECT_EQ(nLevel, BT_SECURITY_MEDIUM);
    ::close(fd);
}

} // namespace
