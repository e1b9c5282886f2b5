# A whole study from a data frame or a table file, as magest-study analyses it.

# A data frame's column as the core's in-memory table takes it: numbers as doubles (NA as NaN),
# factors and texts as 0-based codes into their levels (NA as -1), anything else as its texts.
memory_column <- function(x) {
  if (is.numeric(x) && !is.factor(x)) return(as.double(x))
  if (!is.factor(x)) {
    x <- as.character(x)
    levels <- unique(x[!is.na(x)])
    codes <- match(x, levels)
  } else {
    levels <- levels(x)
    codes <- as.integer(x)
  }
  codes[is.na(codes)] <- 0L
  list(codes = codes - 1L, levels = enc2utf8(as.character(levels)))
}

# The columns the study reads (by name or by 1-based number) are converted; the others go by
# name only, so that a message about a column that is not there names them all.
memory_frame <- function(data, wanted) {
  read <- names(data) %in% wanted | as.character(seq_along(data)) %in% wanted
  columns <- lapply(seq_along(data), function(i) if (read[i]) memory_column(data[[i]]))
  structure(stats::setNames(columns, enc2utf8(names(data))), magest_rows = nrow(data))
}

# The mixed model's tables: the JSON document's member of each, and its name here.
mixed_tables <- c(FixedEffects = "fixed_effects", RandomEffectsSD = "random_effects",
                  Correlations = "correlations", Exponents = "exponents", ConditionTest = "condition_test")

me_study <- function(data, observer, stimulus, rating, condition = NULL, fit = "points",
                     normalize = "none", nonpositive = "error", threshold_fit = "specified",
                     random_effects = NULL, mixed = TRUE) {
  call <- sys.call()
  columns <- c(observer, stimulus, rating, if (is.null(condition)) "" else condition)
  columns <- vapply(columns, as.character, "")
  # The options in the programs' words: mixed = TRUE is --mixed reml, FALSE --mixed none.
  if (is.logical(mixed)) mixed <- if (isTRUE(mixed)) "reml" else "none"
  words <- list(`--fit` = fit, `--normalize` = normalize, `--nonpositive` = nonpositive,
                `--threshold-fit` = threshold_fit, `--mixed` = mixed)
  if (!is.null(random_effects)) words[["--random-effects"]] <- random_effects
  words <- lapply(words, as.character)
  out <- if (is.character(data) && length(data) == 1) {
    magest_call(.magest_study(NULL, path.expand(data), columns, words), call)
  } else {
    if (!is.data.frame(data)) data <- as.data.frame(data)
    magest_call(.magest_study(memory_frame(data, columns), "", columns, words), call)
  }
  if (!is.null(out$mixed)) {
    tables <- names(out$mixed) %in% names(mixed_tables)
    names(out$mixed)[tables] <- mixed_tables[names(out$mixed)[tables]]
  }
  structure(out, class = "magest_study")
}

print.magest_study <- function(x, ...) {
  cat(x$summary)
  invisible(x)
}

summary.magest_study <- function(object, ...) {
  print.magest_study(object)
}

# The study's picture: every observer's points in a light colour, the pooled geometric means as
# larger marks, and the power function (thin) and threshold power function (thick) fitted to
# them, one colour per condition, on log-log axes. which = "exponents": the exponents' picture.
plot.magest_study <- function(x, which = c("study", "exponents"), main = NULL, xlab = NULL, ylab = NULL, ...) {
  which <- match.arg(which)
  if (which == "exponents") {
    plot_exponents(x, main = main, xlab = if (is.null(xlab)) "Condition" else xlab,
                   ylab = if (is.null(ylab)) "Exponent" else ylab, ...)
    return(invisible(x))
  }
  conditions <- x$graph$conditions
  all_s <- unlist(lapply(conditions, function(c) c(c$ObserverStimulus, c$PooledStimulus)))
  all_r <- unlist(lapply(conditions, function(c) c(c$ObserverRating, c$PooledRating)))
  keep <- all_s > 0 & all_r > 0
  if (!any(keep)) stop("the study has no positive points to draw")
  plot(all_s[keep], all_r[keep], log = "xy", type = "n", xlab = if (is.null(xlab)) "Stimulus" else xlab,
       ylab = if (is.null(ylab)) "Rating" else ylab, main = main, ...)
  for (c in conditions) {
    points(c$ObserverStimulus, c$ObserverRating, pch = 16, cex = 0.5, col = c$Light)
  }
  for (c in conditions) {
    points(c$PooledStimulus, c$PooledRating, pch = 16, cex = 1.3, col = c$Color)
    if (isTRUE(c$Fitted)) {
      grid <- exp(seq(log(min(c$PooledStimulus)), log(max(c$PooledStimulus)), length.out = 200))
      lines(grid, c$Fit[1] * grid^c$Fit[2], col = c$Color, lwd = 1)
      above <- grid > c$Fit[5]
      lines(grid[above], c$Fit[3] * (grid[above] - c$Fit[5])^c$Fit[4], col = c$Color, lwd = 3)
    }
  }
  if (isTRUE(x$graph$HasCondition))
    legend("topleft", legend = vapply(conditions, function(c) c$Condition, ""), pch = 16,
           col = vapply(conditions, function(c) c$Color, ""), bty = "n")
  invisible(x)
}

# The exponents' picture, as exponents.png: per condition each observer's exponent Beta (grey),
# an observer's points joined across conditions, and beside them the mixed model's exponent of
# the condition with its 95 % interval.
plot_exponents <- function(x, main, xlab, ylab, ...) {
  m <- x$mixed
  if (!isTRUE(m$Fitted)) stop("the exponents' picture needs the fitted mixed model (see study$mixed$Note)")
  e <- m$exponents
  o <- x$observers[!is.na(x$observers$EstBeta), , drop = FALSE]
  at <- match(if (is.null(o$Condition)) e$Condition[1] else o$Condition, e$Condition)
  ylim <- range(o$EstBeta, e$Estimate, e$Low95, e$High95, na.rm = TRUE)
  plot(NA, xlim = c(0.5, nrow(e) + 0.5), ylim = ylim, xaxt = "n", xlab = xlab, ylab = ylab, main = main, ...)
  axis(1, at = seq_len(nrow(e)), labels = e$Condition)
  for (rows in split(seq_len(nrow(o)), factor(o$Observer, unique(o$Observer)))) {
    rows <- rows[order(at[rows])]
    lines(at[rows] - 0.1, o$EstBeta[rows], type = "o", pch = 16, cex = 0.6, col = "grey60")
  }
  interval <- !is.na(e$Low95) & !is.na(e$High95)
  arrows(seq_len(nrow(e))[interval] + 0.15, e$Low95[interval], seq_len(nrow(e))[interval] + 0.15,
         e$High95[interval], angle = 90, code = 3, length = 0.05)
  points(seq_len(nrow(e)) + 0.15, e$Estimate, pch = 18, cex = 1.6)
}
