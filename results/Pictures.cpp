#include "results/Pictures.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

namespace Results {

namespace {

// The module is looked for beside the program's executable, then in the installation's module
// folder by its path from the program's folder, then where the build made it (for the tests, which
// run the programs' code from executables of their own). Loaded once and kept.
struct TLoaded {
    const TPictureModule* module = nullptr;
    std::string problem;
};

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return {};
    const std::string exe(path, static_cast<std::size_t>(size));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

TLoaded Load() {
    // Never a bare name: that would be looked for in the current folder or the loader's paths.
    const std::string folder = ExecutableFolder();
    std::string candidates[] = {
        folder.empty() ? std::string() : folder + kPictureModuleFile,
#ifdef MAGEST_PICTURES_FROM_PROGRAM
        folder.empty() ? std::string() : folder + MAGEST_PICTURES_FROM_PROGRAM + kPictureModuleFile,
#endif
#ifdef MAGEST_PICTURES_BUILT_AT
        MAGEST_PICTURES_BUILT_AT
#endif
    };
    std::string why;
    for (const std::string& file : candidates) {
        if (file.empty() || ::access(file.c_str(), F_OK) != 0) continue;
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            why = ::dlerror();
            continue;
        }
        using TEntry = const TPictureModule* (*)();
        if (const auto entry = reinterpret_cast<TEntry>(::dlsym(handle, kPictureModuleEntry))) return {entry(), {}};
        why = file + " has no " + kPictureModuleEntry;
    }
    if (why.empty()) why = std::string(kPictureModuleFile) + " is not beside the program";
    return {nullptr, "pictures need the drawing module: " + why};
}

const TLoaded& Loaded() {
    static const TLoaded loaded = Load();
    return loaded;
}

}  // namespace

TPictures::TPictures(const char* program) {
    const TLoaded& loaded = Loaded();
    if (loaded.module == nullptr) {
        problem_ = loaded.problem;
        return;
    }
    module_ = loaded.module;
    run_ = module_->Begin(program);
    if (!module_->Ready())
        problem_ = "pictures need a QGuiApplication, and the process has another kind of application";
}

TPictures::~TPictures() {
    if (module_ != nullptr) module_->End(run_);
}

void TPictures::Save(const std::string& temporary, const std::string& path, int W, int H,
                     const TDrawPicture& draw) const {
    std::string error;
    if (module_ == nullptr || !module_->Save(temporary, W, H, draw, error))
        throw Platform::Exception(module_ == nullptr ? problem_ : Platform::NamingFile(error, temporary, path));
}

}  // namespace Results
