// The files of a study's results — observers.csv, pooled.csv, comparisons.csv (with a condition
// column), summary.txt, the pooled and the observers' reports, the study's picture, and when the
// mixed model was asked mixed-model.csv and the exponents' picture — written as one set: every
// file under a temporary name until all are complete, then renamed into place together, the
// earlier study's files that the set does not write removed at the renames. magest-study --out
// and the study window's 結果を保存 both write through here.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "results/StudyRequest.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyText.h"

namespace Results {

// Where the files go and how they are written.
struct TStudyFiles {
    std::string Out;     // the folder
    bool Reports = false;  // also each observer's report, in Out/reports
    Study::TCsvEncoding CsvEncoding = Study::TCsvEncoding::Utf8Bom;
    bool RawTextCells = false;  // names and statuses in the tables as they are (no formula guard)
    std::string GraphFormat = "png";
    int Width = 1200, Height = 800;  // the picture's size
};

// A name made safe as a file name: every character that a file name on Windows or Linux cannot
// hold (/ \ : * ? " < > | and control characters) becomes _, and an empty name or one of only
// full stops becomes _.
std::string SafeFileName(const std::string& name);

// The report files of the observers (in the study's order) and of the conditions' pooled fits:
// distinct names made safe, a second of the same name getting "~2".
std::vector<std::string> ObserverReportPaths(const TStudyFiles& files, const Study::TStudyData& study);
std::vector<std::string> PooledReportPaths(const TStudyFiles& files, const Study::TStudyData& study);

// An observer or condition name that code page 932 cannot hold (for Cp932 tables); "" when none.
std::string NameWithoutCp932(const Study::TStudyData& study);

// The folders of the files (Out, and Out/reports for the reports) made where missing, for the
// object's lifetime: those it made are removed again (when still empty) unless kept, so that a
// set that never reached its renames leaves the disk as it was.
class TOutFolders {
public:
    // Raises Platform::Exception naming the folder when it cannot be made.
    explicit TOutFolders(const TStudyFiles& files);
    ~TOutFolders();
    TOutFolders(const TOutFolders&) = delete;
    TOutFolders& operator=(const TOutFolders&) = delete;
    void Keep() { made_.clear(); }

private:
    std::vector<std::string> made_;  // innermost last
};

// Adds the tables, the summary and the picture of `results` to `outputs` (which may hold the
// reports already) under their temporary names, marks the earlier study's files that this set
// does not write for removal, and commits the set. `program` names the run to the picture
// module. Raises the first error of writing, before any file is in place, or of the renames;
// Study's kNoPointsToDraw after the renames when no observer has points to draw; and
// Study::ECancelled, nothing renamed, when `cancel` is given and holds true before the renames.
void WriteOutputs(const TStudyFiles& files, const Study::TStudyResults& results, const std::string& summary,
                  Platform::TAtomicSet& outputs, const char* program, const std::atomic<bool>* cancel = nullptr);

// Writes the whole set for a study already analysed as `request` asks: the pooled reports and
// (with Reports) the observers' reports by running their fits again, `request.Jobs` at once with
// the request's decimal separator on the threads that format them, then WriteOutputs. `progress`
// hears (done, all) on the calling thread after each observer's report. Once `cancel` holds
// true (up to the renames) no further report is started and the call raises Study::ECancelled,
// nothing written and the folders it made gone. Raises the first error of writing.
void SaveStudy(const TStudyRequest& request, const TStudyFiles& files, const Study::TStudyData& study,
               const Study::TStudyResults& results, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress, const char* program);

}  // namespace Results
