// Finding and loading the window module.
#include "tools/play/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/hosts/window/window_module.h"
#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

// Only beside the program and where the install put it: the module is code,
// so no setting or search path of the user's chooses it.
fs::path module_path() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) throw ToolError("cannot find the window module: where is relief-tool? (" + error.message() + ")");
  const fs::path beside = program.parent_path() / kWindowModuleFile;
  if (fs::exists(beside, error)) return beside;
  return (program.parent_path() / RELIEF_WINDOW_MODULE_DIR / kWindowModuleFile).lexically_normal();
}

WindowModuleEntry load_entry() {
  const fs::path path = module_path();
  // Never closed: SDL keeps threads and handlers of its own in it until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw ToolError(std::string("cannot load the window host: ") + dlerror());
  void* entry = dlsym(module, kWindowModuleEntry);
  if (entry == nullptr) throw ToolError("'" + path.string() + "' is not relief's window module");
  return reinterpret_cast<WindowModuleEntry>(entry);
}

}  // namespace

int run_in_window_module(const PcProgram& program, const PcConfig& config, const WindowOptions& options) {
  return load_entry()(program, config, options);
}

}  // namespace relief::tool
