/*
 * Checks a crash reporter end to end: the client id it derives from a user identifier, its install
 * as the process's current reporter and unhandled-exception filter with the previous filter
 * restored on destruction, and its annotations. It also checks the layout of the annotation stream
 * in its minidumps, and how writing and uploading treat an occupied dump path and a failed or
 * accepted upload. Uploads go either to a closed loopback port or to a one-request loopback
 * server.
 */
#include "crash/crash_reporter.h"

#include <winsock2.h>

#include <string>
#include <thread>
#include <vector>

#include "base/file_util.h"
#include "captured_log.h"
#include "crash/annotation_stream.h"
#include "gtest/gtest.h"

namespace lite {
namespace {

// Nothing listens there: an upload fails at once, on loopback.
constexpr char kClosedOrigin[] = "http://127.0.0.1:9";

// Reads the 32-bit field at byte offset |at|; |at| + 4 must stay within |bytes|.
uint32_t U32(const std::string& bytes, size_t at) {
  return GetUint32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// A string is a 32-bit length, then its bytes, then a NUL: length 3 at rva 100 means bytes 104 to
// 106 and the NUL at 107.
std::string StringAt(const std::string& dump, uint32_t rva) {
  const uint32_t length = U32(dump, rva);
  EXPECT_EQ(dump[rva + 4 + length], '\0');
  return dump.substr(rva + 4, length);
}

// Braced and lower-case forms of one GUID give the same upper-case text without braces; unparsable
// or empty input gives the zero GUID and a warning.
TEST(CrashReporterTest, ClientIdFromTheUserIdentifier) {
  ScopedLogCapture log;
  const struct {
    std::string user_id;
    std::string text;
    bool warned;
  } cases[] = {
      {"{6809B2AC-9B67-4517-A42D-238F990F5278}", "6809B2AC-9B67-4517-A42D-238F990F5278", false},
      {"6809b2ac-9b67-4517-a42d-238f990f5278", "6809B2AC-9B67-4517-A42D-238F990F5278", false},
      {"not a guid", "00000000-0000-0000-0000-000000000000", true},
      {"", "00000000-0000-0000-0000-000000000000", true},
  };
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(CrashReporter::GuidText(CrashReporter::ClientIdFromUserId(c.user_id)), c.text);
    EXPECT_EQ(log.Contains(LOG_WARNING, "Impl", "uid not found, use empty"), c.warned)
        << c.user_id;
  }
}

TEST(CrashReporterTest, InstallsAndRestoresTheFilterWithItsAnnotations) {
  // SetUnhandledExceptionFilter returns the filter it replaces, so this pair reads the current
  // filter without changing it.
  const LPTOP_LEVEL_EXCEPTION_FILTER before = ::SetUnhandledExceptionFilter(nullptr);
  ::SetUnhandledExceptionFilter(before);
  {
    CrashReporter reporter(kClosedOrigin);
    ASSERT_TRUE(reporter.installed());
    EXPECT_EQ(CrashReporter::Current(), &reporter);
    const std::string report_id = CrashReporter::GuidText(reporter.report_id());
    EXPECT_EQ(reporter.dump_path(), GetTempFolder() + L"\\" +
                                        std::wstring(report_id.begin(), report_id.end()) + L".dmp");
    const CrashAnnotations& annotations = reporter.annotations();
    EXPECT_EQ(annotations.at("report_id"), report_id);
    EXPECT_EQ(annotations.at("uid"), CrashReporter::GuidText(reporter.client_id()));
    EXPECT_EQ(annotations.at("ver"), "22.9.3.891");
    EXPECT_EQ(annotations.at("plat"), "Win32");
    EXPECT_EQ(annotations.at("prod"), "Zelmar");
    EXPECT_EQ(annotations.at("gzip_enabled"), "true");
    EXPECT_EQ(annotations.size(), 6u);

    // Empty keys and values are never stored; others insert or replace.
    reporter.SetAnnotation("ptype", "");
    reporter.SetAnnotation("", "value");
    reporter.SetAnnotation("brand_id", "zelmar");
    reporter.SetAnnotation("brand_id", "tb");
    EXPECT_EQ(annotations.count("ptype"), 0u);
    EXPECT_EQ(annotations.count(""), 0u);
    EXPECT_EQ(annotations.at("brand_id"), "tb");
    // Swapping |before| in returns the reporter's filter, which must differ from it; the next line
    // reinstalls that filter, undoing the check.
    EXPECT_NE(::SetUnhandledExceptionFilter(before), before);
    ::SetUnhandledExceptionFilter(::SetUnhandledExceptionFilter(nullptr));
  }
  EXPECT_EQ(CrashReporter::Current(), nullptr);
  EXPECT_EQ(::SetUnhandledExceptionFilter(before), before);
}

// A real dump of this process with a made-up exception at this point.
bool WriteTestDump(CrashReporter* reporter) {
  // Captures this thread's registers and fakes an access violation at WriteTestDump, in the form
  // the system passes to an unhandled-exception filter.
  CONTEXT context = {};
  ::RtlCaptureContext(&context);
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<void*>(&WriteTestDump);
  EXCEPTION_POINTERS pointers = {&record, &context};
  return reporter->WriteMinidump(&pointers);
}

TEST(CrashReporterTest, DumpCarriesTheAnnotationsAtAbsoluteLocations) {
  // Runs once with no extra annotations and once with key0=v, key1=vv and key2=vvv, so the table
  // is checked at two sizes.
  for (const size_t extra : {size_t{0}, size_t{3}}) {
    CrashReporter reporter(kClosedOrigin);
    for (size_t i = 0; i < extra; ++i) {
      reporter.SetAnnotation("key" + std::to_string(i), std::string(i + 1, 'v'));
    }
    ASSERT_TRUE(WriteTestDump(&reporter));
    const std::string dump = ReadWholeFile(reporter.dump_path());
    ::DeleteFileW(reporter.dump_path().c_str());
    ASSERT_EQ(dump.substr(0, 4), "MDMP");

    // In the header the stream count is at offset 8 and the directory RVA at 12; each 12-byte
    // directory entry holds a type, a data size and an RVA.
    const uint32_t streams = U32(dump, 8), directory = U32(dump, 12);
    uint32_t rva = 0;
    for (uint32_t i = 0; i < streams; ++i) {
      if (U32(dump, directory + 12 * i) == AnnotationStream::kStreamType) {
        rva = U32(dump, directory + 12 * i + 8);
      }
    }
    // The header sits at offset 0, so an RVA of 0 means the stream was not found.
    ASSERT_NE(rva, 0u);
    // Stream layout: the value 1, the report id's 16 bytes at + 4, and at + 40 an absolute offset
    // to + 52. From there come the pair count and then 8-byte pairs of key and value offsets: pair
    // 2's key offset is at + 72.
    EXPECT_EQ(U32(dump, rva), 1u);
    EXPECT_EQ(dump.substr(rva + 4, 16),
              std::string(reinterpret_cast<const char*>(&reporter.report_id()), 16));
    EXPECT_EQ(U32(dump, rva + 40), rva + 52);
    const uint32_t count = U32(dump, rva + 52);
    ASSERT_EQ(count, reporter.annotations().size());
    size_t i = 0;
    for (const auto& [key, value] : reporter.annotations()) {
      EXPECT_EQ(StringAt(dump, U32(dump, rva + 56 + 8 * i)), key);
      EXPECT_EQ(StringAt(dump, U32(dump, rva + 60 + 8 * i)), value);
      ++i;
    }
  }
}

// An existing file at the dump path makes WriteMinidump fail without touching that file.
TEST(CrashReporterTest, ExistingDumpPathMeansNoDump) {
  CrashReporter reporter(kClosedOrigin);
  ASSERT_TRUE(WriteWholeFile(reporter.dump_path(), "someone else's"));
  EXPECT_FALSE(WriteTestDump(&reporter));
  EXPECT_EQ(ReadWholeFile(reporter.dump_path()), "someone else's");
  ::DeleteFileW(reporter.dump_path().c_str());
}

TEST(CrashReporterTest, FailedUploadKeepsTheDumpAndDiscardsTheReservedKey) {
  ScopedLogCapture log;
  // With nothing listening, SendReport fails at connect; the reserved key is dropped with a
  // warning instead of being sent.
  CrashReporter reporter(kClosedOrigin);
  reporter.SetAnnotation("upload_file_minidump", "sneaky");
  ASSERT_TRUE(WriteTestDump(&reporter));
  EXPECT_FALSE(reporter.SendReport());
  EXPECT_TRUE(log.Contains(LOG_WARNING, "SendReport",
                           "reserved key upload_file_minidump, discarding value sneaky"))
      << log.Dump();
  // The call's name and its error, ERROR_WINHTTP_CANNOT_CONNECT: with the
  // system's text, or (Wine's winhttp.dll has no message table) the
  // lookup's own failure.
  bool logged_call = false;
  for (const CapturedLine& line : log.lines()) {
    // rfind(prefix, 0) == 0 tests for a prefix.
    if (line.severity == LOG_ERROR && line.function == "HttpTransport" &&
        line.message.rfind("WinHttpSendRequest: ", 0) == 0 &&
        line.message.find("0x2efd") != std::string::npos) {
      logged_call = true;
    }
  }
  EXPECT_TRUE(logged_call) << log.Dump();
  EXPECT_TRUE(FileExists(reporter.dump_path()));
  ::DeleteFileW(reporter.dump_path().c_str());
}

// A one-request HTTP service on loopback: reads a request to its end (the
// chunked body's last chunk, or a quiet second) and answers |status|.
class OneReplyServer {
 public:
  // Port 0 lets the system pick a port, read back by getsockname; any failure leaves port_ at 0,
  // so listening() is false and no thread runs.
  explicit OneReplyServer(int status) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, status] { Serve(status); });
  }
  // Closing the listener makes a pending accept fail, so the join returns even when no client
  // came.
  ~OneReplyServer() {
    ::closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    ::WSACleanup();
  }

  bool listening() const { return port_ != 0; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // What the client sent; read after the upload.
  const std::string& request() const { return request_; }

 private:
  void Serve(int status) {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    // A one-second receive timeout ends requests that never send a last chunk.
    DWORD quiet_ms = 1000;
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&quiet_ms),
                 sizeof(quiet_ms));
    char buffer[4096];
    for (;;) {
      const int got = ::recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request_.append(buffer, static_cast<size_t>(got));
      // A chunked body ends with a zero-size chunk and a blank line.
      if (request_.size() >= 5 && request_.compare(request_.size() - 5, 5, "0\r\n\r\n") == 0) {
        break;
      }
    }
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                              " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
    ::shutdown(client, SD_BOTH);
    ::closesocket(client);
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  std::string request_;
};

// A report the service took is not sent again: its dump goes.
TEST(CrashReporterTest, SuccessfulUploadRemovesTheDump) {
  // A 200 reply makes SendReport succeed and delete the dump; the request must be a POST.
  OneReplyServer server(200);
  ASSERT_TRUE(server.listening());
  CrashReporter reporter(server.origin());
  reporter.SetAnnotation("prod", "lite_installer_test");
  ASSERT_TRUE(WriteTestDump(&reporter));
  EXPECT_TRUE(reporter.SendReport());
  EXPECT_FALSE(FileExists(reporter.dump_path()));
  EXPECT_EQ(server.request().rfind("POST ", 0), 0u) << server.request().substr(0, 200);
  ::DeleteFileW(reporter.dump_path().c_str());
}

}  // namespace
}  // namespace lite
