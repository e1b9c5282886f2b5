// Texts between the Qt-free code (UTF-8 std::string) and Qt (QString).
#pragma once

#include <QString>
#include <string>

namespace PlatformQt {

inline QString ToQ(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
inline std::string FromQ(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace PlatformQt
