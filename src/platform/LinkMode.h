#pragma once
/// Which wired link the device link uses: none, USB HID or the virtual COM port.
enum ELinkMode : int { LINK_MODE_NONE = 0, LINK_MODE_HID = 1, LINK_MODE_COM = 2 };
