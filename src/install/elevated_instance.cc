/*
 * Runs in the elevated copy of the installer: it waits for the parent's go event, then reads the
 * delayed parameters from the shared section, copies every named file into an administrators-only
 * folder, checks the archive's signature on a locked copy and runs the setup from it. The
 * handshake id from the command line names the events the parent created, and the parent's handle
 * lets the wait end if it exits. Each refusal returns EXIT_ELEVATED_FAILURE before the setup runs.
 */
#include "install/elevated_instance.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "base/string_conversion.h"
#include "install/admin_only_copy.h"
#include "install/delayed_params.h"
#include "install/elevated_installer_process.h"
#include "install/elevated_progress_proxy.h"
#include "install/installer.h"
#include "logging/log_record.h"
#include "process/exit_codes.h"
#include "process/installer_command_line.h"
#include "process/switches.h"
#include "trust/verify_module.h"

namespace lite {
namespace {

constexpr char kFunction[] = "ExecuteAsAdmin";

// Digits only, within 32 bits.
bool ParseUnsignedDecimal(const std::wstring& text, uint32_t* value) {
  // At most 10 digits cannot overflow 64 bits; 9999999999 then fails the 32-bit check against
  // 4294967295.
  if (text.empty() || text.size() > 10) return false;
  uint64_t result = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    result = result * 10 + static_cast<uint64_t>(c - L'0');
  }
  if (result > UINT32_MAX) return false;
  *value = static_cast<uint32_t>(result);
  return true;
}

// Data files are taken only from the user's temporary folder, where the
// installer put them, and handed on as copies in |folder|. A missing one is
// left out, as the parent would have; any other fault stops the run.
bool CopyDataFiles(const std::wstring& folder, DelayedParams* params) {
  // The archive path is not here; it reaches the setup as its program and is copied separately.
  std::wstring* const paths[] = {
      &params->clids_file_path,    &params->clids_searchband_file_path,
      &params->zelmar_website_icon_file_path, &params->installer_data_path,
      &params->brand_package_path, &params->partner_package_path,
      &params->partner_package_override_path,
  };
  const std::wstring temp = GetTempFolder();
  int index = 0;
  for (std::wstring* path : paths) {
    // Counted before the empty check, so each file keeps its position number: the installer data
    // file is always 4_.
    ++index;
    if (path->empty()) continue;
    if (!IsInsideFolder(*path, temp)) {
      LOG(ERROR, kFunction) << "Refused data file outside the temporary folder: "
                            << WideToUTF8(*path);
      return false;
    }
    // Numbered: two files of one name must not meet in the copy's folder.
    const std::wstring copy = folder + L"\\" + NumberToWide(index) + L"_" + BaseName(*path);
    switch (CopyWithoutFollowingLinks(*path, copy)) {
      case CopyResult::kCopied:
        *path = copy;
        break;
      case CopyResult::kMissing:
        LOG(WARNING, kFunction) << "Data file " << WideToUTF8(*path) << " does not exist";
        // Cleared so AmendSetupCommandLine passes no switch for it.
        path->clear();
        break;
      case CopyResult::kRefused:
        PLOG(ERROR, kFunction) << "Cannot copy data file " << WideToUTF8(*path);
        return false;
    }
  }
  return true;
}

}  // namespace

int ExecuteAsAdmin(const InstallerCommandLine& command_line) {
  const std::wstring setup_text = command_line.GetSwitchValue(switches::kSetupCmdLine);
  const std::string parent_text =
      command_line.GetSwitchValueASCII(switches::kParentInstallerProcessId);
  uint32_t parent_id = 0;
  if (!ParseUnsignedDecimal(UTF8ToWide(parent_text), &parent_id)) {
    PLOG(ERROR, kFunction) << "Suspicious process id=" << parent_text;
    parent_id = 0;
  }
  // SYNCHRONIZE is all the wait below needs.
  const ScopedHandle parent(::OpenProcess(SYNCHRONIZE, TRUE, parent_id));

  LOG(INFO, kFunction) << "Start installer as admin";
  const std::string handshake = command_line.GetSwitchValueASCII(switches::kElevationHandshake);
  if (!IsHandshakeId(handshake)) {
    // The logged text is capped at the id length.
    LOG(ERROR, kFunction) << "Suspicious handshake id=" << handshake.substr(0, kHandshakeIdLength);
    return EXIT_ELEVATED_FAILURE;
  }
  InstallerCommandLine setup = InstallerCommandLine::FromString(setup_text);
  const ScopedHandle go(::OpenEventA(SYNCHRONIZE, FALSE, ElevatedGoEventName(handshake).c_str()));
  const ScopedHandle cancel(
      ::OpenEventA(SYNCHRONIZE, FALSE, ElevatedCancelEventName(handshake).c_str()));

  HANDLE handles[] = {go.get(), cancel.get(), parent.get()};
  const DWORD wait = ::WaitForMultipleObjects(3, handles, FALSE, INFINITE);
  // Only the go event proceeds; cancel, the parent's exit or a failed wait all stop here.
  if (wait != WAIT_OBJECT_0) {
    PLOG(ERROR, kFunction) << "Installer started as admin has been unexpectedly synced, wr="
                           << wait;
    return EXIT_ELEVATED_FAILURE;
  }

  // Every path below comes from a section any process of this image can
  // write. Only copies of the files, in a folder the user cannot change,
  // are verified, run or handed to the setup.
  AdminOnlyFolder folder;
  if (!folder.valid()) return EXIT_ELEVATED_FAILURE;
  // Read only after go, the single point that orders this reader after the parent's write.
  DelayedParams params = DelayedParams::Read();
  if (!CopyDataFiles(folder.path(), &params)) return EXIT_ELEVATED_FAILURE;
  // Amended before the archive is checked, because the delayed archive path replaces the program.
  params.AmendSetupCommandLine(&setup);
  const std::wstring archive = setup.GetProgram();
  if (!IsLocalDrivePath(archive)) {
    LOG(ERROR, kFunction) << "Refused browser archive path: " << WideToUTF8(archive);
    return EXIT_ELEVATED_FAILURE;
  }
  const std::wstring copy = folder.path() + L"\\" + BaseName(archive);
  switch (CopyWithoutFollowingLinks(archive, copy)) {
    case CopyResult::kCopied:
      break;
    case CopyResult::kMissing:
      PLOG(ERROR, kFunction) << "Browser archive " << WideToUTF8(archive) << " does not exist";
      return EXIT_ELEVATED_FAILURE;
    case CopyResult::kRefused:
      PLOG(ERROR, kFunction) << "Cannot copy browser archive " << WideToUTF8(archive);
      return EXIT_ELEVATED_FAILURE;
  }
  // Held against writes and deletion from the check until the setup ends.
  const ScopedHandle lock(::CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_EXECUTE,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock.is_valid()) {
    PLOG(ERROR, kFunction) << "Cannot lock file: " << WideToUTF8(copy);
    return EXIT_ELEVATED_FAILURE;
  }
  if (!VerifySignedModule(copy)) {
    PLOG(ERROR, kFunction) << "Module verification failed: " << WideToUTF8(archive);
    return EXIT_ELEVATED_FAILURE;
  }
  // The setup runs the verified copy, never the original path.
  setup.SetProgram(copy);

  uint32_t window = 0;
  // On a missing or bad value the window stays 0, a null handle for the proxy.
  ParseUnsignedDecimal(setup.GetSwitchValue(switches::kProgressWindow), &window);
  ElevatedProgressProxy proxy(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
  auto installer = std::make_unique<Installer>(&proxy, nullptr, nullptr, false, command_line);
  const bool result = installer->RunModule(copy, setup);
  LOG(INFO, kFunction) << "RunModule results: success=" << (result ? 1 : 0);
  // The installer is destroyed before the copied files and folder go out of scope.
  installer.reset();
  return result ? EXIT_ELEVATED_SUCCESS : EXIT_ELEVATED_FAILURE;
}

}  // namespace lite
