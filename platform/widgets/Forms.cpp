/*
 * Implements the state changes and event dispatch behind the widgets, apart from any real window.
 * Most setters store the new value first and then call Changed, so a view that re-reads the object
 * from its hook or host finds the new state. Clicks and dropped files run through Guarded, which
 * hands an exception to Application.HandleException and so to ShowBox. The dialog executor and the
 * box handler are shared by the whole program.
 */
#include "platform/widgets/Forms.h"

#include <cstdio>

#include "platform/Errors.h"

namespace Platform {

// --- Controls ---------------------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Changed();
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed();
}

void TButton::Click() {
    if (OnClick) Guarded(OnClick);
}

void TMemo::Clear() {
    lines_.clear();
    Changed();
}

void TMemo::Add(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
}

std::string TMemo::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return text;
}

void TMemo::SetTextFromView(const std::string& text) {
    lines_.clear();
    // Empty text means no lines; without this return the loop below would store one empty line.
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // The rest after the last newline is a line even when empty: "a\n" gives "a" and "",
            // which Text joins back to "a\n".
            lines_.push_back(text.substr(start));
            break;
        }
        lines_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void TMemo::SetText(const std::string& text) {
    SetTextFromView(text);
    Changed();
}

// --- File dialogs -----------------------------------------------------------------------

namespace {
TFileDialogExecutor gFileDialogExecutor;
TMessageBoxHandler gMessageBoxHandler;
}  // namespace

void SetFileDialogExecutor(TFileDialogExecutor executor) { gFileDialogExecutor = std::move(executor); }

bool TFileDialog::Execute() { return gFileDialogExecutor ? gFileDialogExecutor(*this) : false; }

// --- Message boxes and the default error handler ----------------------------------------

TApplication Application;

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    TMessageBoxHandler previous = std::move(gMessageBoxHandler);
    gMessageBoxHandler = std::move(handler);
    return previous;
}

static void ShowBox(const TMessageBox& box) {
    if (gMessageBoxHandler) {
        gMessageBoxHandler(box);
        return;
    }
    const std::string line = box.Title + ": " + box.Text + "\n";
    std::fputs(line.c_str(), stderr);
}

void ShowMessage(const std::string& text) { ShowBox({Application.Title(), text, TMessageBox::TIcon::None}); }

// "Disk full" becomes "Disk full.", while "Done!" stays as it is because '!' sorts before '.'. The
// cast to unsigned char matters where char is signed: UTF-8 lead and continuation bytes would
// compare as negative.
std::string ErrorBoxText(const std::string& message) {
    // The last character decides; in UTF-8 every byte of a multi-byte character is above
    // '.', so comparing the last byte compares the last character.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::HandleException(const std::exception& error) const {
    ShowBox({title_, ErrorBoxText(error.what()), TMessageBox::TIcon::Error});
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        Application.HandleException(error);
    } catch (...) {
        Application.HandleException(Exception("Unknown error"));
    }
}

// --- Forms ------------------------------------------------------------------------------

void TForm::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    Changed();
}

// Without a host, an outer width of 816 gives 816 - 16 = 800.
int TForm::ClientWidth() const { return host_ ? host_->FormClientWidth() : width_ - kFrameWidth; }

int TForm::ClientHeight() const { return host_ ? host_->FormClientHeight() : height_ - kFrameHeight; }

void TForm::Repaint() {
    if (host_) host_->RepaintForm();
}

void TForm::Close() {
    if (host_)
        host_->CloseForm();
    else
        DoClose();
}

void TForm::DropFile(const std::string& fileName) {
    // Capturing by reference is enough, since Guarded runs the lambda before it returns.
    if (OnDropFile) Guarded([&] { OnDropFile(fileName); });
}

void TForm::DoClose() {
    if (closed_) return;
    // Set before the handler runs, so a Close or DoClose made from inside OnClose returns at the
    // check above and the handler is not entered twice.
    closed_ = true;
    if (OnClose) OnClose();
}

}  // namespace Platform
