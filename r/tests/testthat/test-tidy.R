broom_columns <- c("term", "estimate", "std.error", "statistic", "p.value", "conf.low", "conf.high")

test_that("tidy and glance of a fit have broom's columns and the fit's figures", {
  skip_if_not_installed("generics")
  data <- me_read(fixture("threshold.csv"))
  fit <- me_fit(data$Stimulus, data$Rating)
  t <- generics::tidy(fit)
  expect_true(all(broom_columns %in% names(t)))
  expect_identical(t$term, c("k", "Beta", "k1", "Beta1", "theta1"))
  expect_identical(t$estimate, unname(coef(fit)))
  expect_identical(t$conf.low[2], fit$BetaLow95)
  g <- generics::glance(fit)
  expect_identical(nrow(g), 1L)
  expect_identical(g$p.value, fit$PValue)
  expect_identical(g$AICc, fit$AICc0)
})

test_that("tidy and glance of a study give a row per observer and exponent and the counts", {
  skip_if_not_installed("generics")
  d <- read.csv(fixture("study-ja.csv"), encoding = "UTF-8", stringsAsFactors = TRUE)
  study <- me_study(d, "Participant", "Stimulus", "Rating", "Condition", mixed = FALSE)
  t <- generics::tidy(study)
  expect_true(all(c("observer", "condition", broom_columns) %in% names(t)))
  expect_identical(nrow(t), 2L * nrow(study$observers))
  beta <- t[t$term == "Beta", ]
  expect_identical(beta$estimate, study$observers$EstBeta)
  expect_identical(beta$conf.high, study$observers$BetaHigh95)
  g <- generics::glance(study)
  expect_identical(g$observers, 6)
  expect_identical(g$conditions, 2L)
  expect_identical(g$skipped.missing, 1)
  expect_identical(g$REMLcrit, NA_real_)  # no mixed model asked
})
