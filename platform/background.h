#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace platform {

// The program's one way to work off the window's thread: runs `work` on the
// global thread pool and `then` with its result on the thread of `context`,
// unless `context` is gone by then. The pool is waited for at exit.
template<typename Result>
void inBackground(QObject *context, std::function<Result()> work, std::function<void(Result)> then)
{
    QThreadPool::globalInstance()->start([context = QPointer<QObject>(context), work = std::move(work),
                                          then = std::move(then)]() mutable {
        auto result = std::make_shared<Result>(work());
        if (context)
            QMetaObject::invokeMethod(context, [result, then = std::move(then)] { then(std::move(*result)); },
                                      Qt::QueuedConnection);
    });
}

}  // namespace platform
