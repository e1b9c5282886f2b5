// The main window's start-up, activation, row commands and close command.
#include "ui/UMain.h"

#include <charconv>
#include <cmath>

#include "platform/Fpu.h"

#ifndef MAGEST_VERSION
#define MAGEST_VERSION "0"
#endif

TForm1* Form1 = nullptr;
int MainActivated = 0;

// i in decimal, without leading zeros or blanks.
std::string IntToStr(long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string RowLabel(int row) { return " Data " + IntToStr(row); }

namespace {

// Puts `button` at its place on the form with its caption.
void Place(Platform::TButton& button, int left, int top, int width, int height, const char* caption) {
    button.SetBounds(left, top, width, height);
    button.SetCaption(caption);
}

}  // namespace

TForm1::TForm1() {
    // The layout: window and components (the four two-character captions hold an ideographic
    // space U+3000 between their characters).
    SetBounds(192, 114, 696, 480);
    SetCaption("Form1");
    Place(CloseButton, 592, 376, 75, 25, "閉じる");
    Place(AddButton, 408, 72, 75, 25, "追　加");
    Place(DelButton, 416, 144, 75, 25, "削　除");
    Place(SaveButton, 560, 72, 75, 25, "保　存");
    Place(LoadButton, 560, 144, 75, 25, "読　出");
    Place(CalcButton, 416, 376, 75, 25, "計　算");
    Memo1.SetBounds(408, 208, 249, 137);
    Memo1.SetText("Memo1");

    OnActivate = [this] { FormActivate(); };
    CloseButton.OnClick = [this] { CloseButtonClick(); };
    AddButton.OnClick = [this] { AddButtonClick(); };
    DelButton.OnClick = [this] { DelButtonClick(); };
    SaveButton.OnClick = [this] { SaveButtonClick(); };
    LoadButton.OnClick = [this] { LoadButtonClick(); };
    CalcButton.OnClick = [this] { CalcButtonClick(); };
    OnDropFile = [this](const std::string& fileName) { FormDropFile(fileName); };
    StringGrid1.OnPaste = [this] { StringGrid1Paste(); };
    StringGrid1.OnCopy = [this] { StringGrid1Copy(); };

    FormCreate();
}

void TForm1::FormCreate() {
    SetCaption("magest " MAGEST_VERSION);
    Platform::SetExtendedPrecision();
    StringGrid1.SetColCount(3);
    // 64 × 1.2 = 76.8 → 77; 77 × 1.5 = 115.5 → 116 (nearest, ties to even).
    StringGrid1.SetColWidths(0, static_cast<int>(std::lrint(StringGrid1.ColWidths(0) * 1.2L)));
    for (int k = 1; k <= 2; ++k)
        StringGrid1.SetColWidths(k, static_cast<int>(std::lrint(StringGrid1.ColWidths(0) * 1.5L)));
    StringGrid1.SetRowCount(2);
    StringGrid1.SetFontHeight(16);
    StringGrid1.SetCells(0, 1, RowLabel(1));
    StringGrid1.SetCells(1, 0, " 刺激値");
    StringGrid1.SetCells(2, 0, " 評定値");
    // One cell at a time, edited in place.
    StringGrid1.SetOptions(StringGrid1.Options() - Platform::goRangeSelect);
    StringGrid1.SetSelection(1, 1);
    StringGrid1.SetOptions(StringGrid1.Options() + Platform::goEditing);
    StringGrid1.SetEditorMode(true);
    Memo1.Clear();
    Memo1.Add("データを設定して、「計算」ボタンをクリックして下さい。");
}

void TForm1::FormActivate() {
    if (MainActivated != 0) return;
    MainActivated = 1;
    CalcButton.SetEnabled(false);
}

void TForm1::AppendBlankRow() {
    StringGrid1.SetRowCount(StringGrid1.RowCount() + 1);
    const int last = StringGrid1.RowCount() - 1;
    StringGrid1.SetCells(0, last, RowLabel(last));
    StringGrid1.SetCells(1, last, " ");
    StringGrid1.SetCells(2, last, " ");
}

// Inserts an empty row (one blank in each data cell) below the selected row.
void TForm1::AddButtonClick() {
    const int s = StringGrid1.Row();
    AppendBlankRow();
    const int last = StringGrid1.RowCount() - 1;
    // A data row other than the former last one: move the rows below it down by one.
    if (s > 0 && s < last - 1) {
        for (int a = last; a >= s + 2; --a) {
            StringGrid1.SetCells(1, a, StringGrid1.Cells(1, a - 1));
            StringGrid1.SetCells(2, a, StringGrid1.Cells(2, a - 1));
        }
        StringGrid1.SetCells(1, s + 1, " ");
        StringGrid1.SetCells(2, s + 1, " ");
    }
    CalcButton.SetEnabled(true);
}

// Deletes the selected data row, keeping at least one.
void TForm1::DelButtonClick() {
    const int s = StringGrid1.Row();
    if (StringGrid1.RowCount() > 2 && s > 0) {
        if (s < StringGrid1.RowCount() - 1) {
            for (int i = s; i <= StringGrid1.RowCount() - 2; ++i)
                for (int k = 1; k <= StringGrid1.ColCount() - 1; ++k)
                    StringGrid1.SetCells(k, i, StringGrid1.Cells(k, i + 1));
        }
        StringGrid1.SetRowCount(StringGrid1.RowCount() - 1);
        for (int i = 1; i <= StringGrid1.RowCount() - 1; ++i) StringGrid1.SetCells(0, i, RowLabel(i));
    }
    CalcButton.SetEnabled(true);
}

void TForm1::CloseButtonClick() { Close(); }
