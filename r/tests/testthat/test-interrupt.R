# Ctrl+C during a long study, as an interactive R session gets it: the interrupt, seen between
# observers, ends me_study with R's interrupt condition, and the session's next study runs as
# usual. The session is a child R; this test sends it SIGINT (what Ctrl+C sends) once its study
# has begun.

test_that("an interrupt ends a long study with an interrupt condition and the session goes on", {
  skip_on_os("windows")
  skip_on_cran()
  folder <- tempfile("interrupt")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  started <- file.path(folder, "started")
  script <- file.path(folder, "session.R")
  output <- file.path(folder, "output")
  writeLines(c(
    "library(magest)",
    "set.seed(7)",
    "d <- data.frame(Observer = rep(sprintf('O%03d', 1:400), each = 1000),",
    "                Stimulus = rep(c(10, 20, 40, 80, 160), length.out = 400000))",
    "d$Rating <- 2 * d$Stimulus^0.6 * exp(rnorm(nrow(d), 0, 0.1))",
    sprintf("cat(Sys.getpid(), file = '%s')", started),
    "r <- tryCatch(me_study(d, 'Observer', 'Stimulus', 'Rating', mixed = FALSE),",
    "              interrupt = function(e) 'interrupted')",
    sprintf("cat(if (is.character(r)) r else 'finished', '\\n', file = '%s')", output),
    "n <- nrow(me_study(d[1:5000, ], 'Observer', 'Stimulus', 'Rating')$observers)",
    sprintf("cat('next study', n, '\\n', file = '%s', append = TRUE)", output)), script)
  # A session that takes SIGINT as Ctrl+C: interactive, with the signal's default handling
  # restored in case this process was started with it ignored.
  r <- shQuote(file.path(R.home("bin"), "R"))
  system(sprintf("env --default-signal=INT R_LIBS=%s %s --interactive --no-save --quiet < %s > /dev/null 2>&1",
                 shQuote(paste(.libPaths(), collapse = ":")), r, shQuote(script)), wait = FALSE)
  waited <- 0
  while (!file.exists(started) && waited < 120) {
    Sys.sleep(0.1)
    waited <- waited + 0.1
  }
  Sys.sleep(0.5)
  tools::pskill(as.integer(readLines(started, warn = FALSE)), tools::SIGINT)
  written <- function() if (file.exists(output)) readLines(output, warn = FALSE) else character()
  while (length(written()) < 2 && waited < 240) {
    Sys.sleep(0.2)
    waited <- waited + 0.2
  }
  expect_identical(trimws(written()), c("interrupted", "next study 5"))
})
