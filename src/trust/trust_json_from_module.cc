/*
 * Returns the JSON resource of a module only when its signature checks out against a built-in key,
 * and an empty string, after a log line, on any failure. The module is mapped as a data image,
 * never run. Its SIGNATURE_DAT resource carries a two-byte key index and then the signature. The
 * verifier checks that signature over the TRUSTED_JSON bytes with the key the index selects.
 */
#include "trust/trust_json_from_module.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/resource_util.h"
#include "base/scoped_handle.h"
#include "logging/log_record.h"
#include "trust/built_in_key_table.h"
#include "trust/signature_verifier.h"

namespace lite {
namespace {

constexpr char kFunction[] = "GetTrustJsonFromModule";

// Accepts a drive path such as "C:\x.dll" or "C:/x.dll", or one starting with two separators such
// as "\\server\share\x.dll"; "x.dll", "\x.dll" and the drive-relative "C:x.dll" are all rejected.
bool IsAbsolutePath(const std::wstring& path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const auto drive_letter = [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  };
  if (path.size() >= 3 && drive_letter(path[0]) && path[1] == L':' && separator(path[2])) {
    return true;
  }
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace

std::string GetTrustJsonFromModule(const std::wstring& path) {
  // A path that is not absolute is refused before any load is tried.
  if (!IsAbsolutePath(path)) {
    PLOG(ERROR, kFunction) << "Attempting to GetTrustJsonFromModule at an invalid path: " << path;
    return std::string();
  }
  // Resources only: nothing of the (not yet trusted) module is executed.
  ScopedModule module(::LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE));
  if (!module) {
    PLOG(ERROR, kFunction) << "Failed to load module for GetTrustJsonFromModule: " << path;
    return std::string();
  }
  const std::string signature_data =
      LoadResourceBytes(module.get(), L"SIGNATURE.DAT", L"SIGNATURE_DAT");
  // Two bytes hold the key index, so a resource of two bytes or fewer has no signature and is
  // treated as missing.
  if (signature_data.size() <= 2) {
    PLOG(ERROR, kFunction) << "Cannot find resource " << "SIGNATURE_DAT";
    return std::string();
  }
  const std::string json = LoadResourceBytes(module.get(), L"TRUSTED.JSON", L"TRUSTED_JSON");
  if (json.empty()) {
    PLOG(ERROR, kFunction) << "Cannot find resource " << "TRUSTED_JSON";
    return std::string();
  }
  // Little-endian key index: bytes 0x05, 0x01 give 0x0105, that is 261.
  const int key_index = static_cast<uint8_t>(signature_data[0]) |
                        (static_cast<uint8_t>(signature_data[1]) << 8);
  const std::vector<uint8_t> key = BuiltInKeyTable::GetKey(key_index);
  // An empty key means the table has none for this index.
  if (key.empty()) {
    PLOG(ERROR, kFunction) << "Cannot find key";
    return std::string();
  }
  // The signature is everything after the two index bytes.
  const std::vector<uint8_t> signature(signature_data.begin() + 2, signature_data.end());
  SignatureVerifier verifier;
  const bool verified =
      verifier.Verify(signature, key, std::vector<uint8_t>(json.begin(), json.end()));
  // Cleanup runs whatever the result, before the result is acted on.
  verifier.Cleanup();
  if (!verified) {
    PLOG(ERROR, kFunction) << "Verify error";
    return std::string();
  }
  // The JSON is returned exactly as stored in the resource, byte for byte.
  return json;
}

}  // namespace lite
