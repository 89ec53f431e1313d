/*
 * Runs the work on a second thread while the caller's event loop keeps turning with user input
 * held back.
 */
#include "app/services/RunOffThread.h"

#include <QEventLoop>
#include <QMetaObject>

#include <thread>

namespace quorvant {

void RunOffThread(const std::function<void()>& work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so a quit posted before exec() has started is still delivered once the loop
        // runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

}  // namespace quorvant
