#pragma once
// What the view needs from the window that carries the toolbars: showing and
// hiding a button by its command id. The main frame implements it; the view
// works without one (tests, or before the frame exists).
class IToolbarHost {
public:
    virtual ~IToolbarHost() = default;
    /// Hides (bHide true) or shows the button of a command on either toolbar.
    virtual void HideButton(int nCommandId, bool bHide) = 0;
    /// Whether the button of a command is currently shown.
    virtual bool IsButtonVisible(int nCommandId) const = 0;
};
