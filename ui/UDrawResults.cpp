/*
 * Carries a results window from creation to close. CreateAndShowGraphWindow builds a form from the
 * current analysis and passes it to the ShowGraphWindow hook. The first activation sizes and draws
 * the image; closing the form closes the main one.
 */
#include "ui/UDrawResults.h"

TFormLS* FormLS = nullptr;
int GraphActivated = 0;

TFormLS::TFormLS(TGraphData data, Platform::TForm* mainForm) : data_(std::move(data)), mainForm_(mainForm) {
    SetBounds(192, 114, 330, 328);
    SetCaption("Least Squares Estimation");
    CloseButton.SetBounds(184, 192, 75, 25);
    CloseButton.SetCaption("閉じる");
    Image1.SetBounds(24, 152, 105, 105);
    OnActivate = [this] { FormActivate(); };
    OnClose = [this] { FormClose(); };
    CloseButton.OnClick = [this] { CloseButtonClick(); };
}

void TFormLS::FormActivate() {
    // Each window draws its own calculation once, at its first activation.
    if (drawn_) return;
    // Set before the repaints below, so an activation arriving during them returns at once.
    drawn_ = true;
    GraphActivated = 1;

    SetWindowState(Platform::TWindowState::wsMaximized);
    Repaint();
    // Measured after maximising: a client width of 1000 puts the 75-wide button at 925.
    CloseButton.SetTop(0);
    CloseButton.SetLeft(ClientWidth() - CloseButton.Width());
    Image1.SetBounds(0, CloseButton.Height(), ClientWidth(), ClientHeight() - CloseButton.Height());
    Repaint();

    DrawResults(Image1.Canvas(), Image1.Width(), Image1.Height(), data_);
}

void TFormLS::FormClose() {
    if (mainForm_ != nullptr) mainForm_->Close();
}

void TFormLS::CloseButtonClick() { Close(); }

std::function<void(TFormLS& form)> ShowGraphWindow;

void CreateAndShowGraphWindow(Platform::TForm& mainForm) {
    // The windows live until the program ends, as the application owns them.
    static std::vector<std::unique_ptr<TFormLS>> windows;
    // Growing the vector moves only the pointers, so earlier forms keep the addresses their
    // handlers captured.
    windows.push_back(std::make_unique<TFormLS>(TGraphData::FromAnalysis(), &mainForm));
    FormLS = windows.back().get();
    if (ShowGraphWindow) ShowGraphWindow(*FormLS);
}
