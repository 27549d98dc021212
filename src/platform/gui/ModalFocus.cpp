/*
 * Records the active window and focused control when made and restores both when destroyed.
 */
#include "platform/gui/ModalFocus.h"

#include <QApplication>

namespace platform {

ModalFocusGuard::ModalFocusGuard()
    : window_(QApplication::activeWindow())
    , focus_(QApplication::focusWidget())
{
    // With no application focus widget, the active window's own focus widget is remembered
    // instead.
    if (!focus_ && window_)
        focus_ = window_->focusWidget();
}

ModalFocusGuard::~ModalFocusGuard()
{
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    // Focus goes back only to a control still inside that window, visible and enabled.
    if (focus_ && focus_->window() == window_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
