/*
 * Reaches three shell32 association functions through pointers looked up at run time, so the
 * program still starts where an export is absent. Each method clears its out pointer, looks its
 * function up once into a function-local static, and returns kProcNotFound when the export is
 * missing.
 */
#include "system/association_shell.h"

#include "base/system_function.h"
#include "base/system_library.h"

namespace lite {
namespace {

// {973810AE-9599-4B88-9E4D-6EE98C9552DA}
constexpr IID kIEnumAssocHandlers = {
    0x973810ae, 0x9599, 0x4b88, {0x9e, 0x4d, 0x6e, 0xe9, 0x8c, 0x95, 0x52, 0xda}};

const HRESULT kProcNotFound = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

// shell32 stays loaded for the life of the process: the objects it hands
// out run its code.
HMODULE Shell32() {
  // Found once: a module that is already loaded is used as is; otherwise LoadSystemLibrary loads
  // it.
  static HMODULE shell32 = [] {
    HMODULE module = ::GetModuleHandleW(L"shell32.dll");
    return module ? module : LoadSystemLibrary(L"shell32.dll");
  }();
  return shell32;
}

}  // namespace

AssociationShell::~AssociationShell() = default;

HRESULT AssociationShell::CreateAssociationRegistration(const IID& iid, IUnknown** registration) {
  *registration = nullptr;
  static const auto create =
      LITE_SYSTEM_FUNCTION(Shell32(), SHCreateAssociationRegistration);
  if (!create) return kProcNotFound;
  return create(iid, reinterpret_cast<void**>(registration));
}

HRESULT AssociationShell::EnumHandlersForProtocol(const wchar_t* protocol,
                                                  IEnumAssocHandlers** handlers) {
  *handlers = nullptr;
  static const auto enum_handlers =
      LITE_SYSTEM_FUNCTION(Shell32(), SHAssocEnumHandlersForProtocolByApplication);
  if (!enum_handlers) return kProcNotFound;
  // This export takes the wanted interface id, so the id of IEnumAssocHandlers is passed along.
  return enum_handlers(protocol, kIEnumAssocHandlers, reinterpret_cast<void**>(handlers));
}

HRESULT AssociationShell::EnumHandlersForExtension(const wchar_t* extension,
                                                   IEnumAssocHandlers** handlers) {
  *handlers = nullptr;
  static const auto enum_handlers = LITE_SYSTEM_FUNCTION(Shell32(), SHAssocEnumHandlers);
  if (!enum_handlers) return kProcNotFound;
  // ASSOC_FILTER_NONE asks for every handler, not only the recommended ones.
  return enum_handlers(extension, ASSOC_FILTER_NONE, handlers);
}

}  // namespace lite
