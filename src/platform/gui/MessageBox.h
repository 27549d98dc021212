#pragma once

#include <QString>

namespace platform {

// The real box behind platform::ShowMessage: modal, one OK button, the application's
// title (TApplication::title) as its caption; the control that had the focus gets it back
// when the box closes. The program installs it with setMessageHandler(ShowMessageBox).
void ShowMessageBox(const QString& text);

} // namespace platform
