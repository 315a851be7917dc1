/*
 * Checks the file logger against exact expected bytes: the line layout, the size limit and
 * rotation to an "_old" copy, the named mutex shared by writers, folder creation, the process-wide
 * current logger, and bursts that hold records back and write them in one go. EmitFixed builds
 * each record with a fixed time and fixed ids, so every expected line can spell out the same
 * prefix. Each test gets a fresh temporary folder from the fixture, and the logger appends to
 * whatever that folder already holds. MutexHolder owns the log's mutex on another thread to
 * produce a busy or an abandoned lock.
 */
#include "logging/file_logger.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "base/string_conversion.h"
#include "logging/log_burst.h"
#include "logging/log_record.h"
#include "test_util.h"

namespace lite {
namespace {

// Turns calendar fields into microseconds. FILETIME counts 100-nanosecond ticks, so the value is
// divided by 10. SystemTimeToFileTime ignores the day-of-week field, so 0 there is harmless.
int64_t MicrosecondsAt(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                       WORD millisecond) {
  // Aggregate order follows SYSTEMTIME: year, month, day of week, day, hour, minute, second,
  // millisecond.
  SYSTEMTIME st = {year, month, 0, day, hour, minute, second, millisecond};
  FILETIME ft;
  EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
  // The high half is widened to unsigned 64 bits before the shift, so the combined tick count
  // cannot overflow before the division.
  return static_cast<int64_t>(((static_cast<uint64_t>(ft.dwHighDateTime) << 32) |
                               ft.dwLowDateTime) / 10);
}

// Every expected line reads "2022-10-05 08:12:33.417", so the logger has to turn this value back
// into the same fields with no time-zone shift.
const int64_t kExampleTime = MicrosecondsAt(2022, 10, 5, 8, 12, 33, 417);

class FileLoggerTest : public testing::Test {
 protected:
  // The old copy sits beside this file as lite_installer_old.log, which is the name the rotation
  // tests read.
  std::wstring LogPath() const { return folder_.Child(L"lite_installer.log"); }
  std::string LogContent() const { return ReadWholeFile(LogPath()); }

  // Emits one record with fixed time and ids through |logger|.
  static void EmitFixed(FileLogger* logger, LogSeverity severity, const char* function, int line,
                        const std::string& message, uint32_t pid = 4312, uint32_t tid = 7720) {
    LogRecord record(severity, function, line);
    record << message;
    // Both the time and the ids are overwritten after construction, so the prefix never depends on
    // the clock or on the running process.
    record.set_time_for_testing(kExampleTime);
    record.set_ids_for_testing(pid, tid);
    logger->Emit(record);
    record.Discard();
  }

  ScopedTempFolder folder_;
};

TEST_F(FileLoggerTest, WritesTheDocumentedLine) {
  // A limit of 1048576 bytes is far above anything these records write, so this logger never
  // rotates.
  FileLogger logger(LogPath(), 1048576);
  EmitFixed(&logger, LOG_INFO, "wWinMain", 157, "x");
  EXPECT_EQ(LogContent(), "2022-10-05 08:12:33.417 4312:7720 INFO: x (wWinMain:157)\n");
}

TEST_F(FileLoggerTest, FormatsSeveritiesAndShortIds) {
  struct Case {
    LogSeverity severity;
    uint32_t pid, tid;
    const char* expected;
  };
  // Ids are padded with zeros to at least two digits: 7 becomes "07" and 0 becomes "00". The
  // largest uint32_t, 4294967295, prints all ten of its digits.
  const Case cases[] = {
      {LOG_INFO, 7, 3, "2022-10-05 08:12:33.417 07:03 INFO: m (f:1)\n"},
      {LOG_ERROR, 10, 99, "2022-10-05 08:12:33.417 10:99 ERROR: m (f:1)\n"},
      {LOG_WARNING, 4294967295u, 0, "2022-10-05 08:12:33.417 4294967295:00 WARNING: m (f:1)\n"},
  };
  for (const auto& c : cases) {
    ::DeleteFileW(LogPath().c_str());
    FileLogger logger(LogPath(), 1048576);
    EmitFixed(&logger, c.severity, "f", 1, "m", c.pid, c.tid);
    EXPECT_EQ(LogContent(), c.expected);
  }
}

TEST_F(FileLoggerTest, UnconvertibleTimeGivesZeroFields) {
  LogRecord record(LOG_INFO, "f", 2);
  // A time of -1 cannot be converted, so every date and time field falls back to zeros while the
  // ids still format.
  record.set_time_for_testing(-1);
  record.set_ids_for_testing(1, 2);
  record.Discard();
  EXPECT_EQ(FileLogger::FormatPrefix(record), "0000-00-00 00:00:00.000 01:02 ");
}

TEST_F(FileLoggerTest, DropsRecordsWhoseSuffixDoesNotFit) {
  FileLogger logger(LogPath(), 1048576);
  // " (" + name + ":5)" is 5 characters more than the name: 194 fits in
  // 199 characters, 195 reaches the 200-byte limit.
  const std::string fits(194, 'f');
  const std::string too_long(195, 'f');
  EmitFixed(&logger, LOG_INFO, too_long.c_str(), 5, "dropped");
  // The dropped record leaves nothing behind, not even an empty file.
  EXPECT_FALSE(PathExists(LogPath()));
  EmitFixed(&logger, LOG_INFO, fits.c_str(), 5, "kept");
  EXPECT_NE(LogContent().find("kept (" + fits + ":5)\n"), std::string::npos);
  EXPECT_EQ(LogContent().find("dropped"), std::string::npos);
}

TEST_F(FileLoggerTest, NamesTheMutexAfterThePathString) {
  // Known digests: the empty path, a path longer than one 64-byte MD5 block,
  // and a path hashed as its UTF-8 bytes.
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } kCases[] = {
      {L"abc", L"broupdater log 900150983cd24fb0d6963f7d28e17f72"},
      {L"", L"broupdater log d41d8cd98f00b204e9800998ecf8427e"},
      {L"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       L"broupdater log 57edf4a22be3c955ac49da2e2107b67a"},
      {L"C:\\Temp\\\u00dcn\u00efc\u00f8d\u00e9\\lite_installer.log",
       L"broupdater log 43e82281051410a2f8ec876d36135f7e"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FileLogger::MutexName(c.path), c.name) << c.path;
  // The same path always yields the same name, so separate processes agree on one mutex. The path
  // is not normalized, so a doubled backslash yields a different name.
  EXPECT_EQ(FileLogger::MutexName(L"C:\\t\\\\lite_installer.log"),
            FileLogger::MutexName(L"C:\\t\\\\lite_installer.log"));
  EXPECT_NE(FileLogger::MutexName(L"C:\\t\\\\lite_installer.log"),
            FileLogger::MutexName(L"C:\\t\\lite_installer.log"));
}

TEST_F(FileLoggerTest, OldCopyPathInsertsSuffixBeforeExtension) {
  // "_old" goes in before the last extension only. A dot inside a folder name ("t.d") does not
  // count, so "log" simply gets the suffix. In "a.b.log" only the final ".log" is treated as the
  // extension.
  EXPECT_EQ(FileLogger::OldLogPath(L"C:\\t\\\\lite_installer.log"),
            L"C:\\t\\\\lite_installer_old.log");
  EXPECT_EQ(FileLogger::OldLogPath(L"C:\\t.d\\log"), L"C:\\t.d\\log_old");
  EXPECT_EQ(FileLogger::OldLogPath(L"a.b.log"), L"a.b_old.log");
}

// The prefix "2022-10-05 08:12:33.417 4312:7720 " is 34 bytes; a record
// rotates when file length + prefix + message reaches the limit.
TEST_F(FileLoggerTest, RotatesWhenTheRecordWouldReachTheLimit) {
  const uint32_t limit = 1000;
  // The existing content is 924 bytes. A 41-byte message gives 924 + 34 + 41 = 999, which is below
  // 1000. A 42-byte message gives exactly 1000, reaches the limit and rotates.
  const std::string existing(limit - 76, 'e');
  struct Case {
    size_t message_length;
    bool rotates;
  };
  for (const Case c : {Case{41, false}, Case{42, true}}) {
    // Both files are rewritten in every case, because the previous case has either appended to the
    // log or rotated it.
    ASSERT_TRUE(WriteWholeFile(LogPath(), existing));
    ASSERT_TRUE(WriteWholeFile(folder_.Child(L"lite_installer_old.log"), "earlier old copy"));
    FileLogger logger(LogPath(), limit);
    const std::string message(c.message_length, 'm');
    EmitFixed(&logger, LOG_INFO, "f", 1, message);
    const std::string line = "2022-10-05 08:12:33.417 4312:7720 INFO: " + message + " (f:1)\n";
    if (c.rotates) {
      EXPECT_EQ(LogContent(), line);
      // Rotation replaces the earlier old copy with the log's previous content, and the new line
      // starts a fresh file.
      EXPECT_EQ(ReadWholeFile(folder_.Child(L"lite_installer_old.log")), existing);
    } else {
      EXPECT_EQ(LogContent(), existing + line);
      EXPECT_EQ(ReadWholeFile(folder_.Child(L"lite_installer_old.log")), "earlier old copy");
    }
  }
}

// The elevated copy writes into the user's temporary folder: it appends
// past the limit rather than rename there, and it writes nothing through a
// second name of a file that lives elsewhere.
TEST_F(FileLoggerTest, PlainFileOnlyNeverRotatesNorWritesThroughALink) {
  const std::string existing(990, 'e');
  ASSERT_TRUE(WriteWholeFile(LogPath(), existing));
  // 990 bytes plus a 34-byte prefix plus a 14-byte message is past 1000, yet the record is
  // appended and no old copy appears.
  FileLogger logger(LogPath(), 1000);
  logger.set_plain_file_only(true);
  EmitFixed(&logger, LOG_INFO, "f", 1, "past the limit");
  EXPECT_EQ(LogContent(),
            existing + "2022-10-05 08:12:33.417 4312:7720 INFO: past the limit (f:1)\n");
  EXPECT_FALSE(PathExists(folder_.Child(L"lite_installer_old.log")));

  // The log's name made a second name of a file the copy must not touch.
  ScopedTempFolder elsewhere;
  const std::wstring target = elsewhere.Child(L"protected.txt");
  ASSERT_TRUE(WriteWholeFile(target, "protected"));
  ASSERT_TRUE(::DeleteFileW(LogPath().c_str()));
  // After this call the log's path is a second name for the protected file in the other folder.
  ASSERT_TRUE(::CreateHardLinkW(LogPath().c_str(), target.c_str(), nullptr));
  EmitFixed(&logger, LOG_INFO, "f", 1, "through the link");
  EXPECT_EQ(ReadWholeFile(target), "protected");

  // An ordinary logger would have written there: the case shows the link.
  FileLogger ordinary(LogPath(), 1000000);
  EmitFixed(&ordinary, LOG_INFO, "f", 1, "x");
  EXPECT_NE(ReadWholeFile(target), "protected");
}

TEST_F(FileLoggerTest, FailedRotationIsReportedOnceAndNotRetried) {
  const std::wstring old_path = folder_.Child(L"lite_installer_old.log");
  ASSERT_TRUE(WriteWholeFile(LogPath(), std::string(100, 'e')));
  ASSERT_TRUE(WriteWholeFile(old_path, "held"));
  FileLogger logger(LogPath(), 100);
  {
    // Held open without delete sharing, the old copy cannot be replaced.
    ScopedHandle holder(::CreateFileW(old_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    // 100 existing bytes already reach the limit of 100, so this record tries to rotate while the
    // old copy is held open.
    EmitFixed(&logger, LOG_INFO, "f", 1, "first");
  }
  // Appended right after "first" with no new rotation attempt, even though the old copy could be
  // replaced by now.
  EmitFixed(&logger, LOG_INFO, "f", 1, "second");  // replaceable now, but no retry
  const std::string content = LogContent();
  const std::string prefix = "2022-10-05 08:12:33.417 4312:7720 ";
  EXPECT_EQ(content.find(std::string(100, 'e') + prefix + "LOGGING: Failed to rotate log file "),
            0u)
      << content;
  EXPECT_NE(content.find("lite_installer.log: -"), std::string::npos);
  EXPECT_NE(content.find("INFO: first (f:1)\n" + prefix + "INFO: second (f:1)\n"),
            std::string::npos);
  // find and rfind agree only when the failure note appears exactly once.
  EXPECT_EQ(content.find("Failed to rotate"), content.rfind("Failed to rotate"));
  EXPECT_EQ(ReadWholeFile(old_path), "held");
}

// Holds the log mutex on another thread: mutex ownership is per thread.
class MutexHolder {
 public:
  // The constructor returns only once the helper thread owns the mutex. With |abandon| it also
  // returns only after that thread has ended, which leaves the mutex abandoned.
  MutexHolder(const std::wstring& log_path, bool abandon) {
    // Our own handle keeps the mutex object alive after its owner is gone,
    // as another installer process would.
    witness_.reset(::CreateMutexW(nullptr, FALSE, FileLogger::MutexName(log_path).c_str()));
    ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    release_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Owning a mutex is tied to a thread, so the helper opens its own handle and waits on it
    // there; the test thread stays free to call the logger.
    thread_ = std::thread([this, name = FileLogger::MutexName(log_path), abandon] {
      ScopedHandle mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
      ::WaitForSingleObject(mutex.get(), INFINITE);
      ::SetEvent(ready_.get());
      if (abandon) return;  // the thread ends while owning it
      ::WaitForSingleObject(release_.get(), INFINITE);
      ::ReleaseMutex(mutex.get());
    });
    ::WaitForSingleObject(ready_.get(), INFINITE);
    // Joining here ensures the owner has already ended before the first record tries to lock the
    // mutex.
    if (abandon) thread_.join();
  }
  // Setting the release event lets a thread that still owns the mutex release it and finish, so
  // the join cannot hang.
  ~MutexHolder() {
    ::SetEvent(release_.get());
    if (thread_.joinable()) thread_.join();
  }

 private:
  ScopedHandle witness_;
  ScopedHandle ready_;
  ScopedHandle release_;
  std::thread thread_;
};

TEST_F(FileLoggerTest, ClosesTheFileBeforeReleasingTheMutex) {
  // Another writer that takes the mutex as soon as it is free may rotate the
  // file at once; a handle still open then makes the rename fail as "in use".
  FileLogger logger(LogPath(), 1048576);
  // With an infinite timeout the logger never falls back to writing unlocked, so the probe thread
  // and the logger take strict turns.
  logger.set_lock_timeout_for_testing(INFINITE);
  EmitFixed(&logger, LOG_INFO, "f", 1, "first");
  std::atomic<bool> done{false};
  int checks = 0;
  int in_use = 0;
  std::thread next_writer([&] {
    ScopedHandle mutex(::CreateMutexW(nullptr, FALSE, FileLogger::MutexName(LogPath()).c_str()));
    while (!done.load()) {
      if (::WaitForSingleObject(mutex.get(), INFINITE) != WAIT_OBJECT_0) return;
      // Share mode 0 makes the open fail with a sharing violation whenever any other handle to the
      // log is still open.
      ScopedHandle exclusive(::CreateFileW(LogPath().c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!exclusive && ::GetLastError() == ERROR_SHARING_VIOLATION) ++in_use;
      ++checks;
      exclusive.reset();
      ::ReleaseMutex(mutex.get());
    }
  });
  // Many records give the probe many chances to grab the mutex at the moment the logger releases
  // it.
  for (int i = 0; i < 2000; ++i) EmitFixed(&logger, LOG_INFO, "f", 1, "record");
  done = true;
  next_writer.join();
  EXPECT_EQ(in_use, 0) << "of " << checks << " checks";
}

TEST_F(FileLoggerTest, WritesUnlockedWhenTheMutexIsBusyAndSaysSoOnce) {
  FileLogger logger(LogPath(), 1048576);
  // The holder keeps the mutex for the whole test, so each lock attempt gives up after 10 ms.
  logger.set_lock_timeout_for_testing(10);
  MutexHolder holder(LogPath(), /*abandon=*/false);
  EmitFixed(&logger, LOG_INFO, "f", 1, "one");
  EmitFixed(&logger, LOG_INFO, "f", 1, "two");
  const std::string prefix = "2022-10-05 08:12:33.417 4312:7720 ";
  // The lock failure is noted once, before "one", and is not repeated for "two".
  EXPECT_EQ(LogContent(), prefix + "LOGGING: Failed to lock log file " +
                              WideToUTF8(LogPath()) + "\n" + prefix + "INFO: one (f:1)\n" +
                              prefix + "INFO: two (f:1)\n");
}

TEST_F(FileLoggerTest, RecoversAnAbandonedMutexEveryTime) {
  FileLogger logger(LogPath(), 1048576);
  for (int i = 0; i < 2; ++i) {
    // Each pass destroys the holder and its handles, so the next pass works on a new mutex that is
    // again abandoned. The recovery note is therefore written twice.
    MutexHolder holder(LogPath(), /*abandon=*/true);
    EmitFixed(&logger, LOG_INFO, "f", 1, "after");
  }
  const std::string prefix = "2022-10-05 08:12:33.417 4312:7720 ";
  const std::string block = prefix + "LOGGING: Abandoned log mutex recovered for file " +
                            WideToUTF8(LogPath()) + "\n" + prefix + "INFO: after (f:1)\n";
  EXPECT_EQ(LogContent(), block + block);
}

TEST_F(FileLoggerTest, CreatesMissingFoldersAndSurvivesImpossibleOnes) {
  // The missing folders a and b are created, and the doubled backslash in the path is accepted.
  const std::wstring nested = folder_.Child(L"a\\b\\\\lite_installer.log");
  FileLogger logger(nested, 1048576);
  EmitFixed(&logger, LOG_INFO, "f", 1, "nested");
  EXPECT_NE(ReadWholeFile(nested).find("nested"), std::string::npos);

  // Looked for only when the file cannot be opened: a folder removed
  // between two records comes back.
  ASSERT_TRUE(DeleteFolderRecursively(folder_.Child(L"a")));
  EmitFixed(&logger, LOG_INFO, "f", 1, "again");
  EXPECT_NE(ReadWholeFile(nested).find("again"), std::string::npos);

  // A plain file named "blocker" makes creating the "sub" folder impossible.
  ASSERT_TRUE(WriteWholeFile(folder_.Child(L"blocker"), "a file, not a folder"));
  FileLogger blocked(folder_.Child(L"blocker\\sub\\lite_installer.log"), 1048576);
  // The record is lost and no folder is created under the blocking file.
  EmitFixed(&blocked, LOG_INFO, "f", 1, "lost");  // must simply not crash
  EXPECT_FALSE(PathExists(folder_.Child(L"blocker\\sub")));
}

TEST_F(FileLoggerTest, CurrentLoggerReceivesStatementsAndCanBeReplaced) {
  // With no current logger, the LOG statements below write nowhere.
  SetCurrentLogger(nullptr);
  LOG(INFO, "Test") << "discarded";
  SetCurrentLogger(std::make_unique<FileLogger>(LogPath(), 1048576));
  ::SetLastError(ERROR_ACCESS_DENIED);
  LOG(WARNING, "Test") << "kept " << 42 << L" w\u00fc";
  // Logging leaves the thread's last-error value as it found it.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetCurrentLogger(nullptr);
  LOG(INFO, "Test") << "discarded again";
  const std::string content = LogContent();
  // The wide text is written as UTF-8, so ü appears as the bytes C3 BC.
  EXPECT_NE(content.find("WARNING: kept 42 w\xC3\xBC (Test:"), std::string::npos) << content;
  EXPECT_EQ(content.find("discarded"), std::string::npos);
}

class LogBurstTest : public FileLoggerTest {
 protected:
  // Each test installs a current logger with a 1000-byte limit. logger_ only borrows it, and
  // TearDown's reset writes whatever a burst still holds.
  void SetUp() override {
    SetCurrentLogger(std::make_unique<FileLogger>(LogPath(), kLimit));
    logger_ = GetCurrentLogger();
  }
  void TearDown() override { SetCurrentLogger(nullptr); }

  static std::string Line(const std::string& message) {
    return "2022-10-05 08:12:33.417 4312:7720 INFO: " + message + " (f:1)\n";
  }
  void Emit(const std::string& message) { EmitFixed(logger_, LOG_INFO, "f", 1, message); }

  static constexpr uint32_t kLimit = 1000;
  FileLogger* logger_ = nullptr;
};

TEST_F(LogBurstTest, RecordsWaitForTheOutermostEndAndKeepTheirOrder) {
  {
    LogBurst outer;
    Emit("one");
    {
      LogBurst inner;
      Emit("two");
    }
    // Closing the inner burst writes nothing; only the end of the outermost burst does.
    EXPECT_FALSE(PathExists(LogPath()));
    Emit("three");
  }
  EXPECT_EQ(LogContent(), Line("one") + Line("two") + Line("three"));
  Emit("four");
  EXPECT_EQ(LogContent(), Line("one") + Line("two") + Line("three") + Line("four"));
}

// One write: the size check counts the whole burst, so it rotates before
// the first of two records that each would still have fitted.
TEST_F(LogBurstTest, RotatesForTheWholeBurstBeforeItsFirstLine) {
  const std::string existing(kLimit - 76, 'e');
  ASSERT_TRUE(WriteWholeFile(LogPath(), existing));
  // Either record alone fits under the 76 bytes left: 34 + 30 = 64. Counted together, the burst
  // needs 128 bytes, so the log rotates once before the first line.
  const std::string message(30, 'm');  // 34 + 30 = 64 < 76 alone
  {
    LogBurst burst;
    Emit(message);
    Emit(message);
  }
  EXPECT_EQ(LogContent(), Line(message) + Line(message));
  EXPECT_EQ(ReadWholeFile(folder_.Child(L"lite_installer_old.log")), existing);
}

TEST_F(LogBurstTest, OtherThreadsWriteAtOnceAndCannotTakeTheBurst) {
  LogBurst burst;
  Emit("mine");
  std::thread other([this] {
    // A burst belongs to the thread that opened it, so this thread's records are written at once,
    // ahead of "mine".
    LogBurst theirs;  // not theirs to open: they write as usual
    Emit("theirs");
  });
  other.join();
  EXPECT_EQ(LogContent(), Line("theirs"));
  // EndBurst is called explicitly because the burst object is still in scope here.
  logger_->EndBurst();
  EXPECT_EQ(LogContent(), Line("theirs") + Line("mine"));
}

// The crash handler's way out: what waited is written, and the burst's own
// end, if it ever comes, writes nothing twice.
TEST_F(LogBurstTest, FlushWritesAtOnceAndEndsTheBurst) {
  {
    LogBurst outer;
    LogBurst inner;
    Emit("before the crash");
    // Flushing writes the held record and ends both nested bursts. Later records are written at
    // once, and closing the two scopes adds nothing.
    logger_->FlushBurst();
    EXPECT_EQ(LogContent(), Line("before the crash"));
    Emit("while crashing");
    EXPECT_EQ(LogContent(), Line("before the crash") + Line("while crashing"));
  }
  EXPECT_EQ(LogContent(), Line("before the crash") + Line("while crashing"));
}

TEST_F(LogBurstTest, ReplacedLoggerWritesWhatItsBurstHeld) {
  LogBurst burst;
  Emit("held");
  // Replacing the logger writes what the burst was holding, even though the burst has not ended
  // yet.
  SetCurrentLogger(nullptr);
  EXPECT_EQ(LogContent(), Line("held"));
}

}  // namespace
}  // namespace lite
