// Paste and copy in the main window's grid: a table text from the clipboard (rows of cells
// separated by tabs or commas, as spreadsheets and comma-separated files give them) goes into
// the grid from the selected cell on, adding data rows as the add command does; the selected
// cells go to the clipboard as tab-separated text.
#include <algorithm>

#include "platform/widgets/Clipboard.h"
#include "ui/UMain.h"

namespace {

// Row 0 holds the headers and column 0 the row labels, fixed or not (a failed load leaves no
// fixed row): a paste never writes them.
constexpr int kFirstDataRow = 1;
constexpr int kFirstDataCol = 1;

}  // namespace

std::string PasteTooWideMessage(int columns, int fit) {
    return "貼り付けできません。クリップボードの表は" + IntToStr(columns) + "列ありますが、選択したセルから右には" +
           IntToStr(fit) + "列しか入りません。";
}

void TForm1::PasteText(const std::string& text) {
    const Platform::TTableText table = Platform::SplitTableText(text);
    if (table.empty()) return;
    const int top = std::max(StringGrid1.Row(), kFirstDataRow);
    const int left = std::max(StringGrid1.Col(), kFirstDataCol);
    // The whole text is checked before the grid is touched.
    const int width = Platform::TableWidth(table);
    const int fit = StringGrid1.ColCount() - left;
    if (width > fit) {
        Platform::ShowMessage(PasteTooWideMessage(width, fit));
        return;
    }
    const int rows = static_cast<int>(table.size());
    while (StringGrid1.RowCount() < top + rows) AppendBlankRow();
    for (int r = 0; r < rows; ++r) {
        const std::vector<std::string>& cells = table[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < cells.size(); ++c)
            StringGrid1.SetCells(left + static_cast<int>(c), top + r, cells[c]);
    }
    CalcButton.SetEnabled(true);
}

std::string TForm1::CopyText() const { return Platform::GridRectText(StringGrid1, StringGrid1.Selection()); }

void TForm1::StringGrid1Paste() { PasteText(Platform::ClipboardText()); }

void TForm1::StringGrid1Copy() { Platform::SetClipboardText(CopyText()); }
