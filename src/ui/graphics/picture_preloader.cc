/*
 * Decodes up to kMaxPictures resource pictures on one worker thread while the caller goes on. Add
 * fills entries_ only before Start. Start launches ThreadMain, which decodes every entry in order.
 * Take waits for the thread to end before reading any entry, so entries_ is used by one thread at
 * a time. The destructor waits as well, because the thread reaches the object through its pointer.
 */
#include "ui/graphics/picture_preloader.h"

#include <process.h>

#include "logging/log_record.h"
#include "logging/thread_boundary.h"

namespace lite {

PicturePreloader::~PicturePreloader() {
  Wait();
}

bool PicturePreloader::Add(int id, int high_resolution_id) {
  // Refused once a thread exists, since the thread reads count_ and entries_ without a lock.
  if (thread_ || count_ == kMaxPictures) return false;
  entries_[count_].id = id;
  entries_[count_].high_resolution_id = high_resolution_id;
  ++count_;
  return true;
}

bool PicturePreloader::Start() {
  if (thread_ || count_ == 0) return false;
  thread_.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &PicturePreloader::ThreadMain, this, 0, nullptr)));
  if (!thread_) {
    PLOG(ERROR, "PicturePreloader") << "Failed to create the picture decoding thread";
    return false;
  }
  return true;
}

bool PicturePreloader::Take(int id, int high_resolution_id, ResourceBitmap* picture) {
  if (!thread_) return false;
  Wait();
  for (size_t i = 0; i < count_; ++i) {
    Entry& entry = entries_[i];
    if (entry.id != id || entry.high_resolution_id != high_resolution_id ||
        entry.picture.is_empty()) {
      continue;
    }
    *picture = entry.picture;
    // Clearing the entry makes a second Take with the same ids return false.
    entry.picture = ResourceBitmap();
    return true;
  }
  return false;
}

void PicturePreloader::Wait() {
  if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
}

// static
unsigned __stdcall PicturePreloader::ThreadMain(void* self) {
  auto* preloader = static_cast<PicturePreloader*>(self);
  RunAtThreadBoundary("PicturePreloader::ThreadMain", [preloader] {
    for (size_t i = 0; i < preloader->count_; ++i) {
      Entry& entry = preloader->entries_[i];
      entry.picture.LoadScaled(entry.id, entry.high_resolution_id);
    }
  });
  return 0;
}

}  // namespace lite
