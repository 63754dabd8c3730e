#pragma once
// The Serial Port Profile link as a kernel RFCOMM socket (BlueZ's
// AF_BLUETOOTH / BTPROTO_RFCOMM), bound to the chosen adapter. The security
// level is set on the socket before it connects and read back once it has:
// a link that asked for authentication and encryption and did not get them
// is refused. The socket is non-blocking and driven by QSocketNotifier on the
// GUI thread; the RFCOMM channel of the device's Serial Port service is
// looked up first (SDP, through Qt's service discovery).
#include "platform/Bluetooth.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>

#include <cstdint>
#include <memory>

/// The socket address of a device's RFCOMM channel (or of the local adapter,
/// channel 0, to bind to). BlueZ keeps the address least significant byte first.
sockaddr_rc RfcommSocketAddress(BtAddress nAddress, std::uint8_t nChannel);

/// The security level asked of a link: with authentication or encryption
/// asked for, BT_SECURITY_MEDIUM (an authenticated, encrypted link), else
/// BT_SECURITY_LOW.
bt_security RfcommSecurityOption(bool bAuthenticate, bool bEncrypt);

/// Whether a level read back from a connected socket gives what was asked.
bool RfcommSecurityHolds(int nLevelAsked, int nLevelRead);

/// Sets the option on a socket (before connect); returns 0 or the errno.
int RfcommSetSecurity(int fd, const bt_security& security);
/// Reads the socket's level back; returns 0 or the errno.
int RfcommReadSecurity(int fd, int& nLevel);

/// The client on a kernel socket, bound to the adapter at nLocal.
std::unique_ptr<IRfcommClient> CreateKernelRfcommClient(BtAddress nLocal);
