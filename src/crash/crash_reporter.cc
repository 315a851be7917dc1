/*
 * Reports crashes of this process. The constructor loads dbghelp from the system folder and, if
 * MiniDumpWriteDump is found, installs a process-wide unhandled-exception filter that reaches the
 * reporter through g_crash_reporter. On a crash, the first crashing thread writes a minidump with
 * an annotation stream to the temp folder and rewrites that stream's offsets as file positions.
 * When uploading is on, it then sends the dump and annotations as a multipart request from a new
 * thread within a deadline. The previous filter is chained to afterwards, and the destructor
 * restores it.
 */
#include "crash/crash_reporter.h"

#include <dbghelp.h>
#include <objbase.h>

#include <cstring>
#include <vector>

#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "base/string_conversion.h"
#include "base/system_function.h"
#include "base/system_library.h"
#include "config/service_hosts.h"
#include "config/user_id.h"
#include "crash/file_io_win.h"
#include "crash/file_reader.h"
#include "crash/http_multipart_builder.h"
#include "crash/http_transport_win.h"
#include "crash/report_url.h"
#include "logging/file_logger.h"
#include "logging/log_record.h"

namespace lite {
namespace {

constexpr char kPlatform[] = "Win32";
constexpr char kProduct[] = "Zelmar";
constexpr char kMinidumpKey[] = "upload_file_minidump";
// Per step; the whole upload has the reporter's deadline.
constexpr double kUploadTimeoutSeconds = 20;
// The service answers with a short report id; anything longer is not it.
constexpr size_t kMaxReplySize = 64 * 1024;
// These are the sizes of the minidump header and of one stream directory entry (type, size,
// position). The header holds the stream count at offset 8 and the directory's position at offset
// 12.
constexpr size_t kMinidumpHeaderSize = 32;
constexpr size_t kDirectoryEntrySize = 12;

// Set only once the filter is installed, and cleared by that reporter's destructor; the filter
// reads it to find the reporter.
CrashReporter* g_crash_reporter = nullptr;
// The thread that handles a crash; a second crashing thread waits for the
// process to end rather than end it while the report is being sent.
volatile LONG g_handling_thread = 0;

GuidBytes BytesOf(const GUID& guid) {
  GuidBytes bytes;
  std::memcpy(bytes.data(), &guid, bytes.size());
  return bytes;
}

}  // namespace

CrashReporter::CrashReporter(std::string upload_origin)
    : upload_origin_(std::move(upload_origin)) {
  client_id_ = ClientIdFromUserId(GetUserIdInternal());
  if (FAILED(::CoCreateGuid(&report_id_))) report_id_ = GUID();
  SetAnnotation("uid", GuidText(client_id_));
  SetAnnotation("report_id", GuidText(report_id_));
  SetAnnotation("ver", kInstallerVersion);
  SetAnnotation("plat", kPlatform);
  SetAnnotation("prod", kProduct);
  SetAnnotation("gzip_enabled", gzip_ ? "true" : "false");

  // The dump is named after the report id, and WriteMinidump opens it with CREATE_NEW, which fails
  // if the file already exists.
  dump_path_ = GetTempFolder() + L"\\" + UTF8ToWide(GuidText(report_id_)) + L".dmp";

  dbghelp_ = LoadSystemLibrary(L"dbghelp.dll");
  write_dump_ = LITE_SYSTEM_FUNCTION(dbghelp_, MiniDumpWriteDump);
  // Without MiniDumpWriteDump, no filter is installed and Current() stays null.
  if (!write_dump_) return;
  g_crash_reporter = this;
  previous_filter_ = ::SetUnhandledExceptionFilter(&CrashReporter::UnhandledExceptionFilter);
  installed_ = true;
}

CrashReporter::~CrashReporter() {
  if (installed_) ::SetUnhandledExceptionFilter(previous_filter_);
  if (g_crash_reporter == this) g_crash_reporter = nullptr;
  if (dbghelp_) ::FreeLibrary(dbghelp_);
}

// static
CrashReporter* CrashReporter::Current() {
  return g_crash_reporter;
}

void CrashReporter::SetAnnotation(const std::string& key, const std::string& value) {
  if (key.empty() || value.empty()) return;
  annotations_[key] = value;
}

void CrashReporter::AddUntrustedAnnotation(const std::string& key, const std::string& value) {
  // emplace keeps an existing value, so an untrusted key cannot replace one set through
  // SetAnnotation, such as "uid". SetAnnotation itself overwrites.
  if (key.empty() || value.empty()) return;
  annotations_.emplace(key, value);
}

// static
std::string CrashReporter::GuidText(const GUID& guid) {
  wchar_t text[39];
  // StringFromGUID2 returns 39, which counts the terminating null, for the braced form; only the
  // 36 characters between the braces are kept.
  if (::StringFromGUID2(guid, text, 39) != 39) return std::string();
  return WideToUTF8(std::wstring_view(text + 1, 36));
}

// static
GUID CrashReporter::ClientIdFromUserId(const std::string& user_id) {
  std::string text = user_id;
  // A user id without braces is wrapped before parsing, so "xxxxxxxx-..." is read as
  // "{xxxxxxxx-...}".
  if (text.empty() || text[0] != '{') text = "{" + text + "}";
  GUID guid = {};
  if (FAILED(::CLSIDFromString(UTF8ToWide(text).c_str(), &guid))) {
    LOG(WARNING, "Impl") << "uid not found, use empty";
    return GUID();
  }
  return guid;
}

// static
LONG WINAPI CrashReporter::UnhandledExceptionFilter(EXCEPTION_POINTERS* exception_pointers) {
  // A burst this thread had open would never reach its end.
  if (FileLogger* logger = GetCurrentLogger()) logger->FlushBurst();
  CrashReporter* reporter = g_crash_reporter;
  if (!reporter) return EXCEPTION_CONTINUE_SEARCH;
  return reporter->HandleException(exception_pointers);
}

LONG CrashReporter::HandleException(EXCEPTION_POINTERS* exception_pointers) {
  const LONG thread = static_cast<LONG>(::GetCurrentThreadId());
  // The first crashing thread stores its id, and g_handling_thread is never reset. Only that
  // thread writes and sends a report; a second crash on the same thread (handling == thread) goes
  // straight to the previous filter.
  const LONG handling = ::InterlockedCompareExchange(&g_handling_thread, thread, 0);
  if (handling != 0 && handling != thread) {
    // Another thread is reporting its crash and will end the process.
    ::Sleep(INFINITE);
  }
  // A crash inside this handler on the same thread only chains on.
  if (handling == 0 && WriteMinidump(exception_pointers) && upload_ &&
      !SendReportBeforeDeadline()) {
    // A slow or hostile service must not keep a crashed process (and the
    // single-instance mutex) alive: end as the crash would have.
    LOG(ERROR, "SendReport") << "Upload deadline of " << upload_deadline_ms_ << " ms passed";
    ::TerminateProcess(::GetCurrentProcess(),
                       exception_pointers && exception_pointers->ExceptionRecord
                           ? exception_pointers->ExceptionRecord->ExceptionCode
                           : EXCEPTION_NONCONTINUABLE_EXCEPTION);
  }
  return previous_filter_ ? previous_filter_(exception_pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// static
DWORD WINAPI CrashReporter::UploadThread(void* reporter) {
  static_cast<CrashReporter*>(reporter)->SendReport();
  return 0;
}

bool CrashReporter::SendReportBeforeDeadline() {
  // Started now rather than waiting from the start: a thread that exists
  // all along costs every run, and one that cannot start (the crash held
  // the loader lock) only costs the deadline.
  ScopedHandle thread(::CreateThread(nullptr, 0, &CrashReporter::UploadThread, this, 0, nullptr));
  if (!thread.is_valid()) {
    PLOG(ERROR, "SendReport") << "CreateThread";
    // With no upload thread there is nothing to wait for. Returning true lets the handler chain to
    // the previous filter instead of terminating.
    return true;
  }
  // A timeout or failed wait returns false, and HandleException then ends the process with the
  // exception code.
  return ::WaitForSingleObject(thread.get(), upload_deadline_ms_) == WAIT_OBJECT_0;
}

bool CrashReporter::WriteMinidump(EXCEPTION_POINTERS* exception_pointers) {
  ScopedHandle file(::CreateFileW(dump_path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.is_valid()) {
    PLOG(ERROR, "WriteMinidump") << "Cannot create " << dump_path_;
    return false;
  }

  // The stream is built with offsets relative to itself. FixUpAnnotationStream turns them into
  // file positions once the written dump gives the stream its place.
  std::string stream =
      AnnotationStream::Build(BytesOf(report_id_), BytesOf(client_id_), annotations_);
  MINIDUMP_USER_STREAM user_stream = {};
  user_stream.Type = AnnotationStream::kStreamType;
  user_stream.BufferSize = static_cast<ULONG>(stream.size());
  user_stream.Buffer = &stream[0];
  MINIDUMP_USER_STREAM_INFORMATION user_streams = {1, &user_stream};
  MINIDUMP_EXCEPTION_INFORMATION exception = {};
  exception.ThreadId = ::GetCurrentThreadId();
  exception.ExceptionPointers = exception_pointers;
  // The pointers belong to this process, hence ClientPointers is FALSE; with no pointers, no
  // exception information is passed.
  exception.ClientPointers = FALSE;

  if (!write_dump_(::GetCurrentProcess(), ::GetCurrentProcessId(), file.get(),
                  MiniDumpWithIndirectlyReferencedMemory,
                  exception_pointers ? &exception : nullptr, &user_streams, nullptr)) {
    PLOG(ERROR, "WriteMinidump") << "MiniDumpWriteDump";
    return false;
  }
  return FixUpAnnotationStream(file.get());
}

bool CrashReporter::FixUpAnnotationStream(HANDLE file) {
  uint8_t header[kMinidumpHeaderSize];
  if (!SeekFile(file, 0) || !ReadFileExactly(file, header, sizeof(header))) return false;
  const uint32_t stream_count = GetUint32(header + 8);
  const uint32_t directory_rva = GetUint32(header + 12);
  std::vector<uint8_t> directory(static_cast<size_t>(stream_count) * kDirectoryEntrySize);
  if (!SeekFile(file, directory_rva) || !ReadFileExactly(file, directory.data(), directory.size())) {
    return false;
  }
  uint32_t stream_rva = 0;
  bool found = false;
  for (uint32_t i = 0; i < stream_count && !found; ++i) {
    const uint8_t* entry = directory.data() + i * kDirectoryEntrySize;
    // The first directory entry of the annotation type gives the stream's file position, read from
    // the entry's location at offset 8.
    if (GetUint32(entry) == AnnotationStream::kStreamType) {
      stream_rva = GetUint32(entry + 8);
      found = true;
    }
  }
  if (!found) {
    LOG(ERROR, "WriteMinidump") << "No annotation stream in the dump";
    return false;
  }

  uint8_t head[AnnotationStream::kHeadSize];
  if (!SeekFile(file, stream_rva) || !ReadFileExactly(file, head, sizeof(head))) return false;
  uint8_t* annotations_location = head + AnnotationStream::kAnnotationsLocationOffset;
  // The head is rewritten only while its annotations location still holds the relative value
  // kHeadSize. With the stream at position 4096, it becomes 4096 + kHeadSize.
  if (GetUint32(annotations_location) == AnnotationStream::kHeadSize) {
    PutUint32(annotations_location, stream_rva + AnnotationStream::kHeadSize);
    if (!SeekFile(file, stream_rva) || !WriteFileExactly(file, head, sizeof(head))) return false;
  }

  const uint32_t count_rva = stream_rva + AnnotationStream::kHeadSize;
  uint8_t count_bytes[4];
  if (!SeekFile(file, count_rva) || !ReadFileExactly(file, count_bytes, sizeof(count_bytes))) {
    return false;
  }
  const uint32_t count = GetUint32(count_bytes);
  // The count must match annotations_, which the stream was built from, before any entry is
  // relocated.
  if (count != annotations_.size()) {
    LOG(ERROR, "WriteMinidump") << "Unexpected annotation count " << count;
    return false;
  }
  std::vector<uint8_t> entries(static_cast<size_t>(count) * AnnotationStream::kEntrySize);
  if (!ReadFileExactly(file, entries.data(), entries.size())) return false;
  // Entry data starts right after the count and the entry array; with a count of 3, the base is
  // count_rva + 4 + 3 * kEntrySize.
  AnnotationStream::RelocateEntries(entries.data(), count,
                                    count_rva + 4 + count * AnnotationStream::kEntrySize);
  return SeekFile(file, count_rva + 4) && WriteFileExactly(file, entries.data(), entries.size());
}

bool CrashReporter::SendReport() {
  FileReader dump;
  if (!dump.Open(dump_path_)) return false;

  HttpMultipartBuilder builder;
  builder.SetGzipEnabled(true);
  for (const auto& [key, value] : annotations_) {
    // This key names the dump's own form part, so an annotation using it is dropped.
    if (key == kMinidumpKey) {
      LOG(WARNING, "SendReport") << "reserved key " << key << ", discarding value " << value;
      continue;
    }
    builder.SetFormData(key, value);
  }
  const auto uid = annotations_.find("uid");
  // The attachment's file name is the uid annotation plus ".dmp", or just ".dmp" when there is no
  // uid.
  builder.SetFileAttachment(kMinidumpKey, (uid != annotations_.end() ? uid->second : "") + ".dmp",
                            &dump, "application/octet-stream");

  HttpTransport transport;
  HttpHeaders headers;
  builder.PopulateContentHeaders(&headers);
  for (const auto& [name, value] : headers) transport.SetHeader(name, value);
  transport.SetBodyStream(builder.GetBodyStream());
  transport.SetTimeout(kUploadTimeoutSeconds);
  transport.set_max_response_size(kMaxReplySize);
  transport.SetUrl(BuildReportUrl(upload_origin_, annotations_));
  const bool sent = transport.ExecuteSynchronously(nullptr);
  dump.Close();
  // Sent: the service has it. An unsent dump stays for the user to find.
  if (sent && !::DeleteFileW(dump_path_.c_str())) {
    PLOG(ERROR, "SendReport") << "Cannot delete " << dump_path_;
  }
  return sent;
}

}  // namespace lite
