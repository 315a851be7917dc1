#include "ui/slides/slide_downloader.h"

#include <process.h>
#include <shlwapi.h>

#include <utility>

#include "base/string_conversion.h"
#include "logging/log_record.h"
#include "logging/thread_boundary.h"
#include "ui/graphics/scale_factor.h"

namespace lite {
namespace {

// Holds an SRW lock exclusively for one scope.
class ScopedExclusiveLock {
 public:
  explicit ScopedExclusiveLock(SRWLOCK* lock) : lock_(lock) { ::AcquireSRWLockExclusive(lock_); }
  ScopedExclusiveLock(const ScopedExclusiveLock&) = delete;
  ScopedExclusiveLock& operator=(const ScopedExclusiveLock&) = delete;
  ~ScopedExclusiveLock() { ::ReleaseSRWLockExclusive(lock_); }

 private:
  SRWLOCK* lock_;
};

}  // namespace

SlideDownloader::Shared::Shared(const ResourceBitmap& built_in_slide, std::wstring folder_url,
                                std::unique_ptr<SlideFetcher> fetcher)
    : folder_url(std::move(folder_url)),
      decode_factor(ScaleFactor() * 0.5),
      fetcher(fetcher ? std::move(fetcher) : std::make_unique<DownloaderSlideFetcher>()),
      images{built_in_slide} {}

SlideDownloader::SlideDownloader(const ResourceBitmap& built_in_slide, std::wstring folder_url,
                                 std::unique_ptr<SlideFetcher> fetcher)
    : shared_(std::make_shared<Shared>(built_in_slide, std::move(folder_url), std::move(fetcher))) {
  auto* thread_share = new std::shared_ptr<Shared>(shared_);
  thread_.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &SlideDownloader::ThreadMain, thread_share, 0, nullptr)));
  if (!thread_) {
    delete thread_share;
    shared_->running.store(false);
    PLOG(ERROR, "SlideDownloader") << "Failed to create the slide download thread";
  }
}

SlideDownloader::~SlideDownloader() {
  shared_->running.store(false);
  if (thread_ && ::WaitForSingleObject(thread_.get(), kStopWaitMs) == WAIT_TIMEOUT) {
    LOG(WARNING, "~SlideDownloader") << "The slide download did not stop in time; it ends alone";
  }
}

ResourceBitmap SlideDownloader::ImageAt(size_t index) const {
  ScopedExclusiveLock hold(&shared_->list_lock);
  if (shared_->images.empty()) return ResourceBitmap();
  return shared_->images[index % shared_->images.size()];
}

size_t SlideDownloader::Count() const { return shared_->Count(); }

size_t SlideDownloader::Shared::Count() const {
  ScopedExclusiveLock hold(&list_lock);
  return images.size();
}

// static
std::wstring SlideDownloader::SlideFileName(size_t count) {
  const size_t number = count + 1;
  return (count < 9 ? L"0" : L"") + NumberToWide(number) + L".jpg";
}

// static
unsigned __stdcall SlideDownloader::ThreadMain(void* shared) {
  const std::unique_ptr<std::shared_ptr<Shared>> own(static_cast<std::shared_ptr<Shared>*>(shared));
  Shared* state = own->get();
  // GDI+ decodes up to 99 server pictures here: running out of memory ends
  // the slideshow's growth, not the process. The slides so far stay.
  RunAtThreadBoundary("SlideDownloader::ThreadMain", [state] { state->Run(); });
  state->running.store(false);
  return 0;
}

void SlideDownloader::Shared::Run() {
  int failures = 0;
  while (running.load()) {
    const size_t count = Count();
    // A server that answers every number would otherwise fill the memory.
    if (count >= kMaxSlideNumber) break;
    if (DownloadNextSlide(count)) {
      failures = 0;
    } else if (++failures >= kMaxFailuresInARow) {
      break;
    }
  }
  running.store(false);
}

bool SlideDownloader::Shared::DownloadNextSlide(size_t count) {
  const std::wstring url = folder_url + L"x2/" + SlideFileName(count);
  std::string body;
  if (!fetcher->Fetch(url, running, &body)) return false;
  // Stopped meanwhile: the graphics runtime may be going with the window.
  if (!running.load()) return false;
  ScopedComPtr<IStream> stream(::SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                   static_cast<UINT>(body.size())));
  ResourceBitmap image;
  if (!stream || !image.Load(stream.get(), decode_factor)) {
    PLOG(ERROR, "DownloadImage")
        << "Failed to load a background slide bitmap from data downloaded from " << url;
    return false;
  }
  // Kept for as long as the window lives, so only with the pixels the
  // screen shows: a quarter of the server's at scale 1.
  const ResourceBitmap reduced = image.Reduced();
  ScopedExclusiveLock hold(&list_lock);
  images.push_back(reduced);
  return true;
}

}  // namespace lite
