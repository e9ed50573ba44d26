#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <memory>

namespace sorvel {

// A QObject shared by its thread's views and the worker flows that copy what they were handed: the
// last reference may go on any thread, and the object then goes on its own (a QObject deleted from
// another thread races its events and connections).
template <class T>
std::shared_ptr<T> sharedOnItsThread(T* object)
{
    return std::shared_ptr<T>(object, [](T* shared) {
        if (QThread::currentThread() == shared->thread() || !QCoreApplication::instance())
            delete shared;
        else
            shared->deleteLater();
    });
}

} // namespace sorvel
