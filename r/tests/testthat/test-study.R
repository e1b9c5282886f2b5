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

# Compares the rows of a data frame with the JSON's array of objects, member by member.
expect_rows <- function(frame, rows, label) {
  expect_identical(nrow(frame), length(rows), label = paste(label, "rows"))
  for (i in seq_along(rows)) {
    expect_true(all(names(rows[[i]]) %in% names(frame)), label = paste(label, i, "columns"))
    expect_fields(frame[i, ], rows[[i]], label = paste(label, i))
  }
}

test_that("the comparisons and the mixed model equal magest-study's JSON field by field", {
  skip_if_not_installed("jsonlite")
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition")
  json <- read_json("study.json")
  expect_gt(length(json$comparisons), 0)
  expect_identical(names(study$comparisons), names(json$comparisons[[1]]))
  expect_rows(study$comparisons, json$comparisons, "comparison")
  m <- study$mixed
  expect_true(m$Fitted)
  tables <- magest:::mixed_tables
  for (member in names(tables)) {
    rows <- json$mixedModel[[member]]
    expect_gt(length(rows), 0)
    expect_rows(m[[tables[[member]]]], if (member == "ConditionTest") list(rows) else rows, member)
  }
  expect_fields(m, json$mixedModel, setdiff(names(json$mixedModel), names(tables)), label = "mixedModel")
})

test_that("comparisons and mixed_model equal comparisons.csv and mixed-model.csv cell for cell", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition")
  for (file in c("comparisons.csv", "mixed-model.csv")) {
    frame <- if (file == "comparisons.csv") study$comparisons else study$mixed_model
    csv <- utils::read.csv(fixture(file), colClasses = "character", check.names = FALSE, na.strings = character(),
                           fileEncoding = "UTF-8-BOM")
    expect_identical(names(frame), names(csv))
    expect_gt(nrow(csv), 1)
    expect_identical(nrow(frame), nrow(csv))
    for (name in names(csv)) {
      cells <- csv[[name]]
      actual <- frame[[name]]
      if (is.numeric(actual)) {
        expect_identical(actual, magest:::.magest_round_decimals(cells), label = paste(file, name))
      } else {
        actual[is.na(actual)] <- ""
        expect_identical(actual, cells, label = paste(file, name))
      }
    }
  }
})

test_that("without the mixed model its members are NULL, as the JSON's is null", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition", mixed = FALSE)
  expect_null(study$mixed)
  expect_null(study$mixed_model)
  slope <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition", mixed = "reml",
                    random_effects = "slope")
  expect_identical(slope$mixed$RandomEffects, "slope")
  expect_false(is.na(slope$mixed$REMLCriterion))
})

test_that("plot draws the study", {
  study <- me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition")
  path <- tempfile(fileext = ".pdf")
  grDevices::pdf(path)
  on.exit(unlink(path))
  expect_identical(plot(study), study)
  expect_identical(plot(study, which = "exponents"), study)
  expect_error(plot(me_study(study_frame(), "Participant", "Stimulus", "Rating", "Condition", mixed = FALSE),
                    which = "exponents"), "needs the fitted mixed model")
  grDevices::dev.off()
  expect_gt(file.size(path), 0)
})
