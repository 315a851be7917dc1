#ifndef LITE_INSTALL_ADMIN_ONLY_COPY_H_
#define LITE_INSTALL_ADMIN_ONLY_COPY_H_

#include <string>

namespace lite {

// What the elevated copy does with files a user-level process named: it runs
// or hands on only its own copies, kept where the user cannot change them.

// A fresh folder under the system's temporary folder (%SystemRoot%\Temp)
// whose access list lets only administrators and the system in. Removed,
// with everything in it, when the object goes.
class AdminOnlyFolder {
 public:
  AdminOnlyFolder();
  AdminOnlyFolder(const AdminOnlyFolder&) = delete;
  AdminOnlyFolder& operator=(const AdminOnlyFolder&) = delete;
  ~AdminOnlyFolder();

  bool valid() const { return !path_.empty(); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// "X:\..." on a drive that is not a network drive: not UNC, not a device or
// "\\?\" path, not relative, no "." or ".." component, no stream name.
bool IsLocalDrivePath(const std::wstring& path);

// |path| is a local drive path inside |folder| (a path ending in a
// separator or not), compared without regard to case.
bool IsInsideFolder(const std::wstring& path, const std::wstring& folder);

enum class CopyResult { kCopied, kMissing, kRefused };

// Copies |source| to |target| (created new): |source| is opened without
// following a reparse point and only if the path resolves to itself, so a
// junction on the way or a link cannot make us read from elsewhere.
CopyResult CopyWithoutFollowingLinks(const std::wstring& source, const std::wstring& target);

}  // namespace lite

#endif  // LITE_INSTALL_ADMIN_ONLY_COPY_H_
