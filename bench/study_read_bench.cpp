// The reading of a long table into a study (Results::ReadStudy, magest-study's reading) and
// nothing else, so that its time and peak memory can be set beside a peer's reading and
// grouping of the same file as whole processes (bench/study_size_bench.sh). Prints the numbers
// of observers (with their conditions) and of points.
//   study_read_bench TABLE [magest-study's reading options]
#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "results/StudyRequest.h"

int main(int argc, char** argv) {
    Results::TStudyRequest request;
    std::string error;
    if (!Results::ParseRequest(std::vector<std::string>(argv + 1, argv + argc), request, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    try {
        const Study::TStudyData study = Results::ReadStudy(request);
        std::size_t points = 0;
        for (const Study::TObserverData& o : study.Observers) points += o.Data.Stimulus.size();
        std::cout << study.Observers.size() << " groups, " << points << " points\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
