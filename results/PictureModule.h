// The drawing of picture files lives in a module of its own, libmagest_pictures.so, which the
// command-line programs load only when a run draws: Qt Gui and Svg, whose libraries take most of
// the start-up of a short run, are then loaded only by the runs that need them. This header is
// what the module and its loader (cli/Pictures) share; it needs no Qt.
#pragma once

#include <functional>
#include <string>

#include "platform/widgets/Canvas.h"

namespace Results {

using TDrawPicture = std::function<void(Platform::TCanvas&)>;

// The module's functions, from its one exported C function (kPictureModuleEntry).
struct TPictureModule {
    // Starts what pictures need for a run: a QGuiApplication when the process has none (on the
    // offscreen platform unless QT_QPA_PLATFORM names another), with only Qt's critical and fatal
    // messages reaching standard error, as "PROGRAM: Qt: message". End undoes it.
    void* (*Begin)(const char* program);
    void (*End)(void* run);
    // Whether pictures can be drawn: the process has a QGuiApplication.
    bool (*Ready)();
    // Runs draw on a canvas of W × H pixels and writes the picture to `path` (.png or .svg, in any
    // case). False with a message in `error` when it cannot (see PlatformQt::SavePicture).
    bool (*Save)(const std::string& path, int W, int H, const TDrawPicture& draw, std::string& error);
};

inline constexpr const char* kPictureModuleFile = "libmagest_pictures.so";
inline constexpr const char* kPictureModuleEntry = "MagestPictureModule";

}  // namespace Results
