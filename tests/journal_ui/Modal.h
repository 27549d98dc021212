#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window once it is shown and active (a dialog or a message box
// opened by exec()), from the event loop that exec() runs, then closes it if it is still
// open, so a check that fails inside never leaves exec() waiting. Gives up after about
// five seconds, so a box that never comes fails the check that follows.
inline void whenModal(std::function<void(QWidget*)> act, int triesLeft = 500)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && QApplication::activeWindow() == modal) {
            const QPointer<QWidget> shown(modal);
            act(modal);
            if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog && dialog->isVisible())
                dialog->reject();
            return;
        }
        if (triesLeft > 0)
            whenModal(std::move(act), triesLeft - 1);
    });
}
