// The study window: a long table of an experiment imported (preview, reading, column roles,
// the study's options), every observer analysed on a worker thread (progress, 中止), and the
// results shown and taken away: the observers table (copy as tab-separated text), the summary,
// the study's picture, one observer's graph and report, the comparison of the conditions (their
// table, the mixed model's and the exponents' picture), and the files of magest-study --out.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/widgets/Canvas.h"
#include "ui/StudyRun.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTabWidget;
class QVBoxLayout;

namespace StudyUi {

class TObserversModel;
class TResultTableModel;
class TResultTableView;

// A drawing for the window: its picture, or the message of the error that stopped it.
struct TDrawn {
    QImage Image;
    std::string Error;
};

class TStudyWindow : public QWidget {
public:
    explicit TStudyWindow(QWidget* parent = nullptr);
    ~TStudyWindow() override;

    // Reads a table by `settings` (the preview follows); with `analyse`, analyses it once read.
    void Open(const TSettings& settings, bool analyse);
    // Reads the table at `path` with the default reading.
    void OpenFile(const std::string& path) { Open(Results::RequestFor(path), false); }
    // Starts the analysis of the study read; nothing while a job runs or no study is read.
    void StartAnalysis();
    // Asks the running job to stop.
    void Cancel() { cancel_.store(true); }
    // The selected rows of the observers table as tab-separated text, header first.
    std::string SelectedText() const;
    void CopySelection();
    // Writes the files of magest-study --out into `folder` on the worker thread, from the results
    // shown (the observers' reports, when asked, by running their fits again).
    void SaveTo(const std::string& folder);

    bool Busy() const { return thread_.joinable(); }
    // The message shown under the import panel ("" when none).
    QString Message() const;

    // How the window asks for a table and for a folder (a scripted answer in tests); "" is a
    // cancel.
    std::function<std::string()> ChooseTable, ChooseFolder;

    // The widgets, for the tests.
    QComboBox *Encoding, *Delimiter, *Decimal;
    QComboBox *ObserverColumn, *ConditionColumn, *StimulusColumn, *RatingColumn;
    QComboBox *Fit, *Normalize, *NonPositive, *ThresholdFit, *Mixed, *RandomEffects;
    QTableView* Preview;
    TResultTableView* Observers;
    TObserversModel* ObserversModel;
    // The 比較 tab: the conditions compared by observer (comparisons.csv), the mixed model's
    // table (its formula or why it was not fitted above it) and the exponents' picture.
    TResultTableView* ComparisonsTable;
    TResultTableModel* ComparisonsModel;
    TResultTableView* MixedTable;
    TResultTableModel* MixedModel;
    QLabel* MixedNote;
    QPlainTextEdit *Summary, *Report;
    QLabel *StudyPicture, *ExponentsPicture, *ObserverPicture, *MessageLabel, *Detected;
    QPushButton *OpenButton, *AnalyseButton, *CancelButton, *SaveButton;
    QCheckBox* Reports;
    QProgressBar* Progress;
    QTabWidget* Tabs;

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    struct TRead;
    void BuildImportPanel(QVBoxLayout* layout);
    void BuildResults(QVBoxLayout* layout);
    QWidget* BuildComparisons();
    void Run(std::function<std::function<void()>()> work);
    void Finish(const std::function<void()>& apply);
    void Reread();
    // Reads the table on the worker: the columns given, or those the request chooses.
    void ReadStudy(std::optional<Study::TColumns> columns);
    void ShowRead(const TRead& read);
    struct TShown {
        Study::TStudyResults Results;
        std::string Summary;
        TDrawn Picture, Exponents;
    };
    static void Prepare(TShown& shown, const Study::TStudyData& study);
    void ShowResults(TShown shown);
    void ShowObserver();
    void ClearResults();
    void ReadControls();
    void SetColumnsFromControls();
    void SetProgress(std::size_t done, std::size_t total);
    // A progress callback for the worker: each call shown on the window's thread.
    std::function<void(std::size_t, std::size_t)> ProgressHere();
    // A message in red (an error), or a plain line of information.
    void SetMessage(const std::string& text);
    void SetInfo(const std::string& text);
    void UpdateTitle(const QString& progress = {});
    void UpdateEnabled();
    const Study::TObserverResult* CurrentObserver() const;
    QString ChoosePicture();
    void SaveStudyPicture();
    void SaveExponentsPicture();
    // Asks for a picture file and writes `draw`'s picture of the study picture's size into it.
    void SaveStudySized(const std::function<void(Platform::TCanvas&)>& draw);
    void SaveObserverPicture();

    TSettings settings_;
    bool hasTable_ = false;
    bool analyseAfterRead_ = false;
    bool filling_ = false;  // controls being set by the window, not by the user
    std::shared_ptr<const Tables::TTable> table_;
    Study::TColumns columns_;
    std::optional<Study::TColumns> handColumns_;  // the columns chosen in the boxes, kept over a re-read
    std::shared_ptr<const Study::TStudyData> study_;
    // Shared with a save running on the worker.
    std::shared_ptr<const Study::TStudyResults> results_;
    QStandardItemModel* previewModel_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};

// Opens a study window that deletes itself on closing or when the program ends (the main
// window's button).
TStudyWindow* ShowStudyWindow();

// `magest --study TABLE [options]`: the study window alone, the table read and analysed; its
// closing ends the program. Returns the exit status (2 with a message for a bad command line).
int RunStudyWindow(const std::vector<std::string>& args);

}  // namespace StudyUi
