// The window pieces the forms use, without Qt: controls with bounds and an enabled state,
// buttons, the memo, the file dialogs, the modal message box, the application object with its
// default error handler, the guard every event handler runs through, and the form itself.
// platform/qt binds each of them to a real widget; tests install their own answers for the
// dialogs and capture the message boxes.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// --- Controls ---------------------------------------------------------------------------

// A control's place in its window (pixels, client coordinates) and its enabled state. The
// view that shows it listens through the change hook and re-reads everything.
class TControl {
public:
    virtual ~TControl() = default;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    void SetChangeHook(std::function<void()> hook) { changed_ = std::move(hook); }

protected:
    void Changed() const {
        if (changed_) changed_();
    }

private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    std::function<void()> changed_;
};

// A push button: caption, enabled state, click handler.
class TButton : public TControl {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // The handler the form installs; Click() runs it through Guarded, as a real click does.
    std::function<void()> OnClick;
    void Click();

private:
    std::string caption_;
};

// A multi-line text control: the program adds lines, the user may type into it.
class TMemo : public TControl {
public:
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear();
    void Add(std::string line);
    // The whole text, lines joined by "\n"; SetText splits it again (the view reports the
    // user's typing through SetTextFromView, which does not call the change hook back).
    std::string Text() const;
    void SetText(const std::string& text);
    void SetTextFromView(const std::string& text);

private:
    std::vector<std::string> lines_;
};

// --- File dialogs -----------------------------------------------------------------------

// A modal file dialog prepared by title, filter and file name right before each use.
// Filter: "description|pattern" pairs joined by '|' (empty: no filter; then a wildcard file
// name such as "*.csv" selects the files listed). Execute() returns true with FileName() set
// to the chosen full path, false when the user cancels. It runs through the installed
// executor (the Qt dialog in the program, a scripted answer in tests).
class TFileDialog {
public:
    enum class TKind { Open, Save };

    explicit TFileDialog(TKind kind) : kind_(kind) {}
    TKind Kind() const { return kind_; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }

    bool Execute();

private:
    TKind kind_;
    std::string title_, filter_, fileName_;
};

// The open dialog: the chosen file need not exist.
class TOpenDialog : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(TKind::Open) {}
};

// The save dialog: an existing file is chosen without a question about overwriting it.
class TSaveDialog : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(TKind::Save) {}
};

// Shows the dialog modally; sets its FileName and returns true when the user chose a file.
// Without an executor every dialog is cancelled.
using TFileDialogExecutor = std::function<bool(TFileDialog& dialog)>;
void SetFileDialogExecutor(TFileDialogExecutor executor);

// --- Message boxes and the default error handler ----------------------------------------

// The modal message box with an OK button, titled with the application's title.
void ShowMessage(const std::string& text);

// How a message box is shown: the Qt box in the program, a recorder in tests.
struct TMessageBox {
    enum class TIcon { None, Error };
    std::string Title;
    std::string Text;
    TIcon Icon = TIcon::None;
};
using TMessageBoxHandler = std::function<void(const TMessageBox& box)>;
// Installs the handler; returns the one it replaces. Without a handler the box goes to
// standard error.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// The application object: its title and its default error handler.
class TApplication {
public:
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Shows the error's message in a modal box with an error icon, titled with the
    // application's title; a full stop is appended when the message's last character sorts
    // after the full stop ('.').
    void HandleException(const std::exception& error) const;

private:
    std::string title_ = "magest";
};

extern TApplication Application;

// The text the default error handler shows for a message.
std::string ErrorBoxText(const std::string& message);

// Runs an event handler so that no exception escapes into the event loop: an error it
// raises goes to Application.HandleException, and the program goes on.
void Guarded(const std::function<void()>& handler);

// --- Forms ------------------------------------------------------------------------------

enum class TWindowState { wsNormal, wsMaximized };

// What a form asks of the window that shows it (platform/qt/QtForm).
class TFormHost {
public:
    virtual ~TFormHost() = default;
    virtual void FormChanged() = 0;  // caption, bounds or window state changed
    virtual void CloseForm() = 0;    // close the window (its close event follows)
    virtual void RepaintForm() = 0;  // lay out and paint now
    virtual int FormClientWidth() const = 0;
    virtual int FormClientHeight() const = 0;
};

// A top-level window: caption, outer bounds, window state, client size, close.
class TForm {
public:
    virtual ~TForm() = default;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }  // outer size, frame included
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);

    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // The client area; without a window, the outer size less a nominal frame.
    int ClientWidth() const;
    int ClientHeight() const;

    // Paints the window at once (no-op without a window).
    void Repaint();

    // Asks the window to close; its close event then runs DoClose. Without a window DoClose
    // runs at once.
    void Close();
    // Runs the close handler and marks the form closed (called by the window's close event).
    void DoClose();
    bool Closed() const { return closed_; }

    // The window's handlers: OnActivate at every activation, OnClose when it closes.
    std::function<void()> OnActivate;
    std::function<void()> OnClose;
    // The handler of a file dropped on the window: one local file (not a folder), by its full
    // name. A form without it takes no drops. DropFile runs it through Guarded, as the window
    // does.
    std::function<void(const std::string& fileName)> OnDropFile;
    void DropFile(const std::string& fileName);

    void SetHost(TFormHost* host) { host_ = host; }
    TFormHost* Host() const { return host_; }

    // The frame that the nominal client size subtracts (border and title bar).
    static constexpr int kFrameWidth = 8 + 8;
    static constexpr int kFrameHeight = 8 + 8 + 23;

private:
    void Changed() {
        if (host_) host_->FormChanged();
    }
    std::string caption_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWindowState windowState_ = TWindowState::wsNormal;
    bool closed_ = false;
    TFormHost* host_ = nullptr;
};

}  // namespace Platform
