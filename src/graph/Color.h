#pragma once
// Colours are kept as 0x00BBGGRR values everywhere (also in colorsetting.txt);
// this is the one place that turns them into Qt colours and back.
#include "platform/BasicTypes.h"

#include <QColor>

/// The Qt colour of a 0x00BBGGRR value (the top byte is ignored).
inline QColor ColorRefToQColor(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

/// The 0x00BBGGRR value of a Qt colour (alpha dropped).
inline COLORREF QColorToColorRef(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
