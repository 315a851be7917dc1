/*
 * Chooses from the distribution parameters which files the setup program may receive, reserves a
 * unique temporary name for each, and downloads some of them on a worker thread of its own. The
 * constructor fills the path members and the task list, and starts the thread only when there is a
 * task. AppendPathSwitches hands every reserved path to the setup command line, whether or not its
 * download ran. The destructor sets a manual-reset event, waits for the thread and deletes the
 * variations, ABT and server config files. Variations seeds are saved as a one-line JSON object
 * holding the seed in base64 and three response headers.
 */
#include "net/async_install_tasks.h"

#include <process.h>

#include <jansson.h>

#include <cstdio>
#include <utility>

#include "base/base64.h"
#include "base/debug_log.h"
#include "base/file_util.h"
#include "base/json_reader.h"
#include "config/brand_info.h"
#include "config/distrib_params.h"
#include "config/service_hosts.h"
#include "logging/log_record.h"
#include "logging/thread_boundary.h"
#include "net/downloader.h"
#include "net/string_download_sink.h"
#include "process/installer_command_line.h"
#include "process/switches.h"

namespace lite {
namespace {

// Letters, digits, "-._~" and %XX escapes, at most 64 characters, and not
// a dot segment: nothing that can end the path or name another host.
bool IsPlainUrlPathPiece(const std::string& piece) {
  // Empty, over-long and dot segments fail first: appended to a path, "." and ".." would stay in
  // or climb out of its folder.
  if (piece.empty() || piece.size() > 64 || piece == "." || piece == "..") return false;
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  for (size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      continue;
    }
    // A percent sign passes only with two hex digits after it. "%7E" is accepted, but a trailing
    // "%7" or "%zz" is not; the index then skips the two digits.
    if (c == '%' && i + 2 < piece.size() && hex(piece[i + 1]) && hex(piece[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

enum class EntryTest { kEqualsOne, kNotEmpty };

// One row of the decision which paths are reserved.
struct AsyncTaskEntry {
  const char* key;
  const char* default_value;  // null: the row is off when the key is absent
  EntryTest test;
  // The member this row fills with a reserved path; an empty member means the row is off.
  std::wstring AsyncInstallTasks::*path;
  // A prefix per row: GetTempFileNameW may hand a just-deleted name out
  // again, so rows sharing one could end up with the same path.
  const wchar_t* prefix;
};

bool IsSignalled(HANDLE event) {
  // A zero timeout only polls and never waits.
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Keeps the unique name and nothing else: the setup program, not the
// installer, decides whether a file appears there.
std::wstring ReserveTempName(const std::wstring& folder, const wchar_t* prefix) {
  const std::wstring path = CreateTempFileIn(folder, prefix);
  // Only a file that was created is deleted. A failed creation leaves an empty path, so that row
  // stays off.
  if (!path.empty()) ::DeleteFileW(path.c_str());
  return path;
}

struct FileCloser {
  void operator()(FILE* file) const {
    // Failures are only logged, since a deleter cannot return them. SaveVariations checks write
    // errors with fflush before this runs.
    if (std::fclose(file) != 0) LOG(ERROR, "operator()") << "Failed to close FILE";
  }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

void DownloadBundle(const AsyncInstallTasks::DownloaderFactory& factory, const std::string& url,
                    const std::wstring& path, HANDLE cancel_event, const char* failure) {
  std::unique_ptr<Downloader> downloader = factory();
  // A failed download goes only to the debug log, with the downloader's stage, since the task has
  // no caller to return it to.
  if (!downloader->DownloadToFile(url, path, cancel_event)) {
    DebugLog(std::string(failure) + downloader->error_stage());
  }
}

}  // namespace

// The lambda is the factory: each call makes a fresh Downloader, so every task gets one of its
// own.
AsyncInstallTasks::AsyncInstallTasks(const BrandInfo& brand_info, const DistribParams& params)
    : AsyncInstallTasks(brand_info, params, [] { return std::make_unique<Downloader>(); },
                        GetTempFolder()) {}

AsyncInstallTasks::AsyncInstallTasks(const BrandInfo& brand_info, const DistribParams& params,
                                     DownloaderFactory downloader_factory,
                                     std::wstring temp_folder)
    : cancel_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // All paths and tasks are fixed before the thread starts, so the worker reads tasks_ without a
  // lock.
  PrepareTasks(brand_info, params, downloader_factory, temp_folder);
  // With nothing to download no thread is started, but the reserved paths are kept for
  // AppendPathSwitches.
  if (tasks_.empty()) return;
  // Without the event the worker could never be told to stop.
  if (!cancel_event_) {
    PLOG(ERROR, "InitializeThread") << "Failed to create event for async install tasks";
    return;
  }
  // The thread is given this object, which stays alive because the destructor waits for the
  // thread.
  thread_.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &AsyncInstallTasks::ThreadMain, this, 0, nullptr)));
  // Without the thread the tasks never run, but the paths are still reserved and passed on.
  if (!thread_) {
    PLOG(ERROR, "InitializeThread") << "Failed to create thread for async install tasks";
  }
}

AsyncInstallTasks::~AsyncInstallTasks() {
  // The event is manual-reset, so it stays set: RunTasks sees it before the next task, and a
  // download in progress holds the same handle. The wait comes before any member is destroyed, so
  // the handles captured by the tasks outlive every task.
  if (thread_) {
    ::SetEvent(cancel_event_.get());
    ::WaitForSingleObject(thread_.get(), INFINITE);
  }
  // The webntp and wallpaper files stay: the browser keeps using them.
  DeleteFileIfNamed(variations_path_);
  DeleteFileIfNamed(abt_path_);
  DeleteFileIfNamed(server_config_path_);
}

void AsyncInstallTasks::PrepareTasks(const BrandInfo& brand_info, const DistribParams& params,
                                     const DownloaderFactory& factory,
                                     const std::wstring& temp_folder) {
  // vup and abtup default to "1", so they are on unless the parameter says otherwise; webntp, scup
  // and pwexp are off when absent. For example, vup=0 turns variations off, a missing vup turns
  // them on, and pwexp=blue turns the wallpaper row on.
  const AsyncTaskEntry kEntries[] = {
      {"vup", "1", EntryTest::kEqualsOne, &AsyncInstallTasks::variations_path_, L"vup"},
      {"abtup", "1", EntryTest::kEqualsOne, &AsyncInstallTasks::abt_path_, L"abt"},
      {"webntp", nullptr, EntryTest::kEqualsOne, &AsyncInstallTasks::webntp_path_, L"ntp"},
      {"scup", nullptr, EntryTest::kEqualsOne, &AsyncInstallTasks::server_config_path_, L"scb"},
      {"pwexp", nullptr, EntryTest::kNotEmpty, &AsyncInstallTasks::wallpaper_bundle_path_,
       L"pwb"},
  };
  for (const AsyncTaskEntry& entry : kEntries) {
    std::string value;
    if (!params.GetParam(entry.key, &value)) {
      if (!entry.default_value) continue;
      value = entry.default_value;
    }
    const bool on = entry.test == EntryTest::kEqualsOne ? value == "1" : !value.empty();
    // Turning a row on only reserves a name. webntp gets no download task below, only its path.
    if (on) this->*entry.path = ReserveTempName(temp_folder, entry.prefix);
  }

  const HANDLE cancel = cancel_event_.get();
  if (!variations_path_.empty()) {
    // Tasks capture copies of the URL and path, never |this|, so they read no member while
    // running.
    tasks_.push_back([factory, url = brand_info.GetVariationsRequestUrl(),
                      path = variations_path_, cancel] {
      // The downloader returned by factory() lives until the end of this statement, long enough
      // for the call.
      DownloadAndSaveVariations(factory().get(), url, path, cancel);
    });
  }
  if (!abt_path_.empty()) {
    tasks_.push_back([factory, url = brand_info.GetAbtRequestUrl(), path = abt_path_, cancel] {
      DownloadAndSaveVariations(factory().get(), url, path, cancel);
    });
  }
  if (!server_config_path_.empty()) {
    tasks_.push_back([factory, brand_id = brand_info.brand_id,
                      partner_id = brand_info.partner_id, path = server_config_path_, cancel] {
      DownloadBundle(factory, GetServerConfigUrl(brand_id, partner_id), path, cancel,
                     "Failed to download server config bundle: ");
    });
  }
  std::string experiment;
  params.GetParam("pwexp", &experiment);
  // The value is read again to build the URL. A value that is not a plain piece gives no wallpaper
  // task, even though its path was reserved.
  if (!wallpaper_bundle_path_.empty() && !IsPlainUrlPathPiece(experiment)) {
    // The value is appended to the address: "@host", "/.." or "?" would
    // move the download elsewhere.
    LOG(WARNING, "PrepareTasks") << "pwexp is not a plain name; no wallpaper bundle";
  } else if (!wallpaper_bundle_path_.empty() &&
             !brand_info.preloaded_wallpapers_url.empty()) {
    // The experiment name is appended as it is: a base ending in "/bundles/" with pwexp=blue gives
    // "/bundles/blue".
    tasks_.push_back([factory, url = brand_info.preloaded_wallpapers_url, experiment,
                      path = wallpaper_bundle_path_, cancel] {
      DownloadBundle(factory, url + experiment, path, cancel,
                     "Failed to download wallpaper bundle: ");
    });
  }
}

// static
unsigned __stdcall AsyncInstallTasks::ThreadMain(void* param) {
  RunAtThreadBoundary("AsyncInstallTasks::ThreadMain",
                      [param] { static_cast<AsyncInstallTasks*>(param)->RunTasks(); });
  return 0;
}

void AsyncInstallTasks::RunTasks() {
  for (const std::function<void()>& task : tasks_) {
    // Tasks run in the order they were added (variations, ABT, server config, wallpapers), and
    // cancellation is checked only between them.
    if (IsSignalled(cancel_event_.get())) break;
    task();
  }
}

void AsyncInstallTasks::AppendPathSwitches(InstallerCommandLine* command_line) const {
  // Every path left non-empty is passed on, including webntp, which nothing here downloads.
  const std::pair<const char*, const std::wstring*> switches[] = {
      {switches::kVariationsUpdatePath, &variations_path_},
      {switches::kAbtUpdatePath, &abt_path_},
      {switches::kWebntpPath, &webntp_path_},
      {switches::kServerConfigBundlePath, &server_config_path_},
      {switches::kPreloadedWallpaperBundlePath, &wallpaper_bundle_path_},
  };
  for (const auto& [name, path] : switches) {
    if (!path->empty()) command_line->AppendSwitch(name, *path);
  }
}

#if defined(LITE_TEST_HOOKS)
bool AsyncInstallTasks::WaitForTasksForTesting(DWORD timeout_ms) const {
  // Having no thread counts as finished at once.
  return !thread_ || ::WaitForSingleObject(thread_.get(), timeout_ms) == WAIT_OBJECT_0;
}
#endif

// static
bool AsyncInstallTasks::DownloadAndSaveVariations(const std::string& url,
                                                  const std::wstring& path,
                                                  HANDLE cancel_event) {
  Downloader downloader;
  return DownloadAndSaveVariations(&downloader, url, path, cancel_event);
}

// static
bool AsyncInstallTasks::DownloadAndSaveVariations(Downloader* downloader, const std::string& url,
                                                  const std::wstring& path,
                                                  HANDLE cancel_event) {
  constexpr char kFunction[] = "DownloadAndSaveVariations";
  std::string body;
  // kSeedLimit is passed as the size limit. After a failed download |path| is never written, and
  // its reserved name was already deleted.
  if (!downloader->DownloadToString(url, cancel_event, StringDownloadSink::kSeedLimit, &body)) {
    PLOG(ERROR, kFunction) << "Failed to download variations seed: "
                           << downloader->error_stage();
    return false;
  }
  const std::string signature = downloader->GetResponseHeader("X-Seed-Signature");
  // A seed without its signature header is not saved at all.
  if (signature.empty()) {
    LOG(ERROR, kFunction) << "Failed to get variations seed signature";
    return false;
  }
  // These two headers may be missing; they are then saved as empty strings.
  const std::string last_modified = downloader->GetResponseHeader("Last-Modified");
  const std::string country = downloader->GetResponseHeader("X-Country");
  if (!SaveVariations(path, body, signature, last_modified, country)) {
    LOG(ERROR, kFunction) << "Failed to save variations in " << path;
    return false;
  }
  LOG(INFO, kFunction) << "Variations are saved in " << path;
  return true;
}

// static
bool AsyncInstallTasks::SaveVariations(const std::wstring& path, const std::string& body,
                                       const std::string& signature,
                                       const std::string& last_modified,
                                       const std::string& country) {
  constexpr char kFunction[] = "SaveVariations";
  ScopedJson object(json_object());
  if (!object) return false;
  // The seed is base64-encoded so that its binary bytes fit in a JSON string, and
  // JSON_PRESERVE_ORDER writes the members in this order.
  const std::pair<const char*, std::string> members[] = {
      {"variations_seed_base64", EncodeBase64(body)},
      {"variations_seed_signature", signature},
      {"variations_last_modified_time", last_modified},
      {"variations_country", country},
  };
  // json_object_set_new fails when json_stringn returns null. A header that is not valid UTF-8
  // therefore ends the save before any file is opened.
  for (const auto& [name, value] : members) {
    // json_stringn refuses text that is not valid UTF-8.
    if (json_object_set_new(object.get(), name, json_stringn(value.data(), value.size())) != 0) {
      LOG(ERROR, kFunction) << "Failed to serialize variations value " << name << ": " << value;
      return false;
    }
  }

  // "w+b" creates or truncates the file, and binary mode writes the bytes without newline
  // translation.
  ScopedFile file(::_wfopen(path.c_str(), L"w+b"));
  if (!file) {
    LOG(ERROR, kFunction) << "Failed to open variations file " << path;
    return false;
  }
  // No indent: one line with ", " and ": " between the parts.
  int error = json_dumpf(object.get(), file.get(), JSON_PRESERVE_ORDER);
  // A full disk often shows only when the buffer is flushed; that must not
  // pass for a saved file.
  if (error == 0 && std::fflush(file.get()) != 0) error = -1;
  if (error != 0) {
    LOG(ERROR, kFunction) << "Failed to save downloaded variations update to " << path
                          << " error=" << error;
    return false;
  }
  return true;
}

// static
std::string AsyncInstallTasks::GetServerConfigUrl(const std::string& brand_id,
                                                  const std::string& partner_id) {
  std::string query;
  // Each id is added only when it is non-empty. Brand "b1" with no partner gives "?brandID=b1",
  // and two empty ids give no query at all.
  if (!brand_id.empty()) query = "brandID=" + brand_id;
  if (!partner_id.empty()) {
    if (!query.empty()) query += "&";
    query += "partnerID=" + partner_id;
  }
  std::string url = std::string(kApiOrigin) + "/configs/all_zip";
  if (!query.empty()) url += "?" + query;
  return url;
}

}  // namespace lite
