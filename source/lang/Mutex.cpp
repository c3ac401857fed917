/*
 * Wraps a platform mutex: MutexImpl creates and closes the handle, and Mutex passes its lock calls
 * on to it.
 */
#include "lang/Mutex.h"

#include "lang/Exception.h"
#include "platform/Mutex.h"

namespace lang {

Mutex::MutexImpl::MutexImpl() : handle_(platform::createMutex()) {
  // Throwing here means the destructor does not run, so closeMutex gets no null handle.
  if (!handle_)
    throwException(Exception(Format("Creating mutex failed")));
}

Mutex::MutexImpl::~MutexImpl() { platform::closeMutex(handle_); }

Mutex::Mutex() : impl_(new MutexImpl) {}

void Mutex::lock() { platform::lockMutex(impl_->handle()); }

bool Mutex::tryLock() { return platform::tryLockMutex(impl_->handle()); }

void Mutex::unlock() { platform::unlockMutex(impl_->handle()); }

} // namespace lang
