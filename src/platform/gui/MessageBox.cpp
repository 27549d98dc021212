/*
 * Shows the text in a modal Qt box parented to the window that was active.
 */
#include "platform/gui/MessageBox.h"

#include "platform/gui/ErrorHandler.h"
#include "platform/gui/ModalFocus.h"

#include <QMessageBox>

namespace platform {

void ShowMessageBox(const QString& text)
{
    // Declared before the box, the guard is destroyed after it, so focus is restored once the box
    // is gone.
    const ModalFocusGuard focus;
    QMessageBox box(QMessageBox::NoIcon, TApplication::title(), text, QMessageBox::Ok, focus.window());
    box.exec();
}

} // namespace platform
