#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window once it is shown (a dialog or a message box opened by
// exec()), from the event loop that exec() runs. Gives up after about five seconds, so a
// box that never comes fails the check that follows instead of hanging the test.
inline void whenModal(std::function<void(QWidget*)> act, int triesLeft = 500)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            act(modal);
            return;
        }
        if (triesLeft > 0)
            whenModal(std::move(act), triesLeft - 1);
    });
}
