#ifndef LITE_UI_SLIDES_SLIDE_DOWNLOADER_H_
#define LITE_UI_SLIDES_SLIDE_DOWNLOADER_H_

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "ui/graphics/resource_bitmap.h"
#include "ui/slides/slide_fetcher.h"
#include "ui/slides/slide_source.h"

namespace lite {

// The progress screen's slides: the built-in slide first, then the server's
// slides "x2/02.jpg", "x2/03.jpg", ... of the slide folder, fetched one
// after another on a thread of its own until ten in a row fail. The list
// only grows; the window reads it while the thread appends.
class SlideDownloader : public SlideSource {
 public:
  static constexpr int kMaxFailuresInARow = 10;
  // Server slides are numbered with two digits.
  static constexpr size_t kMaxSlideNumber = 99;
  // How long going waits for the thread. A fetch stalled inside WinINet
  // sees the stop only at its own time-out; the window's end (and the
  // single-instance mutex) must not wait for that.
  static constexpr DWORD kStopWaitMs = 2000;

  // |folder_url| ends with "/". Without a |fetcher| the slides come over
  // the network.
  SlideDownloader(const ResourceBitmap& built_in_slide, std::wstring folder_url,
                  std::unique_ptr<SlideFetcher> fetcher = nullptr);
  SlideDownloader(const SlideDownloader&) = delete;
  SlideDownloader& operator=(const SlideDownloader&) = delete;
  // Stops a fetch in progress after its current chunk and waits for the
  // thread up to kStopWaitMs; a thread still busy then finishes alone.
  ~SlideDownloader() override;

  // A copy of slide |index| modulo the count; empty when there is none.
  ResourceBitmap ImageAt(size_t index) const override;
  size_t Count() const;
  // False once the thread has given up (or is being stopped).
  bool running() const { return shared_->running.load(); }

  // "02.jpg" ... "09.jpg", then "10.jpg", "11.jpg", ...: the file of the
  // slide that follows |count| slides.
  static std::wstring SlideFileName(size_t count);

 private:
  // What the thread works on. Shared, so that a thread left behind by a
  // stalled fetch never reaches a downloader that has gone.
  struct Shared {
    Shared(const ResourceBitmap& built_in_slide, std::wstring folder_url,
           std::unique_ptr<SlideFetcher> fetcher);
    size_t Count() const;
    void Run();
    bool DownloadNextSlide(size_t count);

    const std::wstring folder_url;
    // Server slides have twice the pixels of the logical slide.
    const double decode_factor;
    const std::unique_ptr<SlideFetcher> fetcher;
    mutable SRWLOCK list_lock = SRWLOCK_INIT;
    std::vector<ResourceBitmap> images;
    std::atomic<bool> running{true};
  };

  // |shared|: a std::shared_ptr<Shared> on the heap, the thread's own.
  static unsigned __stdcall ThreadMain(void* shared);

  const std::shared_ptr<Shared> shared_;
  ScopedHandle thread_;
};

}  // namespace lite

#endif  // LITE_UI_SLIDES_SLIDE_DOWNLOADER_H_
