# Every fault is an R error of class magest_error with magest's message; the session goes on.

study_data <- function() {
  read.csv(fixture("study-ja.csv"), encoding = "UTF-8", stringsAsFactors = TRUE)
}

test_that("a fit's faults carry the words of magest-batch", {
  skip_if_not_installed("jsonlite")
  faults <- read_json_lines("faults.jsonl")
  for (i in seq_along(faults)) {
    data <- me_read(fixture(basename(faults[[i]]$file)))
    expect_error(me_fit(data$Stimulus, data$Rating), faults[[i]]$error, fixed = TRUE, class = "magest_error")
  }
})

test_that("vectors that cannot be fitted are errors naming what is wrong", {
  cases <- list(
    list(stimulus = c(10, 20, 40), rating = c(2, 3), message = "the columns have different lengths (\"stimulus\" has 3 rows, \"rating\" has 2)"),
    list(stimulus = c(10, NA, 40), rating = c(2, 3, 4), message = "\"stimulus\"[2] is NA where a value is needed"),
    list(stimulus = c(10, 20, 40), rating = c(2, 3, NaN), message = "\"rating\"[3] is NA where a value is needed"),
    list(stimulus = c(10, Inf, 40), rating = c(2, 3, 4), message = "\"stimulus\"[2] is not a finite number"),
    list(stimulus = c("10", "20"), rating = c(2, 3), message = "\"stimulus\" is not numeric"))
  for (case in cases)
    expect_error(me_fit(case$stimulus, case$rating), case$message, fixed = TRUE, class = "magest_error")
  expect_error(me_fit(c(10, 20, 40), c(2, 3, 4), threshold_fit = "best"), "should be one of")
  # More points than an analysis takes, in the words magest-batch uses for a table that long.
  expect_error(me_fit(rep(c(10, 20), 5001), rep(c(2, 3), 5001)), "10000", class = "magest_error")
})

test_that("a rating not positive excludes its observer, with the reason as its status", {
  d <- study_data()
  d$Rating[5] <- 0
  study <- me_study(d, "Participant", "Stimulus", "Rating", "Condition")
  expect_match(study$observers$Status[1], "the rating at line 6 is not positive", fixed = TRUE)
  expect_identical(sum(study$observers$Status == "ok"), nrow(study$observers) - 1L)
  expect_identical(nrow(me_study(d, "Participant", "Stimulus", "Rating", "Condition", nonpositive = "drop")$observers),
                   nrow(study$observers))
})

test_that("a column that is not there is named with the columns there are", {
  expected <- sub("^magest-study: File \"[^\"]*\": ", "", readLines(fixture("no-column.txt"), encoding = "UTF-8"))
  expect_error(me_study(study_data(), observer = "Nobody", stimulus = "Stimulus", rating = "Rating"),
               paste0("File \"data\": ", expected), fixed = TRUE, class = "magest_error")
  expect_error(me_study(fixture("study-ja.csv"), observer = "Nobody", stimulus = "Stimulus", rating = "Rating"),
               expected, fixed = TRUE, class = "magest_error")
})

test_that("the study's reading faults are errors with the reader's message", {
  d <- study_data()
  d$Stimulus[5] <- "forty"
  expect_error(me_study(d, "Participant", "Stimulus", "Rating", "Condition"),
               "File \"data\", line 6", fixed = TRUE, class = "magest_error")
  d <- study_data()
  expect_error(me_study(d, "Participant", "Stimulus", "Rating", "Condition", fit = "medians"),
               "--fit", class = "magest_error")
  expect_error(me_study(d, "Participant", "Stimulus", "Rating", "Condition", random_effects = "intercept"),
               "--random-effects must be slope or maximal, not \"intercept\"", fixed = TRUE, class = "magest_error")
  expect_error(me_study(d, "Participant", "Stimulus", "Rating", "Condition", mixed = "ml"),
               "--mixed must be reml or none, not \"ml\"", fixed = TRUE, class = "magest_error")
  expect_error(me_study(d, "Participant", "Stimulus", "Rating", "Condition", mixed = FALSE, random_effects = "slope"),
               "--random-effects applies to the mixed model, which --mixed none turns off", fixed = TRUE,
               class = "magest_error")
  expect_error(me_study(d[0, ], "Participant", "Stimulus", "Rating"), "data: no observer has any row",
               fixed = TRUE, class = "magest_error")
  expect_error(me_read(fixture("missing.csv")), "missing.csv", class = "magest_error")
})
