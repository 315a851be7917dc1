/*
 * Tests the slide downloader, which starts a thread as soon as it is built and fetches numbered
 * slides through the SlideFetcher it is given, here a fake backed by an in-memory server.
 * FakeSlideServer is shared by the test thread and that thread under one mutex; each test serves
 * some files, starts a downloader, polls running() until the thread stops, then compares the
 * addresses asked for and the slides kept. The cases pin the numbering, ten tries per file with
 * the count reset by a success, the end after 99.jpg, decoding at half the scale, wrap-around in
 * ImageAt, and how destruction treats a fetch that does or does not watch the running flag.
 */
#include "ui/slides/slide_downloader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "base/resource_util.h"
#include "base/scoped_handle.h"
#include "captured_log.h"
#include "ui/graphics/scale_factor.h"
#include "ui/ui_test_resources.h"

namespace lite {
namespace {

// No fetch here touches the network; the folder shows only in the expected addresses and the
// logged message.
const std::wstring kFolder = L"http://127.0.0.1:1/browser/installer/2022/";
// How long a test waits for the download thread before it calls it stuck.
constexpr int kStuckMs = 20000;

// Raw bytes of an RCDATA resource in the test executable, served as file bodies.
std::string ResourceBytes(int id) {
  return LoadResourceBytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), RT_RCDATA);
}

// A slide folder in memory: bodies by file name, optional failures before
// a file answers, and every address asked for, in order.
struct FakeSlideServer {
  // Held for every access, since Fetch runs on the downloader's thread while the test reads the
  // lists.
  std::mutex lock;
  std::map<std::wstring, std::string> bodies;
  // Failures left before a file answers; Fetch's operator[] adds a zero entry for each name it
  // meets.
  std::map<std::wstring, int> failures_first;
  std::string answer_to_everything;  // when not empty, every file has it
  std::wstring out_of_memory_at;     // fetching this file throws std::bad_alloc
  // Full addresses in call order, failed calls included.
  std::vector<std::wstring> asked;

  // Returns a copy taken under the lock, so the caller can compare it while the thread may still
  // append.
  std::vector<std::wstring> Asked() {
    std::lock_guard<std::mutex> hold(lock);
    return asked;
  }
};

class FakeSlideFetcher : public SlideFetcher {
 public:
  explicit FakeSlideFetcher(FakeSlideServer* server) : server_(server) {}
  // Records the address, then throws for out_of_memory_at, then uses up pending failures, then
  // gives answer_to_everything, then the body by name; an unknown name fails. With
  // failures_first["02.jpg"] = 9, calls one to nine fail and the tenth returns the body. The
  // running flag is ignored.
  bool Fetch(const std::wstring& url, const std::atomic<bool>&, std::string* body) override {
    std::lock_guard<std::mutex> hold(server_->lock);
    server_->asked.push_back(url);
    // The file name is what follows the last '/'; with no '/', rfind gives npos and npos + 1 wraps
    // to 0, so the whole address is used.
    const std::wstring name = url.substr(url.rfind(L'/') + 1);
    // The lock_guard releases the mutex as the exception unwinds.
    if (name == server_->out_of_memory_at) throw std::bad_alloc();
    int& failures = server_->failures_first[name];
    if (failures > 0) {
      --failures;
      return false;
    }
    if (!server_->answer_to_everything.empty()) {
      *body = server_->answer_to_everything;
      return true;
    }
    const auto found = server_->bodies.find(name);
    if (found == server_->bodies.end()) return false;
    *body = found->second;
    return true;
  }

 private:
  FakeSlideServer* server_;
};

// The addresses of |names| in the test folder, each |times| times.
std::vector<std::wstring> Addresses(std::initializer_list<const wchar_t*> names, int times = 1) {
  std::vector<std::wstring> addresses;
  for (const wchar_t* name : names) {
    // E.g. Addresses({L"11.jpg"}, 10) gives ten copies of kFolder + "x2/11.jpg".
    for (int i = 0; i < times; ++i) addresses.push_back(kFolder + L"x2/" + name);
  }
  return addresses;
}

// Takes |first| by value and appends |second|, so neither argument changes.
std::vector<std::wstring> Joined(std::vector<std::wstring> first,
                                 const std::vector<std::wstring>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class SlideDownloaderTest : public testing::Test {
 protected:
  SlideDownloaderTest() {
    // Index 0 of every downloader is this built-in 8 x 2 bitmap.
    built_in_.Load(IDR_TEST_COLUMNS, 1);  // 8 x 2
    slide_ = ResourceBytes(IDR_TEST_HIGH_RESOLUTION);  // 14 x 10: 7 x 5 at half scale
  }

  // Each call starts a new download thread at once; the fetcher points at server_, which outlives
  // the downloader held in the test body.
  std::unique_ptr<SlideDownloader> Start() {
    return std::make_unique<SlideDownloader>(built_in_, kFolder,
                                             std::make_unique<FakeSlideFetcher>(&server_));
  }

  // Waits until the thread gives up; false when it does not.
  static bool WaitUntilStopped(const SlideDownloader& slides) {
    // Polls once per Sleep(1); |waited| counts turns, so the limit is at least kStuckMs
    // milliseconds.
    for (int waited = 0; slides.running(); ++waited) {
      if (waited > kStuckMs) return false;
      ::Sleep(1);
    }
    return true;
  }

  void ServeNumbers(int first, int last, const std::string& body) {
    for (int number = first; number <= last; ++number) {
      wchar_t name[16];
      // %02d pads: 2 gives "02.jpg", 10 gives "10.jpg".
      std::swprintf(name, 16, L"%02d.jpg", number);
      server_.bodies[name] = body;
    }
  }

  // Declared first, so the 1.0 scale is already set when the constructor loads built_in_.
  ScopedScaleFactorForTesting scale_{1.0};
  ResourceBitmap built_in_;
  std::string slide_;
  FakeSlideServer server_;
};

// Slide n comes from file n + 1, since index 0 is the built-in slide: 1 gives 02.jpg, 98 gives
// 99.jpg.
TEST_F(SlideDownloaderTest, FileNamesAreTwoDigitsThenPlain) {
  EXPECT_EQ(SlideDownloader::SlideFileName(1), L"02.jpg");
  EXPECT_EQ(SlideDownloader::SlideFileName(8), L"09.jpg");
  EXPECT_EQ(SlideDownloader::SlideFileName(9), L"10.jpg");
  EXPECT_EQ(SlideDownloader::SlideFileName(10), L"11.jpg");
  EXPECT_EQ(SlideDownloader::SlideFileName(98), L"99.jpg");
}

// Files 02 to 10 answer at the first try, then 11.jpg misses ten times and the thread stops; the
// 10 slides are the built-in one plus nine.
TEST_F(SlideDownloaderTest, NineSlidesThenTenMissesOfTheNext) {
  ServeNumbers(2, 10, slide_);
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  EXPECT_EQ(server_.Asked(),
            Joined(Addresses({L"02.jpg", L"03.jpg", L"04.jpg", L"05.jpg", L"06.jpg", L"07.jpg",
                              L"08.jpg", L"09.jpg", L"10.jpg"}),
                   Addresses({L"11.jpg"}, 10)));
  ASSERT_EQ(slides->Count(), 10u);
  // The built-in slide first, then the server's at half their pixels.
  EXPECT_EQ(slides->ImageAt(0).Width(), 8);
  for (size_t index = 1; index < 10; ++index) {
    SCOPED_TRACE(index);
    // The 14 x 10 image at half its pixels gives 7 x 5.
    EXPECT_EQ(slides->ImageAt(index).Width(), 7);
    EXPECT_EQ(slides->ImageAt(index).Height(), 5);
  }
}

// With nothing served, 02.jpg is tried ten times and only the built-in slide remains.
TEST_F(SlideDownloaderTest, EmptyServerAsksForTheFirstTenTimes) {
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  EXPECT_EQ(server_.Asked(), Addresses({L"02.jpg"}, 10));
  EXPECT_EQ(slides->Count(), 1u);
}

// Nine failures then a success on the tenth try keep each file; the success gives 03.jpg ten tries
// of its own, and 04.jpg, never served, ends the run after ten.
TEST_F(SlideDownloaderTest, ASuccessStartsTheFailureCountAgain) {
  ServeNumbers(2, 3, slide_);
  server_.failures_first[L"02.jpg"] = 9;
  server_.failures_first[L"03.jpg"] = 9;
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  EXPECT_EQ(server_.Asked(),
            Joined(Joined(Addresses({L"02.jpg"}, 10), Addresses({L"03.jpg"}, 10)),
                   Addresses({L"04.jpg"}, 10)));
  EXPECT_EQ(slides->Count(), 3u);
}

// Bytes that do not decode count as a failed try: 03.jpg is asked ten times and each try logs one
// error from DownloadImage; only the text up to " - " is compared.
TEST_F(SlideDownloaderTest, UndecodableDataIsLoggedAndCountedAsAFailure) {
  ServeNumbers(2, 2, slide_);
  ServeNumbers(3, 3, ResourceBytes(IDR_TEST_NOT_AN_IMAGE));
  ScopedLogCapture log;
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  EXPECT_EQ(server_.Asked(), Joined(Addresses({L"02.jpg"}), Addresses({L"03.jpg"}, 10)));
  EXPECT_EQ(slides->Count(), 2u);
  const std::string expected =
      "Failed to load a background slide bitmap from data downloaded from "
      "http://127.0.0.1:1/browser/installer/2022/x2/03.jpg - ";
  int logged = 0;
  for (const CapturedLine& line : log.lines()) {
    if (line.function != "DownloadImage") continue;
    EXPECT_EQ(line.severity, LOG_ERROR);
    EXPECT_EQ(line.message.substr(0, expected.size()), expected);
    ++logged;
  }
  EXPECT_EQ(logged, 10) << log.Dump();
}

TEST_F(SlideDownloaderTest, OutOfMemoryEndsTheThreadAndKeepsTheSlides) {
  ServeNumbers(2, 4, slide_);
  server_.out_of_memory_at = L"03.jpg";
  ScopedLogCapture log;
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  EXPECT_EQ(server_.Asked(), Addresses({L"02.jpg", L"03.jpg"}));
  EXPECT_EQ(slides->Count(), 2u);
  int logged = 0;
  for (const CapturedLine& line : log.lines()) {
    if (line.function != "SlideDownloader::ThreadMain") continue;
    EXPECT_EQ(line.message, "Out of memory; the thread's work ends here.");
    ++logged;
  }
  EXPECT_EQ(logged, 1) << log.Dump();
}

// Every file answers, so 02.jpg to 99.jpg are asked once each, 98 requests, and no further number
// is tried; 99 slides with the built-in one.
TEST_F(SlideDownloaderTest, StopsAfterTheLastTwoDigitNumber) {
  server_.answer_to_everything = slide_;
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  const std::vector<std::wstring> asked = server_.Asked();
  ASSERT_EQ(asked.size(), 98u);
  EXPECT_EQ(asked.back(), kFolder + L"x2/99.jpg");
  EXPECT_EQ(slides->Count(), 99u);
}

TEST_F(SlideDownloaderTest, ServerSlidesDecodeAtHalfTheScale) {
  ServeNumbers(2, 2, slide_);
  const struct {
    double scale;
    int width;
  } kCases[] = {{1.0, 7}, {1.5, 10}, {2.0, 14}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.scale);
    ScopedScaleFactorForTesting scale(test.scale);
    server_.asked.clear();
    auto slides = Start();
    ASSERT_TRUE(WaitUntilStopped(*slides));
    ASSERT_EQ(slides->Count(), 2u);
    // Kept with only the pixels the screen shows.
    EXPECT_DOUBLE_EQ(slides->ImageAt(1).factor(), 1.0);
    EXPECT_EQ(slides->ImageAt(1).Width(), test.width);
  }
}

TEST_F(SlideDownloaderTest, ImageAtWrapsAround) {
  ServeNumbers(2, 3, slide_);
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  ASSERT_EQ(slides->Count(), 3u);
  // Indexes wrap modulo Count() = 3: 0, 3, 6 and 300 give the built-in 8-wide slide, 1, 2, 4, 5
  // and 301 a 7-wide server slide.
  for (size_t index : {0u, 3u, 6u, 300u}) EXPECT_EQ(slides->ImageAt(index).Width(), 8) << index;
  for (size_t index : {1u, 2u, 4u, 5u, 301u}) EXPECT_EQ(slides->ImageAt(index).Width(), 7) << index;
}

TEST_F(SlideDownloaderTest, EmptyBuiltInSlideGivesEmptyImages) {
  // Emptied before Start; with nothing served, ImageAt must then give empty images at any index,
  // here 0, 1 and 7.
  built_in_ = ResourceBitmap();
  auto slides = Start();
  ASSERT_TRUE(WaitUntilStopped(*slides));
  for (size_t index : {0u, 1u, 7u}) EXPECT_TRUE(slides->ImageAt(index).is_empty()) << index;
}

// Blocks in its first fetch until the owner clears the running flag, as
// the real fetch notices it after a chunk.
class BlockingFetcher : public SlideFetcher {
 public:
  BlockingFetcher(HANDLE entered, bool* saw_stop, int* calls)
      : entered_(entered), saw_stop_(saw_stop), calls_(calls) {}
  bool Fetch(const std::wstring&, const std::atomic<bool>& running, std::string*) override {
    // Counts calls, signals |entered| so the test knows the thread is inside, and reports whether
    // the wait ended by the flag rather than by kStuckMs.
    ++*calls_;
    ::SetEvent(entered_);
    for (int waited = 0; running.load() && waited < kStuckMs; ++waited) ::Sleep(1);
    *saw_stop_ = !running.load();
    return false;
  }

 private:
  HANDLE entered_;
  bool* saw_stop_;
  int* calls_;
};

// The fetch is still blocked when running() is read, so destruction must clear the flag; calls ==
// 1 shows no further fetch began after it.
TEST_F(SlideDownloaderTest, DestructionStopsTheFetchInProgress) {
  ScopedHandle entered(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  bool saw_stop = false;
  int calls = 0;
  auto slides = std::make_unique<SlideDownloader>(
      built_in_, kFolder, std::make_unique<BlockingFetcher>(entered.get(), &saw_stop, &calls));
  ASSERT_EQ(::WaitForSingleObject(entered.get(), kStuckMs), WAIT_OBJECT_0);
  EXPECT_TRUE(slides->running());
  slides.reset();  // joins the thread
  EXPECT_TRUE(saw_stop);
  EXPECT_EQ(calls, 1);
}

// A fetch stalled in the network, which does not look at the flag.
class StalledFetcher : public SlideFetcher {
 public:
  StalledFetcher(HANDLE entered, HANDLE release, HANDLE returned)
      : entered_(entered), release_(release), returned_(returned) {}
  // Ignores the flag: it waits for |release| up to kStuckMs, then returns a body and signals
  // |returned|.
  bool Fetch(const std::wstring&, const std::atomic<bool>&, std::string* body) override {
    ::SetEvent(entered_);
    ::WaitForSingleObject(release_, kStuckMs);
    *body = "bytes that came too late";
    ::SetEvent(returned_);
    return true;
  }

 private:
  HANDLE entered_;
  HANDLE release_;
  HANDLE returned_;
};

// The window's end does not wait for a stalled fetch: the downloader goes
// while the fetch still hangs, and the thread finishes alone afterwards.
TEST_F(SlideDownloaderTest, DestructionDoesNotWaitForAStalledFetch) {
  ScopedLogCapture log;
  // Manual-reset events: the fetch entered, the test lets it go, the fetch came back.
  ScopedHandle entered(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle returned(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto slides = std::make_unique<SlideDownloader>(
      built_in_, kFolder,
      std::make_unique<StalledFetcher>(entered.get(), release.get(), returned.get()));
  ASSERT_EQ(::WaitForSingleObject(entered.get(), kStuckMs), WAIT_OBJECT_0);
  // Must return while the fetch still waits on |release|.
  slides.reset();
  // A zero timeout only tests the event; set here would mean destruction waited for the fetch.
  EXPECT_EQ(::WaitForSingleObject(returned.get(), 0), WAIT_TIMEOUT) << "the fetch was waited for";
  EXPECT_TRUE(log.Contains(LOG_WARNING, "~SlideDownloader",
                           "The slide download did not stop in time; it ends alone"))
      << log.Dump();
  ::SetEvent(release.get());
  // Waiting for |returned| keeps the events open until the left-over thread has used them, since
  // the handles close at the end of the test.
  EXPECT_EQ(::WaitForSingleObject(returned.get(), kStuckMs), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace lite
