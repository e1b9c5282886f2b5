# me_study against magest-study --json on the same table: a data frame read with factors and an
# NA cell, Japanese observers' names, and the table's path.

study_frame <- function() {
  read.csv(fixture("study-ja.csv"), encoding = "UTF-8", stringsAsFactors = TRUE)
}

# Compares a study with the programs' JSON document: every observer's fields, the pooled points
# and each condition's group summary and pooled fit.
expect_study <- function(study, json) {
  expect_identical(nrow(study$observers), length(json$observers))
  for (i in seq_along(json$observers)) {
    expected <- json$observers[[i]]
    fields <- intersect(names(expected), names(study$observers))
    expect_fields(study$observers[i, ], expected, fields, label = paste("observer", i))
  }
  expect_identical(study$counts[["Observers"]], json_number(json$Observers))
  expect_identical(study$counts[["SkippedMissing"]], json_number(json$Skipped$Missing))
  row <- 0L
  for (c in seq_along(json$conditions)) {
    cj <- json$conditions[[c]]
    cr <- study$conditions[c, ]
    expect_identical(cr$Condition, cj$Condition)
    for (part in c("Beta", "Beta1"))
      for (name in names(cj[[part]]))
        expect_identical(cr[[paste0(part, ".", name)]], json_number(cj[[part]][[name]]),
                         label = paste(cj$Condition, part, name))
    expect_fields(cr, cj, c("Analysed", "Failed", "SkippedRows", "GeoMeanK", "Compared", "ThresholdBetter"))
    fit <- cj$PooledFit
    expect_identical(cr$PooledFit.Status, fit$Status)
    for (name in setdiff(names(fit), "Status"))
      expect_fields(list(v = cr[[paste0("PooledFit.", name)]]), list(v = fit[[name]]), "v", label = name)
    for (p in cj$Pooled) {
      row <- row + 1L
      expect_fields(study$pooled[row, ], c(p, Condition = cj$Condition), label = paste("pooled", row))
    }
  }
  expect_identical(nrow(study$pooled), row)
}

test_that("a data frame with factors and an NA cell gives magest-study's figures", {
  skip_if_not_installed("jsonlite")
  d <- study_frame()
  expect_true(is.factor(d$Participant))
  expect_true(anyNA(d$Rating))
  study <- me_study(d, "Participant", "Stimulus", "Rating", "Condition")
  expect_study(study, read_json("study.json"))
  expect_identical(unique(study$observers$Observer), sprintf("参加者%02d", 1:6))
  expect_identical(Encoding(study$observers$Observer[1]), "UTF-8")
})

test_that("character columns, the table's path and other options give the same figures", {
  skip_if_not_installed("jsonlite")
  d <- study_frame()
  d$Participant <- as.character(d$Participant)
  d$Condition <- as.character(d$Condition)
  expect_study(me_study(d, "Participant", "Stimulus", "Rating", "Condition"), read_json("study.json"))
  expect_study(me_study(fixture("study-ja.csv"), "Participant", "Stimulus", "Rating", "Condition"),
               read_json("study.json"))
  means <- me_study(d, "Participant", "Stimulus", "Rating", "Condition", fit = "means",
                    normalize = "modulus", threshold_fit = "global")
  expect_study(means, read_json("study-means.json"))
})

test_that("an NA observer's row belongs to no observer and a missing rating is skipped", {
  d <- study_frame()
  d$Participant[1] <- NA
  study <- me_study(d, "Participant", "Stimulus", "Rating", "Condition")
  expect_identical(study$counts[["SkippedUnassigned"]], 1)
  expect_identical(study$counts[["SkippedMissing"]], 1)
})

test_that("print and summary write the summary text of magest-study", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition")
  expected <- paste0(paste(readLines(fixture("summary.txt"), encoding = "UTF-8"), collapse = "\n"), "\n")
  expect_identical(study$summary, expected)
  expect_identical(paste0(paste(capture.output(print(study)), collapse = "\n"), "\n"), expected)
})

test_that("the comparisons and the mixed model come as tables with their members' names", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition", random_effects = "slope")
  expect_identical(names(study$comparisons),
                   c("Parameter", "Condition1", "Condition2", "Design", "N1", "N2", "LeftOut", "Difference",
                     "StdError", "DF", "T", "PValue", "PValueHolm", "Low95", "High95", "EffectSize", "Wilcoxon",
                     "WilcoxonPValue", "Note"))
  m <- study$mixed
  expect_identical(names(m$fixed_effects), c("Term", "Estimate", "StdError", "DF", "T", "PValue", "Low95", "High95"))
  expect_identical(names(m$random_effects), c("Term", "SD"))
  expect_identical(names(m$correlations), c("Term1", "Term2", "Correlation"))
  expect_identical(names(m$exponents), c("Condition", "Estimate", "StdError", "DF", "Low95", "High95"))
  expect_identical(names(m$condition_test),
                   c("F", "NumDF", "DenDF", "FPValue", "LRChiSquare", "LRDF", "LRPValue"))
  for (scalar in c("Formula", "RandomEffects", "NumData", "Observers", "REMLCriterion", "SDResidual", "Singular",
                   "Converged", "Note"))
    expect_length(m[[scalar]], 1)
  expect_false(me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition", mixed = FALSE)$mixed$Fitted)
})

test_that("plot draws the study", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition")
  path <- tempfile(fileext = ".pdf")
  grDevices::pdf(path)
  on.exit(unlink(path))
  expect_identical(plot(study), study)
  grDevices::dev.off()
  expect_gt(file.size(path), 0)
})
