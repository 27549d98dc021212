#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Held while a modal window (a message box, a dialog) is up: when it goes, the window
// that was active is activated again and the control that had the keyboard focus gets it
// back. Without a window manager nothing else would, and the keyboard would go nowhere.
class ModalFocusGuard {
public:
    ModalFocusGuard();
    ~ModalFocusGuard();
    ModalFocusGuard(const ModalFocusGuard&) = delete;
    ModalFocusGuard& operator=(const ModalFocusGuard&) = delete;

    // The window that was active when the guard was made (null when none was).
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

} // namespace platform
