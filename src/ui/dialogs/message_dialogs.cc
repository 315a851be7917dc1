/*
 * Maps an install outcome to the dialog that reports it, builds that dialog as a temporary and
 * runs it to the end, returning its EndDialog value. The string ids below are looked up in the
 * dialog's language by SetText. The failure and newer-version dialogs go through RunOver so they
 * open in front of their owner; the disk-space notice has no owner.
 */
#include "ui/dialogs/message_dialogs.h"

#include <utility>

#include "install/installer_observer.h"
#include "ui/dialogs/crypto_pro_dialog.h"
#include "ui/dialogs/download_failure_dialog.h"
#include "ui/dialogs/notice_dialog.h"
#include "ui/dialogs/two_texts_dialog.h"

namespace lite {
namespace {

// String ids in the dialog's language; each is passed as a heading, body or button text.
constexpr int kIdsErrorOccurred = 418;
constexpr int kIdsMachineTypeMismatch = 421;
constexpr int kIdsAlreadyInstalled = 422;
constexpr int kIdsNewerVersionInstalled = 424;
constexpr int kIdsUninstallFirst = 425;
constexpr int kIdsOk = 429;
constexpr int kIdsNotEnoughDiskSpace = 438;
constexpr int kIdsFreeUpSpace = 439;

}  // namespace

INT_PTR RunInstallFailureDialog(int failure_type, uint32_t language_id,
                                const std::string& download_address, HWND owner,
                                std::function<void()> once_shown) {
  switch (failure_type) {
    // No failure: nothing is shown, and 0 is returned.
    case 0:
      return 0;
    case kInstallFailedCryptoPro:
      return CryptoProDialog(language_id).RunOver(owner, std::move(once_shown));
    case kInstallFailedMachineType:
      // Machine-type and already-installed failures share the error heading and differ only in the
      // body.
      return TwoTextsDialog(language_id, kIdsErrorOccurred, kIdsMachineTypeMismatch)
          .RunOver(owner, std::move(once_shown));
    case kInstallFailedAlreadyInstalled:
      return TwoTextsDialog(language_id, kIdsErrorOccurred, kIdsAlreadyInstalled)
          .RunOver(owner, std::move(once_shown));
    default:
      // Every other value, known or not, offers the download page.
      return DownloadFailureDialog(language_id, download_address)
          .RunOver(owner, std::move(once_shown));
  }
}

INT_PTR RunNewerVersionNotice(uint32_t language_id, HWND owner,
                              std::function<void()> once_shown) {
  return NoticeDialog(language_id, kIdsNewerVersionInstalled, kIdsUninstallFirst, kIdsOk)
      .RunOver(owner, std::move(once_shown));
}

INT_PTR RunNotEnoughDiskSpaceNotice(uint32_t language_id) {
  // RunModal(nullptr) is used because no window exists yet to own it.
  return NoticeDialog(language_id, kIdsNotEnoughDiskSpace, kIdsFreeUpSpace, kIdsOk)
      .RunModal(nullptr);
}

}  // namespace lite
