/*
 * Records from the capture device on a thread of its own. About every millisecond the thread
 * copies the new part of the device's ring into latestBlock_, appends it to the open recordings
 * and calls the listeners. lists_ is the mutex that guards the listeners, the recordings and the
 * latest block. The thread runs from construction to destruction; start and stop affect only the
 * device buffer.
 */
#include "audio/win32/AudioInputImpl.h"

#include "audio/AudioDeviceFormat.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Func1.h"
#include "lang/MutexLock.h"

#include <algorithm>
#include <cstring>

namespace audio {

AudioInputImpl::AudioInputImpl(const AudioFormat& format)
    : format_(format), stopping_(false), readPosition_(0), bufferBytes_(0) {
  checkDeviceFormat(format_, "AudioInput");
  device_.reset(platform::createCaptureDevice());
  if (!device_)
    lang::throwFormatted("DirectSoundCaptureCreate8 failed");
  bufferBytes_ = deviceBufferBytes(format_);
  buffer_.reset(device_->createCaptureBuffer(deviceWaveFormat(format_), bufferBytes_));
  if (!buffer_)
    lang::throwFormatted("AudioInput creation failed");
  // An empty block, so that capture and getLatestBlock find one from the outset.
  latestBlock_ = new RecordInfo(-1, 0);
  // Started last, because run uses the fields set above.
  captureThread_ = new lang::Thread(lang::Func1(&AudioInputImpl::run, this), true);
}

AudioInputImpl::~AudioInputImpl() {
  // Must be set before the thread is let go, or the wait would not end. The buffer follows only
  // then, as capture uses it.
  stopping_ = true;
  // Letting go of the thread waits until it has left its loop.
  captureThread_ = nullptr;
  buffer_->stop();
  buffer_.reset();
  device_.reset();
}

bool AudioInputImpl::start() { return buffer_->start(); }

void AudioInputImpl::stop() { buffer_->stop(); }

void AudioInputImpl::addListener(AudioInputListener* listener) {
  lang::MutexLock lock(&lists_);
  listeners_.add(listener);
}

void AudioInputImpl::removeListener(AudioInputListener* listener) {
  lang::MutexLock lock(&lists_);
  int i = listeners_.indexOf(listener);
  if (i >= 0)
    listeners_.removeAt(i);
}

void AudioInputImpl::record(int id, int bytes) {
  lang::Ptr<RecordInfo> recording = new RecordInfo(id, bytes);
  lang::MutexLock lock(&lists_);
  recordings_.add(recording);
}

int AudioInputImpl::recordingCount() const {
  lang::MutexLock lock(&lists_);
  return recordings_.size();
}

// Needs the lock, as the capture thread overwrites this block in place.
void AudioInputImpl::getLatestBlock(lang::Array<char>* bytes) const {
  lang::MutexLock lock(&lists_);
  *bytes = latestBlock_->data;
}

void AudioInputImpl::run() {
  while (!stopping_) {
    lang::Thread::sleep(1);
    capture();
  }
}

void AudioInputImpl::capture() {
  unsigned capturing, read;
  buffer_->getCurrentPosition(&capturing, &read);
  // Equal positions mean nothing new.
  if (read >= bufferBytes_ || read == readPosition_)
    return;
  // Past the ring's end the distance wraps: from 900 to 100 in a ring of 1000 is 200 bytes.
  unsigned fresh = read > readPosition_ ? read - readPosition_ : read + bufferBytes_ - readPosition_;
  const void *p1, *p2;
  unsigned n1, n2;
  if (!buffer_->lock(readPosition_, fresh, &p1, &n1, &p2, &n2))
    return;
  // Held to the end of the method, listener calls included, so a slow listener holds up other
  // threads in record or addListener.
  lang::MutexLock lock(&lists_);
  lang::Array<char>& block = latestBlock_->data;
  int total = static_cast<int>(n1 + n2);
  try {
    // Grows once, then reuses its storage.
    block.resize(total);
  } catch (...) {
    // The device's lock has to be given back before the exception leaves.
    buffer_->unlock(p1, n1, p2, n2);
    throw;
  }
  if (p1)
    std::memcpy(block.data(), p1, n1);
  if (p2)
    std::memcpy(block.data() + n1, p2, n2);
  readPosition_ = (readPosition_ + n1 + n2) % bufferBytes_;
  // The bytes are in block now, so the device is released before any listener runs.
  buffer_->unlock(p1, n1, p2, n2);

  for (lang::Ptr<RecordInfo>& r : recordings_) {
    // Takes no more than is missing: with 450 of 500 bytes filled, a block of 200 adds 50. A full
    // recording adds 0.
    int n = std::min(total, r->data.size() - r->filled);
    std::memcpy(r->data.data() + r->filled, block.data(), static_cast<size_t>(n));
    r->filled += n;
  }
  // Listeners may change the lists: walk them by index, afresh each time.
  for (int i = 0; i < listeners_.size(); ++i)
    listeners_[i]->dataCaptured(block.data(), total, &format_);
  for (int i = recordings_.size() - 1; i >= 0; --i) {
    // The index is tested again because a listener may have shortened the list since the last
    // round.
    if (i >= recordings_.size() || recordings_[i]->filled != recordings_[i]->data.size())
      continue;
    // Held by a pointer of its own, as the list entry may go while listeners still use the data.
    lang::Ptr<RecordInfo> done = recordings_[i];
    for (int j = 0; j < listeners_.size(); ++j)
      listeners_[j]->recordingFinished(done->data.data(), done->data.size(), &format_, done->id);
    // Looked up anew, since listeners may have moved or removed it.
    int at = recordings_.indexOf(done);
    if (at >= 0)
      recordings_.removeAt(at);
  }
}

} // namespace audio
