// The pictures of one run of a command-line program, drawn by the module that cli/PictureModule.h
// describes, loaded at the first run that draws.
#pragma once

#include <string>

#include "results/PictureModule.h"

namespace Results {

// For its lifetime: the module loaded and a run begun in it (TPictureModule::Begin).
class TPictures {
public:
    explicit TPictures(const char* program);
    ~TPictures();
    TPictures(const TPictures&) = delete;
    TPictures& operator=(const TPictures&) = delete;

    // Empty when pictures can be drawn; otherwise why they cannot.
    const std::string& Problem() const { return problem_; }

    // Draws W × H into `temporary`, the temporary file of `path` (.png or .svg, the extension
    // kept); raises Platform::Exception with the module's message, naming `path`, when it cannot.
    void Save(const std::string& temporary, const std::string& path, int W, int H, const TDrawPicture& draw) const;

private:
    const TPictureModule* module_ = nullptr;
    void* run_ = nullptr;
    std::string problem_;
};

}  // namespace Results
