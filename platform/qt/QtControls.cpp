/*
 * Binds platform control models to Qt widgets and supplies Qt dialogs, message boxes and clipboard
 * access through handlers installed in the platform layer. Each widget factory copies the model's
 * state into the widget, then registers the same refresh as the model's change hook, while Qt
 * signals carry user actions back. The widgets keep references to their models, so a model must
 * outlive its widget. File dialogs and message boxes run modally and return once the user has
 * answered.
 */
#include "platform/qt/QtControls.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/qt/QtCanvas.h"

namespace PlatformQt {

QFont WindowFont(int height) { return TQPainterCanvas::FontForHeight(height); }

QPushButton* MakeButton(QWidget* parent, Platform::TButton& model) {
    auto* button = new QPushButton(parent);
    auto refresh = [button, &model] {
        button->setText(ToQ(model.Caption()));
        button->setGeometry(model.Left(), model.Top(), model.Width(), model.Height());
        button->setEnabled(model.Enabled());
    };
    refresh();
    model.SetChangeHook(refresh);
    QObject::connect(button, &QPushButton::clicked, button, [&model] { model.Click(); });
    // The hook holds a raw pointer to the button, so it is cleared on destruction; otherwise a
    // later model change would call into a deleted widget.
    QObject::connect(button, &QObject::destroyed, [&model] { model.SetChangeHook({}); });
    return button;
}

QPlainTextEdit* MakeMemo(QWidget* parent, Platform::TMemo& model) {
    auto* memo = new QPlainTextEdit(parent);
    // setPlainText emits textChanged before it returns; this flag keeps that echo from reaching
    // the model as typing. It is shared because both lambdas outlive this function.
    auto updating = std::make_shared<bool>(false);
    auto refresh = [memo, &model, updating] {
        *updating = true;
        memo->setGeometry(model.Left(), model.Top(), model.Width(), model.Height());
        memo->setEnabled(model.Enabled());
        // Replacing the text resets the cursor and undo history, so a refresh that finds the text
        // equal leaves it alone.
        if (FromQ(memo->toPlainText()) != model.Text()) memo->setPlainText(ToQ(model.Text()));
        *updating = false;
    };
    refresh();
    model.SetChangeHook(refresh);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, &model, updating] {
        if (!*updating) model.SetTextFromView(FromQ(memo->toPlainText()));
    });
    QObject::connect(memo, &QObject::destroyed, [&model] { model.SetChangeHook({}); });
    return memo;
}

QStringList QtNameFilters(const std::string& filter) {
    // "description|pattern|description|pattern"; Qt wants "description (pattern pattern)".
    QStringList parts = ToQ(filter).split(QLatin1Char('|'));
    QStringList result;
    // Takes the parts in pairs: "Data|*.csv;*.txt" gives "Data (*.csv *.txt)", and "Text
    // (*.txt)|*.txt" stays "Text (*.txt)". A last part without a partner is dropped, so an empty
    // filter, which splits into one empty part, gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            result << description;
        else
            result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

namespace {

bool HasWildcard(const QString& name) { return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')); }

bool ExecuteQtFileDialog(Platform::TFileDialog& model) {
    QFileDialog dialog(QApplication::activeWindow(), ToQ(model.Title()));
    const bool save = model.Kind() == Platform::TFileDialog::TKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog insists that the file exists; the save dialog overwrites silently.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = QtNameFilters(model.Filter());
    const QString name = ToQ(model.FileName());
    // A wildcard file name without a filter selects the files listed.
    if (filters.isEmpty() && HasWildcard(name)) filters << name;
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // A wildcard name is a pattern, not a file, so it is not preselected.
    if (!name.isEmpty() && !HasWildcard(name)) dialog.selectFile(name);
    // Cancelling leaves the model's file name as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    model.SetFileName(FromQ(chosen.first()));
    return true;
}

void ShowQtMessageBox(const Platform::TMessageBox& box) {
    QMessageBox message(box.Icon == Platform::TMessageBox::TIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        ToQ(box.Title), ToQ(box.Text), QMessageBox::Ok, QApplication::activeWindow());
    message.exec();
}

}  // namespace

void InstallQtDialogs() {
    Platform::SetFileDialogExecutor(ExecuteQtFileDialog);
    Platform::SetMessageBoxHandler(ShowQtMessageBox);
}

Platform::TClipboardHandler InstallQtClipboard() {
    // The clipboard is looked up at each call, so the handler holds no Qt pointer.
    return Platform::SetClipboardHandler(
        {[] { return FromQ(QGuiApplication::clipboard()->text()); },
         [](const std::string& text) { QGuiApplication::clipboard()->setText(ToQ(text)); }});
}

}  // namespace PlatformQt
