#include "net/async_http_sender.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "captured_log.h"
#include "statistics_test_support.h"

namespace lite {
namespace {

std::vector<std::wstring> Numbered(int count) {
  std::vector<std::wstring> urls;
  for (int i = 0; i < count; ++i) urls.push_back(L"http://127.0.0.1:9/" + std::to_wstring(i));
  return urls;
}

TEST(AsyncHttpSenderTest, SendsEveryUrlOnceInQueueOrder) {
  SendRecorder recorder;
  AsyncHttpSender sender(&SendRecorder::Send);
  const std::vector<std::wstring> urls = Numbered(20);
  for (const std::wstring& url : urls) EXPECT_TRUE(sender.Send(url));
  ASSERT_TRUE(recorder.WaitFor(urls.size()));
  EXPECT_EQ(recorder.Urls(), urls);
}

TEST(AsyncHttpSenderTest, SendersOnTwoThreadsShareOneQueue) {
  SendRecorder recorder;
  AsyncHttpSender sender(&SendRecorder::Send);
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) sender.Send(L"http://127.0.0.1:9/b" + std::to_wstring(i));
  });
  for (int i = 0; i < 50; ++i) sender.Send(L"http://127.0.0.1:9/a" + std::to_wstring(i));
  other.join();
  ASSERT_TRUE(recorder.WaitFor(100));
  // Each thread's URLs keep their own order.
  int next_a = 0, next_b = 0;
  for (const std::wstring& url : recorder.Urls()) {
    const std::wstring tail = url.substr(url.rfind(L'/') + 1);
    int& next = tail[0] == L'a' ? next_a : next_b;
    EXPECT_EQ(tail.substr(1), std::to_wstring(next));
    ++next;
  }
  EXPECT_EQ(next_a, 50);
  EXPECT_EQ(next_b, 50);
}

// A clock that moves only when the fake network spends time.
std::atomic<DWORD> g_fake_now{0};
DWORD FakeNow() {
  return g_fake_now.load();
}
void SendTakingOneSecond(const std::wstring& url) {
  SendRecorder::Send(url);
  g_fake_now += 1000;
}

// Holds the first request until the destructor has begun, with ten more
// URLs queued behind it, and returns what was sent by the time it ended.
std::vector<std::wstring> SentWhenDestroyedBehindARequest(AsyncHttpSender::SendFunction send) {
  SendRecorder recorder;
  ::ResetEvent(recorder.release_first.get());
  g_fake_now = 0;
  auto sender = std::make_unique<AsyncHttpSender>(send, &FakeNow);
  EXPECT_TRUE(sender->Send(L"http://127.0.0.1:9/in-progress"));
  EXPECT_EQ(::WaitForSingleObject(recorder.first_entered.get(), 30000), WAIT_OBJECT_0);
  for (const std::wstring& url : Numbered(10)) EXPECT_TRUE(sender->Send(url));

  AsyncHttpSender* stopping = sender.get();
  std::thread releaser([&] {
    while (!stopping->stop_requested_for_testing()) ::Sleep(1);
    ::SetEvent(recorder.release_first.get());
  });
  sender.reset();
  releaser.join();
  return recorder.Urls();
}

TEST(AsyncHttpSenderTest, DestructionSendsWhatIsQueuedWhileTheDrainTimeLasts) {
  std::vector<std::wstring> expected{L"http://127.0.0.1:9/in-progress"};
  for (const std::wstring& url : Numbered(10)) expected.push_back(url);
  EXPECT_EQ(SentWhenDestroyedBehindARequest(&SendRecorder::Send), expected);
}

TEST(AsyncHttpSenderTest, DestructionDropsWhatIsStillQueuedOnceTheDrainTimeIsOver) {
  // One second per request against a three-second drain: the request in
  // progress ends at 1 s, "0" at 2 s, "1" at 3 s; nothing starts after that.
  static_assert(AsyncHttpSender::kDrainTimeMs == 3000, "the schedule below assumes 3 s");
  EXPECT_EQ(SentWhenDestroyedBehindARequest(&SendTakingOneSecond),
            (std::vector<std::wstring>{L"http://127.0.0.1:9/in-progress", L"http://127.0.0.1:9/0",
                                       L"http://127.0.0.1:9/1"}));
}

TEST(AsyncHttpSenderTest, DestructionWithoutAnySendReturns) {
  SendRecorder recorder;
  { AsyncHttpSender sender(&SendRecorder::Send); }
  EXPECT_TRUE(recorder.Urls().empty());
}

// Real WinINet against a loopback port nobody listens on.
TEST(AsyncHttpSenderWinInetTest, RefusedConnectionIsLoggedWithTheUrl) {
  ScopedLogCapture log;
  const std::wstring url = L"http://127.0.0.1:1/installstats/send/x/*";
  AsyncHttpSender::SendUrl(url);
  const std::vector<CapturedLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.Dump();
  EXPECT_EQ(lines[0].severity, LOG_ERROR);
  EXPECT_EQ(lines[0].function, std::string("SendUrl"));
  EXPECT_EQ(lines[0].message.rfind("Failed to open http://127.0.0.1:1/installstats/send/x/* - ", 0),
            0u)
      << lines[0].message;
}

}  // namespace
}  // namespace lite
