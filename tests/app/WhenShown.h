#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace quorvant::test {

// Acts on the dialog of type Dialog as soon as it is shown modally.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(50);
}

}  // namespace quorvant::test
