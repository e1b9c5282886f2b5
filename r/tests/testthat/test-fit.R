examples <- c("six-points", "power-law", "threshold")
example_path <- function(name) {
  # The examples travel with the package's tests as the fixtures' inputs.
  fixture(paste0(name, ".csv"))
}

test_that("each example's fields equal magest-batch --json, for both threshold fits", {
  skip_if_not_installed("jsonlite")
  for (threshold_fit in c("specified", "global")) {
    lines <- read_json_lines(if (threshold_fit == "global") "batch-global.jsonl" else "batch.jsonl")
    for (i in seq_along(examples)) {
      data <- me_read(example_path(examples[i]))
      fit <- me_fit(data$Stimulus, data$Rating, threshold_fit = threshold_fit)
      expected <- lines[[i]]
      expected$file <- NULL
      expected$Version <- NULL
      expect_identical(names(as.data.frame(fit)), names(expected))
      expect_fields(fit, expected, label = paste(examples[i], threshold_fit))
    }
  }
})

test_that("print writes the report's results block", {
  data <- me_read(example_path("six-points"))
  fit <- me_fit(data$Stimulus, data$Rating)
  # The README's report of the six-point example, from the empty line after the listing to the
  # p-value.
  expect_identical(capture.output(print(fit)), c(
    "", "k    =      0.46", "Beta =      0.60", "Sigma =      0.05", "AIC = -26.2800023", "",
    "k1     =      0.29", "Beta1  =      0.68", "theta1 =     -5.97", "Sigma1 =      0.02",
    "AIC1 = -32.3953372", "", "Chi-square = 4.05766748", "p-value = 0.043971"))
})

test_that("coef, summary and as.data.frame give the fields", {
  data <- me_read(example_path("threshold"))
  fit <- me_fit(data$Stimulus, data$Rating)
  expect_identical(coef(fit), c(k = fit$EstK, Beta = fit$EstBeta, k1 = fit$EstK1, Beta1 = fit$EstBeta1,
                                theta1 = fit$EstTheta1))
  s <- summary(fit)
  expect_identical(s$parameters$std.error[2], fit$StdErrBeta)
  expect_identical(s$parameters$conf.high[4], fit$Beta1High95)
  expect_identical(s$tests$p.value[1], fit$PValue)
  expect_output(print(s), "Beta1")
  expect_identical(nrow(as.data.frame(fit)), 1L)
})

test_that("plot draws without error", {
  data <- me_read(example_path("power-law"))
  fit <- me_fit(data$Stimulus, data$Rating)
  path <- tempfile(fileext = ".pdf")
  grDevices::pdf(path)
  on.exit(unlink(path))
  expect_identical(plot(fit), fit)
  grDevices::dev.off()
  expect_gt(file.size(path), 0)
})
