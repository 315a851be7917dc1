/*
 * Builds the key-value maps that describe each installer stage, from start and download through
 * verification and the setup run to dialog clicks, and builds the URL of the separate install
 * report. Every builder returns a new map. DurationSeconds turns microsecond durations into whole
 * seconds, and RedirectHost and EscapeAttemptUrl shape URLs before they go into a download
 * attempt.
 */
#include "net/installer_events.h"

#include <windows.h>
#include <wininet.h>

#include <cmath>
#include <limits>

#include "base/string_conversion.h"
#include "config/service_hosts.h"
#include "net/install_stat_text.h"

namespace lite {
namespace {

// A canonical URL too long for this buffer makes RedirectHost fail, and the attempt then carries
// no redirect field.
constexpr DWORD kUrlBufferChars = 2084;
constexpr wchar_t kDialogWindow[] = L"liteinstall";

std::wstring SetupAction(const std::wstring& old_version) {
  return old_version.empty() ? L"setup" : L"update";
}

bool IsSetupSuccessCode(int exit_code) {
  // Exit codes 1, 3 and 5 count as success; any other code is reported as the error of a direct
  // run.
  return exit_code == 1 || exit_code == 3 || exit_code == 5;
}

}  // namespace

// The int64 limits pass through unscaled; other values are truncated toward zero, so 2,500,000
// gives 2 and -1,500,000 gives -1.
int64_t DurationSeconds(int64_t microseconds) {
  if (microseconds == std::numeric_limits<int64_t>::min() ||
      microseconds == std::numeric_limits<int64_t>::max()) {
    return microseconds;
  }
  return microseconds / 1000000;
}

// dpi is the scale as a rounded percent, so 1.25 gives 125; resolution reads like "1920x1080".
StatisticsEvent InstallerStartedEvent(double scale_factor, int screen_width, int screen_height) {
  return {{"action", L"installer_started"},
          {"dpi", NumberToWide(std::lround(scale_factor * 100.0))},
          {"resolution", NumberToWide(screen_width) + L"x" + NumberToWide(screen_height)}};
}

StatisticsEvent InstallerStartedEventForThisScreen(double scale_factor) {
  return InstallerStartedEvent(scale_factor, ::GetSystemMetrics(SM_CXSCREEN),
                               ::GetSystemMetrics(SM_CYSCREEN));
}

StatisticsEvent DownloadStartedEvent() {
  return {{"action", L"download"}, {"stage", L"started"}};
}

StatisticsEvent DownloadAttemptEvent(const DownloadAttemptResult& attempt) {
  StatisticsEvent event = {
      {"action", L"download_attempt"},
      {"status", attempt.success ? L"success" : L"failed"},
      {"attempt_number", NumberToWide(attempt.attempt_number)},
      {"downloaded_size", NumberToWide(attempt.downloaded_size)},
      {"total_size", NumberToWide(attempt.total_size)},
  };
  // error appears only on failure, url only when one is given, redirect only when a host can be
  // taken from it, and x64 only when set.
  if (!attempt.success) event["error"] = UTF8ToWide(attempt.error_stage);
  if (!attempt.url.empty()) event["url"] = EscapeAttemptUrl(attempt.url);
  if (!attempt.redirect_url.empty()) {
    const std::wstring host = RedirectHost(attempt.redirect_url);
    if (!host.empty()) event["redirect"] = host;
  }
  if (attempt.x64) event["x64"] = L"1";
  return event;
}

StatisticsEvent DownloadErrorEvent(int attempt_number, const std::string& error_stage) {
  // Attempt 2 at stage "connect" gives error "attempt-2-connect"; GetQueryUrl later turns its
  // hyphens into underscores.
  return {{"action", L"download"},
          {"stage", L"error"},
          {"error", L"attempt-" + NumberToWide(attempt_number) + L"-" +
                        UTF8ToWide(error_stage)}};
}

StatisticsEvent DownloadFinishedEvent(int64_t download_time_us) {
  return {{"action", L"download"},
          {"stage", L"finished"},
          {"download_time", NumberToWide(DurationSeconds(download_time_us))}};
}

StatisticsEvent ArchiveLockFailedEvent() {
  return {{"action", L"setup_arc_lock"}, {"stage", L"error"}};
}

StatisticsEvent VerificationFailedEvent() {
  return {{"action", L"verification"}, {"stage", L"error"}};
}

StatisticsEvent SetupLaunchedEvent(const std::wstring& old_version, const SetupRunKind& kind) {
  // Prompts off wins over elevation, giving "100"; otherwise "1" for an elevated instance, else
  // "0". The action is "setup" with no old version and "update" with one.
  const wchar_t* uac = kind.uac_prompts_off ? L"100" : kind.elevated_instance ? L"1" : L"0";
  return {{"action", SetupAction(old_version)}, {"stage", L"setup_exe_launched"}, {"uac", uac}};
}

StatisticsEvent SetupExitedEvent(const std::wstring& old_version, bool elevated_instance,
                                 bool run_succeeded, int exit_code, int64_t install_time_us) {
  StatisticsEvent event = {
      {"action", SetupAction(old_version)},
      {"stage", L"setup_exe_exited"},
      {"setup_time", NumberToWide(DurationSeconds(install_time_us))},
  };
  // The elevated instance keeps the setup's code to itself, so only a
  // direct run can report it.
  if (!run_succeeded) {
    // A setup that never started reports FailedToStart whatever the code; an elevated run that did
    // start reports no error field.
    event["error"] = L"FailedToStart";
  } else if (!elevated_instance && !IsSetupSuccessCode(exit_code)) {
    event["error"] = NumberToWide(exit_code);
  }
  return event;
}

StatisticsEvent InstallButtonClickedEvent() {
  return {{"action", L"install_browser_button_clicked"}};
}

StatisticsEvent ButtonClickedEvent(const std::string& button_name) {
  return {{"clicked_button", UTF8ToWide(button_name)}, {"dialog_window", kDialogWindow}};
}

StatisticsEvent LinkClickedEvent(const std::wstring& address) {
  return {{"clicked_link", address}, {"dialog_window", kDialogWindow}};
}

StatisticsEvent CheckBoxChosenEvent(const std::string& check_box_name) {
  return {{"choosen_checkbox", UTF8ToWide(check_box_name)}, {"dialog_window", kDialogWindow}};
}

std::wstring EscapeAttemptUrl(const std::wstring& url) {
  // Escapes twice, so the percent signs made by the first pass are escaped again by the second; a
  // space goes to %20 and then to %2520.
  return WidenBytes(PercentEscapeUnreserved(PercentEscapeUnreserved(WideToUTF8(url))));
}

std::wstring RedirectHost(const std::wstring& redirect_url) {
  wchar_t canonical[kUrlBufferChars];
  DWORD canonical_chars = kUrlBufferChars;
  // The URL is canonicalized before cracking; if either call fails the host is empty, and
  // DownloadAttemptEvent leaves it out.
  if (!::InternetCanonicalizeUrlW(redirect_url.c_str(), canonical, &canonical_chars,
                                  ICU_BROWSER_MODE)) {
    return std::wstring();
  }
  // Zeroed so the length search finds a terminator even if cracking writes no host.
  wchar_t host[kUrlBufferChars] = {};
  URL_COMPONENTSW components = {};
  components.dwStructSize = sizeof(components);
  components.lpszHostName = host;
  components.dwHostNameLength = kUrlBufferChars;
  if (!::InternetCrackUrlW(canonical, 0, ICU_DECODE, &components)) return std::wstring();
  return std::wstring(host, ::wcsnlen(host, kUrlBufferChars));
}

std::wstring InstallReportResult(int cancel_count, bool success) {
  // Any cancel outranks the outcome.
  if (cancel_count > 0) return L"cancelled";
  return success ? L"success" : L"failed";
}

std::wstring BuildInstallReportUrl(const std::wstring& report_id, const std::wstring& result,
                                   int64_t total_time_us, int64_t download_time_us,
                                   int64_t install_time_us) {
  // Id "abc", success and a total of 12,400,000 µs give "...?ui=abc&result=success&time=12"; the
  // two stage times are added only when nonzero, and a stage under one second still shows 0.
  std::wstring url = UTF8ToWide(kReportOrigin) + L"/get/browser/install?ui=" + report_id +
                     L"&result=" + result +
                     L"&time=" + NumberToWide(DurationSeconds(total_time_us));
  if (download_time_us != 0) {
    url += L"&download_time=" + NumberToWide(DurationSeconds(download_time_us));
  }
  if (install_time_us != 0) {
    url += L"&install_time=" + NumberToWide(DurationSeconds(install_time_us));
  }
  return url;
}

}  // namespace lite
