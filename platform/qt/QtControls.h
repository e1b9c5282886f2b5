// Qt widgets bound to the platform's control models: each widget takes its model's state and
// follows its changes; user actions go back to the model (clicks through Platform::Guarded).
// Also the window font, the Qt answers for the file dialogs and message boxes, and the system
// clipboard.
#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <string>

#include "platform/qt/QtText.h"
#include "platform/widgets/Clipboard.h"
#include "platform/widgets/Forms.h"

namespace PlatformQt {

// The windows' font: "IPAPGothic" (falls back to the system sans) at the given font height
// (negative: character height in pixels, so -12 is 9 points; positive: cell height).
QFont WindowFont(int height = -12);

// A push button showing `model` (caption, bounds, enabled); a click runs model.Click().
QPushButton* MakeButton(QWidget* parent, Platform::TButton& model);

// A multi-line text widget showing `model`; the user's typing goes back into the model.
QPlainTextEdit* MakeMemo(QWidget* parent, Platform::TMemo& model);

// Installs the Qt file dialog as the file-dialog executor and the Qt message box as the
// message-box handler. Called once by the program after the QApplication exists.
void InstallQtDialogs();

// Installs the system clipboard (QGuiApplication::clipboard(), its plain text) as the
// clipboard handler; returns the handler it replaces. Called once by the program after the
// QApplication exists.
Platform::TClipboardHandler InstallQtClipboard();

// The Qt name-filter list for a "description|pattern|..." filter (empty when none).
QStringList QtNameFilters(const std::string& filter);

}  // namespace PlatformQt
