#pragma once
// The state of the graph's mouse and keyboard tools and of the graph
// commands: the current tool, the two-point measurement, the box selection,
// the live annotations, the zoom level and the caption band's buttons.
// CHostView inherits it, so the members keep the names painting, printing,
// the statistics and the capture file know them by.
#include "platform/BasicTypes.h"

#include <QString>

#include <array>

/// A pixel point of the view's client area.
struct CToolPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CToolPoint&) const = default;
};

/// A pixel rectangle (left, top, right, bottom), edges as stored.
struct CToolRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CToolRect&) const = default;
};

/// One live annotation: x value (ms), y value (selected channel's unit), text.
struct CAnnotation {
    double dX = 0.0;
    double dY = 0.0;
    QString strText;
};

/// The tools of m_nMouseTool.
enum EMouseTool : int {
    TOOL_NONE = 0,
    TOOL_ZOOM_IN = 1,
    TOOL_ZOOM_OUT = 2,
    TOOL_MOVE = 4,
    TOOL_MEASURE = 5,
    TOOL_XY_VALUES = 8,
    TOOL_CREATE_ANNOTATION = 9,
    TOOL_EDIT_ANNOTATION = 10,
};

class CGraphToolState {
public:
    static constexpr int MAX_ANNOTATIONS = 10;

    // --- Tool and button ------------------------------------------------------
    int m_nMouseTool = TOOL_NONE;
    BYTE m_bLButtonDown = 0;
    /// [0], [1]: start of a Move drag (both 0 = none); [2], [3]: the last press.
    std::array<int, 4> m_anPanDrag{};
    BYTE m_bPressInPlot = 0;
    /// The last press lay in the Y-axis strip with two or more channels active.
    BYTE m_bZoomed = 0;
    BYTE m_bDragging = 0;
    CToolPoint m_ptDragOffset;
    CToolPoint m_ptLastMouseUp;
    CToolPoint m_ptLastMouseMove;

    // --- Two-point measurement and box selection ---------------------------------
    /// 0 no point, 1 first point, 2 differences shown and more to come, 3 complete.
    int m_nCursorMode = 0;
    /// Pixel positions of the points: y1, y2, x1, x2.
    std::array<int, 4> m_rcCursor{};
    /// Their values: y1, y2, x1, x2 (x in ms, or channel 2's value in Ch1-vs-Ch2 mode).
    std::array<double, 4> m_adCursorValue{};
    BYTE m_bHideMeasureMarks = 1;
    int m_nMarkerSize = 10;
    CToolRect m_rcDragBox;
    /// [0] a box is being dragged; [1] a box selection exists.
    std::array<BYTE, 2> m_bBoxSelect{};
    /// Left and right pixel x of the box selection (the plot's edges when none).
    std::array<int, 2> m_anBoxSelect{};
    /// The two results of the measurement that outlive a press: the basic one
    /// (time and amplitude differences) and the extended one (with the
    /// sensor's rate, frequency or mean time).
    QString m_strMeasureBasic;
    QString m_strMeasureExtended;

    // --- Annotations ------------------------------------------------------------------
    std::array<CAnnotation, MAX_ANNOTATIONS> m_aAnnotation;
    int m_nAnnotationCount = 0;
    BYTE m_bAnnotationGrabbed = 0;
    int m_nGrabbedAnnotation = 0;

    // --- Zoom -------------------------------------------------------------------------
    int m_nZoomLevel = -1;
    BYTE m_bZoomActive = 0;
    double m_dZoomCenter = 0.0;
    double m_dZoomCenterY = 0.0;
    std::array<BYTE, CHANNEL_COUNT> m_abZoomState{};

    // --- Caption band and meters --------------------------------------------------------
    BYTE m_bHoverArea1 = 0;
    BYTE m_bHoverArea2 = 0;
    /// Iconise and close buttons: x from, x to, y top, y bottom (set by painting).
    std::array<int, 4> m_anHoverArea1{};
    std::array<int, 4> m_anHoverArea2{};
    /// Entries 3, 2, 0, 1: meters 1 to 4 selected; entry 4: one meter enlarged.
    std::array<int, 5> m_anAreaSelected{};

    // --- Graph commands -----------------------------------------------------------------
    int m_nStretchStep = 1;
    /// Active flags of channels 1 to 4, the channel combination and the selected
    /// channel, saved on entering Ch1-vs-Ch2 mode.
    std::array<int, 6> m_anXYSaved{};
    /// The X range saved on entering Ch1-vs-Ch2 mode.
    std::array<float, 2> m_afXYScale{};
    BYTE m_bLeavingXYMode = 0;
    double m_dMarkValue = 0.0;
    /// 0 = X, 1 = Y.
    int m_nMarkAxis = 0;
    BYTE m_bShowXYValues = 0;
    BYTE m_bCreateAnnotation = 0;
    BYTE m_bEditAnnotation = 0;
};
