/*
 * A message dialog whose first button opens a download address with the shell before ending the
 * dialog, whatever the outcome; the second ends it through the base class. Its texts come from the
 * string table in LoadContent.
 */
#include "ui/dialogs/download_failure_dialog.h"

#include <shellapi.h>

#include "base/string_conversion.h"
#include "logging/log_record.h"
#include "ui/graphics/resource_ids.h"

namespace lite {
namespace {

constexpr int kIdsErrorOccurred = 418;
constexpr int kIdsDownloadAndRepeat = 423;
constexpr int kIdsDownload = 427;
constexpr int kIdsCancel = 428;

#if defined(LITE_TEST_HOOKS)
DownloadFailureDialog::OpenFunction g_open = &::ShellExecuteW;
#else
// Fixed outside test builds, so there nothing can replace the shell call.
constexpr DownloadFailureDialog::OpenFunction g_open = &::ShellExecuteW;
#endif

}  // namespace

#if defined(LITE_TEST_HOOKS)
// static
void DownloadFailureDialog::SetOpenFunctionForTesting(OpenFunction function) {
  g_open = function ? function : &::ShellExecuteW;
}
#endif

DownloadFailureDialog::DownloadFailureDialog(uint32_t language_id,
                                             const std::string& download_address)
    : MessageDialog(language_id), download_address_(download_address) {}

void DownloadFailureDialog::OnFirstButton() {
  // Wide: the narrow call reads the UTF-8 address in the ANSI code page.
  const std::wstring address = UTF8ToWide(download_address_);
  // The HINSTANCE carries only ShellExecute's result code.
  const HINSTANCE opened = g_open(window(), L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
  // Values up to 32 are ShellExecute's error codes.
  if (reinterpret_cast<INT_PTR>(opened) <= 32) {
    LOG(ERROR, "OnFirstButton") << "Failed to open the download page, error "
                                << reinterpret_cast<INT_PTR>(opened);
  }
  ::EndDialog(window(), IDC_FIRST_BUTTON);
}

void DownloadFailureDialog::LoadContent() {
  // First: the base loads the background picture that the window and the shadow are sized from.
  MessageDialog::LoadContent();
  SetText(IDC_TITLE, kIdsErrorOccurred);
  SetText(IDC_BODY, kIdsDownloadAndRepeat);
  SetText(IDC_FIRST_BUTTON, kIdsDownload);
  SetText(IDC_SECOND_BUTTON, kIdsCancel);
}

}  // namespace lite
