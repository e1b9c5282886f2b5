/*
 * Reads a table, previews it, analyses it and shows the results, keeping the long work on one
 * worker thread. Open, the reading boxes and the column boxes lead to ReadStudy, and StartAnalysis
 * and SaveTo start the other jobs; all go through Run. A job works on copies of the settings and
 * shared constant data, and returns a function that Finish applies on the window's thread, where
 * the widgets are changed. study_ must be set before an analysis and results_ before a save, and
 * Busy() keeps a second job from starting.
 */
#include "ui/StudyWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "graph/DrawResults.h"
#include "graph/ExponentsGraph.h"
#include "graph/StudyGraph.h"
#include "platform/Fpu.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/Clipboard.h"
#include "platform/widgets/Forms.h"
#include "ui/ResultTableView.h"
#include "ui/StudyModel.h"
#include "ui/UDrawResultsWindow.h"

namespace StudyUi {

namespace {

using PlatformQt::FromQ;
using PlatformQt::ToQ;

// Layout numbers: the window fits a 1280 × 800 screen; the pictures are magest-study's default
// size and the graph window's.
constexpr int kWindowWidth = 1180, kWindowHeight = 780;
// Passed to the reader as its row limit and used again in ShowRead to bound the rows put in the
// preview.
constexpr int kPreviewRows = 20;
constexpr int kStudyPictureWidth = 1200, kStudyPictureHeight = 800;
constexpr int kObserverPictureWidth = 480, kObserverPictureHeight = 400;
// Used twice: as the width to which the study's picture is scaled, and as the total width shared
// by the tables and the exponents' picture in the comparison tab.
constexpr int kShownStudyWidth = 900;
constexpr int kObserversTableWidth = 640;
constexpr int kMixedTableWidth = 560;
// The random effects' box: none chosen (the data decide) is -1.
constexpr int kRandomEffectsByData = -1;

// A box of choices, each item carrying its value as item data.
QComboBox* MakeCombo(QWidget* parent, std::initializer_list<std::pair<const char*, QVariant>> items) {
    auto* box = new QComboBox(parent);
    for (const auto& [caption, value] : items) box->addItem(ToQ(caption), value);
    return box;
}

// An enumeration's value as item data, and back.
template <typename E>
QVariant Item(E value) {
    // Stored as a plain int so that findData can match it in Select and ValueOf can cast it back.
    return static_cast<int>(value);
}
template <typename E>
E ValueOf(const QComboBox* box) {
    return static_cast<E>(box->currentData().toInt());
}
// The delimiter box's automatic item carries 0, which comes back here as the character '\0'.
char CharOf(const QComboBox* box) { return static_cast<char>(box->currentData().toInt()); }

// Selects the item that carries `value` (the first when none does).
void Select(QComboBox* box, const QVariant& value) { box->setCurrentIndex(std::max(0, box->findData(value))); }

const char* EncodingName(Tables::TEncoding e) { return e == Tables::TEncoding::Cp932 ? "CP932" : "UTF-8"; }
const char* DelimiterName(char d) { return d == '\t' ? "タブ" : d == ';' ? "セミコロン" : "カンマ"; }

// The column boxes' items: the header's names numbered; the condition's first item is none.
void FillColumns(QComboBox* box, const std::vector<std::string>& header, bool optional, int chosen) {
    // Clearing, adding the first item and selecting all emit currentIndexChanged, so the caller
    // must hold filling_ true around this call or a new read would start.
    box->clear();
    // The value -1 is what TColumns carries for a table without a condition, so choosing this item
    // and reading it back need no special case.
    if (optional) box->addItem(ToQ("（なし）"), -1);
    // The caption counts from 1 and the item data from 0: the second column, named Rating, shows
    // as "2: Rating" and carries 1.
    for (std::size_t c = 0; c < header.size(); ++c)
        box->addItem(ToQ(std::to_string(c + 1) + ": " + header[c]), static_cast<int>(c));
    Select(box, chosen);
}

// A picture's context menu, as the graph window's: true when 画像を保存... is chosen.
bool MenuChoosesSave(QWidget* picture, const QPoint& at) {
    QMenu menu(picture);
    QAction* save = menu.addAction(ToQ("画像を保存..."));
    // exec returns null when the menu is dismissed, which differs from save and so counts as no.
    return menu.exec(picture->mapToGlobal(at)) == save;
}

// Whether every column chosen lies in a header of `columns` names.
bool FitsHeader(const Study::TColumns& c, std::size_t columns) {
    // The test has no lower bound, so a condition of -1 (none) passes. With three columns the
    // indexes 0 to 2 fit and 3 does not.
    const auto in = [&](int column) { return column < static_cast<int>(columns); };
    return in(c.Observer) && in(c.Stimulus) && in(c.Rating) && in(c.Condition);
}

// A picture drawn by `draw` on a white image of W × H, or the message of the error that stopped
// the drawing.
TDrawn Drawn(int W, int H, const std::function<void(Platform::TCanvas&)>& draw) {
    TDrawn drawn{QImage(W, H, QImage::Format_RGB32), {}};
    // A new QImage has undefined pixels, so it must be filled before anything is drawn on it.
    drawn.Image.fill(Qt::white);
    try {
        // The canvas lives inside the try block, so it is gone before the image is returned,
        // whether the drawing succeeds or throws.
        PlatformQt::TQPainterCanvas canvas(&drawn.Image);
        draw(canvas);
    } catch (const std::exception& e) {
        drawn.Error = e.what();
    }
    return drawn;
}

// Shows a drawing in its label: the picture, or its error's message where the picture would be.
void ShowDrawn(QLabel* label, const TDrawn& drawn) {
    // The conversion to a pixmap happens here and not in Drawn, because Drawn also runs on the
    // worker, while pixmaps belong to the window's thread. Setting a pixmap or a text replaces
    // what the label showed before.
    if (drawn.Error.empty())
        label->setPixmap(QPixmap::fromImage(drawn.Image));
    else
        label->setText(ToQ(drawn.Error));
}

}  // namespace

// What the worker read: the table, the columns chosen and the study, or the message that
// stopped it (the table stays when only the columns or the cells failed).
struct TStudyWindow::TRead {
    // Null when the read itself threw. ShowRead then empties the column boxes.
    std::shared_ptr<const Tables::TTable> Table;
    Study::TColumns Columns;
    // Null when the table, the columns or the cells failed; StartAnalysis then does nothing.
    std::shared_ptr<const Study::TStudyData> Study;
    std::string Message;
};

TStudyWindow::TStudyWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ToQ("一括解析"));
    resize(kWindowWidth, kWindowHeight);
    setAcceptDrops(true);
    // The dialogs sit behind function members, so a caller can put another source of paths in
    // their place. An empty result means that the user cancelled.
    ChooseTable = [this] {
        return FromQ(QFileDialog::getOpenFileName(this, ToQ("表を開く"), QString(),
                                                  ToQ("表 (*.csv *.tsv *.txt);;すべてのファイル (*)")));
    };
    ChooseFolder = [this] { return FromQ(QFileDialog::getExistingDirectory(this, ToQ("結果を保存するフォルダ"))); };
    auto* layout = new QVBoxLayout(this);
    BuildImportPanel(layout);
    BuildResults(layout);
    // This has to come last, since it reads and changes widgets that the two Build calls create.
    UpdateEnabled();
}

TStudyWindow::~TStudyWindow() {
    // The flag goes up before the join so that the run ends early and the wait is short. The join
    // is required: the worker uses this object, and destroying a joinable std::thread terminates
    // the program. A Finish still queued is discarded with the window.
    cancel_.store(true);
    if (thread_.joinable()) thread_.join();
}

void TStudyWindow::BuildImportPanel(QVBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    OpenButton = new QPushButton(ToQ("表を開く..."), this);
    top->addWidget(OpenButton);
    Encoding =
        MakeCombo(this, {{"自動", QString()}, {"UTF-8", QString("utf-8")}, {"CP932 (Shift_JIS)", QString("cp932")}});
    Delimiter = MakeCombo(this, {{"自動", 0}, {"カンマ", int{','}}, {"セミコロン", int{';'}}, {"タブ", int{'\t'}}});
    Decimal = MakeCombo(this, {{"ピリオド", int{'.'}}, {"カンマ", int{','}}});
    // These three boxes change how the file is read, so a change in any of them reads the table
    // again. They are connected after their items are added, so filling them here triggers
    // nothing.
    for (auto [caption, box] : {std::pair{"文字コード", Encoding}, {"区切り", Delimiter}, {"小数点", Decimal}}) {
        top->addWidget(new QLabel(ToQ(caption), this));
        top->addWidget(box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ReadControls(); });
    }
    Detected = new QLabel(this);
    top->addWidget(Detected, 1);
    layout->addLayout(top);

    auto* roles = new QHBoxLayout;
    ObserverColumn = new QComboBox(this);
    ConditionColumn = new QComboBox(this);
    StimulusColumn = new QComboBox(this);
    RatingColumn = new QComboBox(this);
    for (auto [caption, box] : {std::pair{"観察者", ObserverColumn},
                                {"条件", ConditionColumn},
                                {"刺激", StimulusColumn},
                                {"評定", RatingColumn}}) {
        roles->addWidget(new QLabel(ToQ(caption), this));
        roles->addWidget(box, 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { SetColumnsFromControls(); });
    }
    layout->addLayout(roles);

    auto* options = new QHBoxLayout;
    using UAnalysis::TThresholdFit;
    // The analysis boxes get no connection that starts work: StartAnalysis reads their values when
    // a run begins.
    Fit = MakeCombo(this, {{"全ての点", Item(Study::TFit::Points)}, {"刺激ごとの幾何平均", Item(Study::TFit::Means)}});
    Normalize =
        MakeCombo(this, {{"なし", Item(Study::TNormalize::None)}, {"モジュラス", Item(Study::TNormalize::Modulus)}});
    NonPositive = MakeCombo(this, {{"その観察者を除く", Item(Study::TNonPositive::Exclude)},
                                   {"その行を除く", Item(Study::TNonPositive::Drop)}});
    ThresholdFit = MakeCombo(
        this, {{"指定の当てはめ", Item(TThresholdFit::Specified)}, {"大域的当てはめ", Item(TThresholdFit::Global)}});
    Mixed = MakeCombo(this, {{"REML", true}, {"なし", false}});
    RandomEffects = MakeCombo(this, {{"自動", kRandomEffectsByData},
                                     {"傾き (slope)", Item(Study::TRandomEffects::Slope)},
                                     {"最大 (maximal)", Item(Study::TRandomEffects::Maximal)}});
    RandomEffects->setToolTip(
        ToQ("観察者ごとの変量効果: slope = (log(Stimulus) | Observer)、maximal = "
            "(log(Stimulus) * Condition | Observer)、自動 = ある観察者が二つの条件に"
            "あり条件が 4 つまでなら maximal、それ以外は slope"));
    for (auto [caption, box] : {std::pair{"当てはめ", Fit},
                                {"正規化", Normalize},
                                {"0 以下の値", NonPositive},
                                {"閾値モデル", ThresholdFit},
                                {"混合モデル", Mixed},
                                {"変量効果", RandomEffects}}) {
        options->addWidget(new QLabel(ToQ(caption), this));
        options->addWidget(box);
    }
    // Reading rules change the study itself; the analysis options only the next run.
    connect(NonPositive, &QComboBox::currentIndexChanged, this, [this] { ReadControls(); });
    // Choosing no mixed model disables the random effects' box, and UpdateEnabled holds that rule.
    connect(Mixed, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    options->addStretch();
    layout->addLayout(options);

    previewModel_ = new QStandardItemModel(this);
    Preview = new QTableView(this);
    Preview->setModel(previewModel_);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setMaximumHeight(170);
    layout->addWidget(Preview);
    MessageLabel = new QLabel(this);
    MessageLabel->setStyleSheet("color: #b00000");
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(MessageLabel);

    auto* run = new QHBoxLayout;
    AnalyseButton = new QPushButton(ToQ("解\u3000析"), this);
    CancelButton = new QPushButton(ToQ("中\u3000止"), this);
    Progress = new QProgressBar(this);
    SaveButton = new QPushButton(ToQ("結果を保存..."), this);
    SaveButton->setShortcut(QKeySequence::Save);
    Reports = new QCheckBox(ToQ("観察者ごとの報告も保存"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{AnalyseButton, CancelButton, Progress, SaveButton, Reports})
        run->addWidget(w);
    layout->addLayout(run);

    connect(OpenButton, &QPushButton::clicked, this, [this] {
        // An empty path is a cancelled dialog and leaves the present table alone.
        if (const std::string path = ChooseTable(); !path.empty()) OpenFile(path);
    });
    connect(AnalyseButton, &QPushButton::clicked, this, [this] { StartAnalysis(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        if (const std::string folder = ChooseFolder(); !folder.empty()) SaveTo(folder);
    });
}

void TStudyWindow::BuildResults(QVBoxLayout* layout) {
    Tabs = new QTabWidget(this);
    auto* split = new QSplitter(Tabs);
    ObserversModel = new TObserversModel(this);
    Observers = new TResultTableView(ObserversModel, split);
    // The selection model exists because the view's constructor has already set its model. Setting
    // another model on the view later would replace the selection model and leave this connection
    // on the old one.
    connect(Observers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Platform::Guarded([this] { ShowObserver(); }); });
    auto* detail = new QSplitter(Qt::Vertical, split);
    ObserverPicture = new QLabel(detail);
    ObserverPicture->setMinimumSize(kObserverPictureWidth, kObserverPictureHeight);
    // The label emits customContextMenuRequested under this policy alone; with the default policy
    // the handler below would not be called.
    ObserverPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ObserverPicture, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
        if (MenuChoosesSave(ObserverPicture, at)) Platform::Guarded([this] { SaveObserverPicture(); });
    });
    Report = new QPlainTextEdit(detail);
    Report->setReadOnly(true);
    split->setSizes({kObserversTableWidth, kObserverPictureWidth});
    Tabs->addTab(split, ToQ("観察者"));
    Summary = new QPlainTextEdit(Tabs);
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::NoWrap);
    Tabs->addTab(Summary, ToQ("要約"));
    StudyPicture = new QLabel(Tabs);
    StudyPicture->setAlignment(Qt::AlignCenter);
    StudyPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StudyPicture, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
        if (MenuChoosesSave(StudyPicture, at)) Platform::Guarded([this] { SaveStudyPicture(); });
    });
    Tabs->addTab(StudyPicture, ToQ("全体の図"));
    Tabs->addTab(BuildComparisons(), ToQ("比較"));
    layout->addWidget(Tabs, 1);
}

// The 比較 tab: the tables on the left, the exponents' picture on the right.
QWidget* TStudyWindow::BuildComparisons() {
    // Tabs is the parent here, so BuildResults must create it before calling this.
    auto* split = new QSplitter(Tabs);
    auto* tables = new QWidget(split);
    auto* column = new QVBoxLayout(tables);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(ToQ("観察者ごとの条件の比較"), tables));
    ComparisonsModel = new TResultTableModel(this);
    ComparisonsTable = new TResultTableView(ComparisonsModel, tables);
    column->addWidget(ComparisonsTable, 1);
    column->addWidget(new QLabel(ToQ("混合モデル"), tables));
    MixedNote = new QLabel(tables);
    MixedNote->setWordWrap(true);
    MixedNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(MixedNote);
    MixedModel = new TResultTableModel(this);
    MixedTable = new TResultTableView(MixedModel, tables);
    column->addWidget(MixedTable, 1);
    ExponentsPicture = new QLabel(split);
    ExponentsPicture->setAlignment(Qt::AlignCenter);
    ExponentsPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ExponentsPicture, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
        if (MenuChoosesSave(ExponentsPicture, at)) Platform::Guarded([this] { SaveExponentsPicture(); });
    });
    split->setSizes({kMixedTableWidth, kShownStudyWidth - kMixedTableWidth});
    return split;
}

// ---- The worker ------------------------------------------------------------------------------

// Runs `work` on the worker thread; the function it returns runs back on the window's thread.
void TStudyWindow::Run(std::function<std::function<void()>()> work) {
    // Cleared before the thread starts, so a cancel pressed during the last job does not stop this
    // one. Clearing it inside the thread could wipe out a cancel that had just been made.
    cancel_.store(false);
    // thread_ must not be joinable here, because assigning over a joinable std::thread terminates
    // the program. The callers check Busy() first, and Finish joins the old thread before it
    // starts a following run.
    thread_ = std::thread([this, work = std::move(work)] {
        Platform::SetExtendedPrecision();  // as the window's thread and magest-study run
        std::function<void()> apply;
        // An exception that left the thread's function would end the program, so failures are
        // turned into functions that show a message.
        try {
            apply = work();
        } catch (const ECancelled&) {
            apply = [this] { SetMessage("中止しました"); };
        } catch (const std::exception& e) {
            // The text is copied into the closure because the exception is gone by the time the
            // window's thread runs it.
            apply = [this, message = std::string(e.what())] { SetMessage(message); };
        }
        // The queued call crosses to the window's thread. It is posted after the job's progress
        // calls to the same object, so those are handled before Finish.
        QMetaObject::invokeMethod(
            this, [this, apply] { Finish(apply); }, Qt::QueuedConnection);
    });
    UpdateEnabled();
}

void TStudyWindow::Finish(const std::function<void()>& apply) {
    if (thread_.joinable()) thread_.join();  // the worker has handed over its last result
    // No progress call of this job can follow, so the bar and the title stay reset.
    Progress->reset();
    UpdateTitle();
    Platform::Guarded(apply);
    // This must follow apply, which may have set or cleared study_ and results_, on which the
    // buttons depend.
    UpdateEnabled();
    if (analyseAfterRead_) {
        // Lowered before the run starts, since that run also ends in Finish and would otherwise
        // start another analysis each time.
        analyseAfterRead_ = false;
        StartAnalysis();  // nothing when the study did not read
    }
}

std::function<void(std::size_t, std::size_t)> TStudyWindow::ProgressHere() {
    // This function is called on the worker and merely posts the two numbers, by value, to the
    // window's thread.
    return [this](std::size_t done, std::size_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { SetProgress(done, total); }, Qt::QueuedConnection);
    };
}

void TStudyWindow::SetProgress(std::size_t done, std::size_t total) {
    Progress->setRange(0, static_cast<int>(total));
    Progress->setValue(static_cast<int>(done));
    // After 3 of 12 observers the title ends in "3/12".
    UpdateTitle(ToQ(std::to_string(done) + "/" + std::to_string(total)));
}

// ---- Import ------------------------------------------------------------------------------------

void TStudyWindow::Open(const TSettings& settings, bool analyse) {
    // A request made while a job runs is dropped, not queued.
    if (Busy()) return;
    settings_ = settings;
    hasTable_ = true;
    // Columns chosen by hand belong to the table before, so a new one starts with those the
    // request chooses.
    handColumns_.reset();
    analyseAfterRead_ = analyse;
    // Selecting an item emits a change signal. Without this flag, ReadControls would start a read
    // from boxes that are only partly filled and overwrite settings_ with their values.
    filling_ = true;
    Select(Encoding, ToQ(settings_.Reading.Encoding));
    Select(Delimiter, int{settings_.Reading.Delimiter});
    // A separator that was not given is shown as a period, but settings_ keeps it unset until
    // ReadControls copies the box's value.
    Select(Decimal, int{settings_.Reading.DecimalSeparator.value_or('.')});
    Select(Fit, Item(settings_.Fit));
    Select(Normalize, Item(settings_.Normalize));
    Select(NonPositive, Item(settings_.NonPositive));
    Select(ThresholdFit, Item(settings_.ThresholdFit));
    Select(Mixed, settings_.Mixed.Fit);
    Select(RandomEffects, settings_.Mixed.RandomEffects ? Item(*settings_.Mixed.RandomEffects) : kRandomEffectsByData);
    filling_ = false;
    UpdateTitle();
    Reread();
}

// The reading options from the boxes; the table read again by them.
void TStudyWindow::ReadControls() {
    // Three cases are ignored here: changes made by the window itself, changes before a table has
    // been opened, and changes during a job.
    if (filling_ || !hasTable_ || Busy()) return;
    settings_.Reading.Encoding = FromQ(Encoding->currentData().toString());
    settings_.Reading.Delimiter = CharOf(Delimiter);
    settings_.Reading.DecimalSeparator = CharOf(Decimal);
    settings_.NonPositive = ValueOf<Study::TNonPositive>(NonPositive);
    Reread();
}

// The table read again: the columns chosen by hand, when there are, else those the request
// chooses.
void TStudyWindow::Reread() { ReadStudy(handColumns_); }

void TStudyWindow::ReadStudy(std::optional<Study::TColumns> columns) {
    SetMessage("読み込み中...");
    // A range of 0 to 0 makes the bar show activity without a share done.
    Progress->setRange(0, 0);
    // Dropping the table and the study first keeps the column boxes and the analysis inactive
    // until ShowRead sets them again.
    table_.reset();
    study_.reset();
    ClearResults();  // they belong to the study read before
    // The worker gets its own copy of the settings and columns, so it shares no changing data with
    // the window for them.
    Run([settings = settings_, columns, this]() -> std::function<void()> {
        auto read = std::make_shared<TRead>();
        // Errors are caught here, before Run sees them, so that ShowRead runs after a failure too
        // and replaces the preview and the boxes. Run's own handler would show the message and
        // nothing else.
        try {
            // Columns chosen by hand that the table read again no longer has are chosen afresh.
            const auto choose = [&](const Tables::TTable& header) {
                const bool handFit = columns && FitsHeader(*columns, header.Header.size());
                // A hand choice is kept when its columns still exist. If column index 3 was chosen
                // and another delimiter now yields two columns, the request's rules choose
                // instead.
                return handFit ? *columns : Results::ChooseColumns(header, settings);
            };
            Study::TTableStudy table = Results::ReadTableStudy(settings, choose, kPreviewRows);
            read->Columns = table.Columns;
            if (table.Error) {
                try {
                    // The error arrives as an exception pointer, and throwing it again is the way
                    // to reach its text.
                    std::rethrow_exception(table.Error);
                } catch (const std::exception& e) {
                    read->Message = e.what();
                }
            } else {
                read->Study = std::make_shared<const Study::TStudyData>(std::move(table.Data));
            }
            // The head is kept even when the columns or cells failed, so the user still sees the
            // table and can choose other columns.
            read->Table = std::make_shared<const Tables::TTable>(std::move(table.Head));
        } catch (const std::exception& e) {
            read->Message = e.what();
        }
        return [this, read] { ShowRead(*read); };
    });
}

void TStudyWindow::ShowRead(const TRead& read) {
    table_ = read.Table;
    columns_ = read.Columns;
    study_ = read.Study;
    previewModel_->clear();
    SetMessage(read.Message);
    Detected->clear();
    if (!table_) {
        // These clears emit change signals while filling_ is false. SetColumnsFromControls ignores
        // them because table_ is null.
        for (QComboBox* box : {ObserverColumn, ConditionColumn, StimulusColumn, RatingColumn}) box->clear();
        return;
    }
    const Tables::TTable& t = *table_;
    previewModel_->setColumnCount(static_cast<int>(t.Header.size()));
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        previewModel_->setHorizontalHeaderItem(static_cast<int>(c), new QStandardItem(ToQ(t.Header[c])));
    // The limit is applied again here, so the preview holds at most 20 rows however many the head
    // brings.
    for (std::size_t r = 0; r < t.Rows.size() && r < static_cast<std::size_t>(kPreviewRows); ++r) {
        QList<QStandardItem*> items;
        for (const std::string& cell : t.Rows[r]) items << new QStandardItem(ToQ(cell));
        previewModel_->appendRow(items);
        // The label is the table's own RowLines entry, not r + 1. It is set after the row is
        // appended: setting a header beyond the last row would add an empty row, and the cells
        // would land one row lower.
        previewModel_->setVerticalHeaderItem(static_cast<int>(r),
                                             new QStandardItem(ToQ(std::to_string(t.RowLines[r]))));
    }
    // Filling the boxes must not look like a choice by hand, which would be stored in handColumns_
    // and start another read.
    filling_ = true;
    FillColumns(ObserverColumn, t.Header, false, columns_.Observer);
    FillColumns(ConditionColumn, t.Header, true, columns_.Condition);
    FillColumns(StimulusColumn, t.Header, false, columns_.Stimulus);
    FillColumns(RatingColumn, t.Header, false, columns_.Rating);
    filling_ = false;
    std::string detected = std::string("検出: ") + EncodingName(t.Encoding) + "、" + DelimiterName(t.Delimiter) +
                           "区切り、小数点 " + t.DecimalSeparator;
    if (study_) detected += "、観察者・条件 " + std::to_string(study_->Observers.size());
    Detected->setText(ToQ(detected));
}

void TStudyWindow::SetColumnsFromControls() {
    // While a read is under way table_ is null, so changes to the boxes have no effect until its
    // result is shown.
    if (filling_ || !table_ || Busy()) return;
    columns_.Observer = ObserverColumn->currentData().toInt();
    columns_.Condition = ConditionColumn->currentData().toInt();
    columns_.Stimulus = StimulusColumn->currentData().toInt();
    columns_.Rating = RatingColumn->currentData().toInt();
    // Kept apart from columns_, which each read replaces, so the choice survives a later change of
    // encoding, delimiter or decimal separator. Open forgets it.
    handColumns_ = columns_;
    Reread();
}

void TStudyWindow::dragEnterEvent(QDragEnterEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    // Only a single local file is accepted, and only while no job runs; otherwise the drop is not
    // offered.
    if (urls.size() == 1 && urls.front().isLocalFile() && !Busy()) e->acceptProposedAction();
}

void TStudyWindow::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return;
    e->acceptProposedAction();
    OpenFile(FromQ(urls.front().toLocalFile()));
}

// ---- Analysis and results ------------------------------------------------------------------

void TStudyWindow::StartAnalysis() {
    if (Busy() || !study_) return;
    settings_.Fit = ValueOf<Study::TFit>(Fit);
    settings_.Normalize = ValueOf<Study::TNormalize>(Normalize);
    settings_.ThresholdFit = ValueOf<UAnalysis::TThresholdFit>(ThresholdFit);
    settings_.Mixed.Fit = Mixed->currentData().toBool();
    // Reset first, so that the automatic item leaves the value unset and the data decide.
    settings_.Mixed.RandomEffects.reset();
    if (RandomEffects->currentData().toInt() != kRandomEffectsByData)
        settings_.Mixed.RandomEffects = ValueOf<Study::TRandomEffects>(RandomEffects);
    SetMessage("");
    Progress->setRange(0, static_cast<int>(study_->Observers.size()));
    Progress->setValue(0);
    // The shared pointer keeps the study alive for the worker. A cancel or an error leaves through
    // Run's handlers before ShowResults, so the results of an earlier run stay on screen.
    Run([study = study_, settings = settings_, this]() -> std::function<void()> {
        // Held by a shared pointer because std::function needs a copyable closure: copies of it
        // share the one result instead of duplicating tables and images.
        auto shown = std::make_shared<TShown>();
        shown->Results = Analyse(*study, settings, cancel_, ProgressHere());
        Prepare(*shown, *study);
        // The content is moved out, so this function can be applied once.
        return [this, shown] { ShowResults(std::move(*shown)); };
    });
}

// What the results show, made on the worker: the table's rows, the summary and the picture
// (a study's picture draws every observer's points: seconds for millions of rows).
void TStudyWindow::Prepare(TShown& shown, const Study::TStudyData& study) {
    shown.Summary = Study::SummaryText(shown.Results, Study::CountsOf(study));
    const TStudyGraphData graph = TStudyGraphData::From(shown.Results);
    // Drawn keeps a drawing error in the picture itself, so a failed picture does not lose the
    // tables and the summary.
    shown.Picture = Drawn(kStudyPictureWidth, kStudyPictureHeight, [&](Platform::TCanvas& canvas) {
        DrawStudy(canvas, kStudyPictureWidth, kStudyPictureHeight, graph);
    });
    // The 1200 × 800 drawing becomes 900 × 600 for the label. Saving draws it again at full size
    // and does not use this reduced image.
    shown.Picture.Image = shown.Picture.Image.scaledToWidth(kShownStudyWidth, Qt::SmoothTransformation);
    const TExponentsGraphData exponents = TExponentsGraphData::From(shown.Results);
    shown.Exponents = Drawn(kStudyPictureWidth, kStudyPictureHeight, [&](Platform::TCanvas& canvas) {
        DrawExponents(canvas, kStudyPictureWidth, kStudyPictureHeight, exponents);
    });
    // The width left beside the tables is 900 - 560 = 340, which makes this picture about 227
    // high.
    shown.Exponents.Image =
        shown.Exponents.Image.scaledToWidth(kShownStudyWidth - kMixedTableWidth, Qt::SmoothTransformation);
}

namespace {

// The line above the mixed model's table: its formula and note, why it was not fitted, or that
// it was not asked.
std::string MixedNoteText(const Study::TStudyResults& results) {
    const Study::TMixedModel& m = results.Mixed;
    // This test comes first because the model's fields mean something only when a model was asked
    // for; the next one separates a failed fit from a finished one.
    if (!results.MixedAsked) return "混合モデルなし";
    const std::string effects = "変量効果 " + std::string(Results::RandomEffectsName(m.RandomEffects));
    if (!m.Fitted) return effects + "、当てはめなし: " + m.Note;
    return m.Formula + "（" + effects + "）" + (m.Note.empty() ? "" : "\n" + m.Note);
}

}  // namespace

void TStudyWindow::ShowResults(TShown shown) {
    // Set before any view is filled, since selecting a row below calls ShowObserver, which reads
    // results_. shown.Results has been moved from and must not be used after this.
    results_ = std::make_shared<const Study::TStudyResults>(std::move(shown.Results));
    ObserversModel->SetResults(*results_);
    Observers->resizeColumnsToContents();
    Summary->setPlainText(ToQ(shown.Summary));
    ShowDrawn(StudyPicture, shown.Picture);
    ComparisonsModel->SetTable(Results::ResultTableOf(Results::ComparisonTable(*results_)));
    ComparisonsTable->resizeColumnsToContents();
    MixedModel->SetTable(Results::MixedModelTable(*results_));
    MixedTable->resizeColumnsToContents();
    MixedNote->setText(ToQ(MixedNoteText(*results_)));
    ShowDrawn(ExponentsPicture, shown.Exponents);
    Tabs->setCurrentIndex(0);
    // The table takes the focus so that the arrow keys and its copy shortcut work at once.
    Observers->setFocus(Qt::OtherFocusReason);
    // The reset in SetResults dropped the current index, so this counts as a change of row and
    // fills the report and picture. Row 0 is the first row as sorted, which need not be the first
    // observer.
    if (ObserversModel->rowCount() > 0) Observers->selectRow(0);
}

const Study::TObserverResult* TStudyWindow::CurrentObserver() const {
    // The current index is in sorted order, so it is mapped back to the table's row, which serves
    // as the index into Observers. The pointer returned is valid as long as results_ is not
    // replaced.
    const int row = Observers->SourceRow(Observers->currentIndex());
    if (!results_ || row < 0) return nullptr;
    return &results_->Observers.at(static_cast<std::size_t>(row));
}

void TStudyWindow::ShowObserver() {
    const Study::TObserverResult* observer = CurrentObserver();
    if (observer == nullptr) return;
    const Study::TObserverResult& o = *observer;
    // The threshold fit is the one the run used, not what the box says now, so the report agrees
    // with the results shown.
    Report->setPlainText(ToQ(ObserverReport(o, UAnalysis::TOptions{results_->ThresholdFit})));
    // An observer that was not analysed has no Fitted to draw; the old picture is removed so that
    // it is not taken for this observer's.
    if (!o.Analysed()) {
        ObserverPicture->clear();
        return;
    }
    const TGraphData data = TGraphData::From(*o.Fitted, o.Results);
    ShowDrawn(ObserverPicture, Drawn(kObserverPictureWidth, kObserverPictureHeight, [&](Platform::TCanvas& canvas) {
                  DrawResults(canvas, kObserverPictureWidth, kObserverPictureHeight, data);
              }));
}

std::string TStudyWindow::SelectedText() const { return Observers->SelectedText(); }

void TStudyWindow::CopySelection() { Observers->CopySelection(); }

void TStudyWindow::ClearResults() {
    // The results go first, so a row change caused by clearing the models finds no observer and
    // draws nothing.
    results_.reset();
    ObserversModel->Clear();
    Summary->clear();
    StudyPicture->clear();
    ComparisonsModel->Clear();
    MixedModel->Clear();
    MixedNote->clear();
    ExponentsPicture->clear();
    ObserverPicture->clear();
    Report->clear();
}

void TStudyWindow::SaveTo(const std::string& folder) {
    if (Busy() || !study_ || !results_) return;
    SetMessage("保存中...");
    Progress->setRange(0, 0);
    // The check box is read here, on the window's thread, because the worker must not touch
    // widgets. The shared pointers keep the study and its results alive while the files are
    // written.
    Run([settings = settings_, folder, reports = Reports->isChecked(), study = study_, results = results_,
         this]() -> std::function<void()> {
        try {
            SaveFiles(settings, *study, *results, folder, reports, cancel_, ProgressHere());
        } catch (const ECancelled&) {
            // A cancelled save is caught here to say that the folder is unchanged; other errors
            // pass on to Run and are shown as messages.
            return [this] { SetInfo("保存を中止しました（フォルダは元のままです）"); };
        }
        return [this] { SetInfo("保存しました"); };
    });
}

// The name of a picture file to write, "" for a cancel.
QString TStudyWindow::ChoosePicture() {
    return QFileDialog::getSaveFileName(this, ToQ("画像を保存"), QString(), "PNG image (*.png);;SVG drawing (*.svg)");
}

void TStudyWindow::SaveObserverPicture() {
    const Study::TObserverResult* o = CurrentObserver();
    // Tested before the dialog opens, so no file name is asked for when there is nothing to draw.
    if (o == nullptr || !o->Analysed()) return;
    const QString path = ChoosePicture();
    QString error;
    // An empty path ends the condition before anything is written, so a cancelled dialog leaves
    // the message label alone.
    if (!path.isEmpty() && !SaveGraphPicture(TGraphData::From(*o->Fitted, o->Results), kObserverPictureWidth,
                                             kObserverPictureHeight, path, error))
        SetMessage(FromQ(error));
}

void TStudyWindow::SaveStudyPicture() {
    if (!results_) return;
    const TStudyGraphData graph = TStudyGraphData::From(*results_);
    // The lambda refers to the local graph data, which works because SaveStudySized draws before
    // it returns.
    SaveStudySized([&](Platform::TCanvas& c) { DrawStudy(c, kStudyPictureWidth, kStudyPictureHeight, graph); });
}

void TStudyWindow::SaveExponentsPicture() {
    if (!results_) return;
    const TExponentsGraphData exponents = TExponentsGraphData::From(*results_);
    SaveStudySized([&](Platform::TCanvas& c) { DrawExponents(c, kStudyPictureWidth, kStudyPictureHeight, exponents); });
}

void TStudyWindow::SaveStudySized(const std::function<void(Platform::TCanvas&)>& draw) {
    const QString path = ChoosePicture();
    QString error;
    if (!path.isEmpty() && !PlatformQt::SavePicture(path, kStudyPictureWidth, kStudyPictureHeight, draw, error))
        SetMessage(FromQ(error));
}

// ---- State shown -----------------------------------------------------------------------------

void TStudyWindow::SetMessage(const std::string& text) {
    // The colour is set each time because SetInfo removes it from the same label.
    MessageLabel->setStyleSheet("color: #b00000");
    MessageLabel->setText(ToQ(text));
}

void TStudyWindow::SetInfo(const std::string& text) {
    MessageLabel->setStyleSheet({});
    MessageLabel->setText(ToQ(text));
}

QString TStudyWindow::Message() const { return MessageLabel->text(); }

void TStudyWindow::UpdateTitle(const QString& progress) {
    // Until a table has been opened, the title given in the constructor stays.
    if (!hasTable_) return;
    const QString name = QFileInfo(ToQ(settings_.Table())).fileName();
    setWindowTitle(progress.isEmpty() ? name : name + QString::fromUtf8(" — ") + progress);
}

void TStudyWindow::UpdateEnabled() {
    const bool busy = Busy();
    // The controls that would start a read are locked during a job. The fit, normalization and
    // mixed model boxes stay usable, because a run holds its own copy of the settings and a change
    // waits for the next one.
    for (QWidget* w : std::initializer_list<QWidget*>{OpenButton, Encoding, Delimiter, Decimal, ObserverColumn,
                                                      ConditionColumn, StimulusColumn, RatingColumn, NonPositive})
        w->setEnabled(!busy);
    RandomEffects->setEnabled(Mixed->currentData().toBool());
    AnalyseButton->setEnabled(!busy && study_ != nullptr);
    CancelButton->setEnabled(busy);
    SaveButton->setEnabled(!busy && results_ != nullptr);
}

void TStudyWindow::closeEvent(QCloseEvent* e) {
    cancel_.store(true);  // the run stops after its observer in hand; the destructor waits for it
    QWidget::closeEvent(e);
}

TStudyWindow* ShowStudyWindow() {
    auto* window = new TStudyWindow;
    // The window is on the heap and deletes itself when closed, so the returned pointer must not
    // be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Still open when the program ends (its main window closed): closed with it, its run stopped.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    window->show();
    window->activateWindow();
    return window;
}

int RunStudyWindow(const std::vector<std::string>& args) {
    TSettings settings;
    std::string error;
    if (!ParseArguments(args, settings, error)) {
        std::fputs(("magest: --study: " + error + "\n").c_str(), stderr);
        // This is the exit status that the help text gives for a wrong command line.
        return 2;
    }
    // A local object, so it must not delete itself on closing. It lives until exec returns, and
    // its destructor then waits for the worker.
    TStudyWindow window;
    window.show();
    window.activateWindow();
    // The read starts at once on the worker, but its result is queued and gets applied when exec
    // runs the event loop. The true argument makes the analysis follow the read.
    window.Open(settings, true);
    return QApplication::exec();
}

}  // namespace StudyUi
