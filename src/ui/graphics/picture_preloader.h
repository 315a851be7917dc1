#ifndef LITE_UI_GRAPHICS_PICTURE_PRELOADER_H_
#define LITE_UI_GRAPHICS_PICTURE_PRELOADER_H_

#include <windows.h>

#include <cstddef>

#include "base/scoped_handle.h"
#include "ui/graphics/resource_bitmap.h"

namespace lite {

// Decodes a few resource pictures on a thread of its own while the caller
// goes on: the window's largest pictures take about as long to decode as
// its dialog takes to be made, and the first frame waits for both.
//
// Add() the pictures, Start(), then Take() each one: the first Take waits
// for the thread. A picture not decoded ahead (no thread, a failure, never
// added) is not given, and the caller loads it itself.
class PicturePreloader {
 public:
  static constexpr size_t kMaxPictures = 6;

  PicturePreloader() = default;
  PicturePreloader(const PicturePreloader&) = delete;
  PicturePreloader& operator=(const PicturePreloader&) = delete;
  // Waits for the thread: the pictures are its until it ends.
  ~PicturePreloader();

  // Asks for the picture ResourceBitmap::LoadScaled(id, high_resolution_id)
  // gives. False when full or already started.
  bool Add(int id, int high_resolution_id);
  // False when the thread cannot be started: nothing is decoded ahead.
  bool Start();
  // The picture asked for with these ids, decoded; false when there is
  // none (the caller loads it itself).
  bool Take(int id, int high_resolution_id, ResourceBitmap* picture);

 private:
  struct Entry {
    int id = 0;
    int high_resolution_id = 0;
    // Empty until decoded, and once given.
    ResourceBitmap picture;
  };

  static unsigned __stdcall ThreadMain(void* self);
  void Wait();

  Entry entries_[kMaxPictures];
  size_t count_ = 0;
  ScopedHandle thread_;
};

}  // namespace lite

#endif  // LITE_UI_GRAPHICS_PICTURE_PRELOADER_H_
