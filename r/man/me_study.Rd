\name{me_study}
\alias{me_study}
\alias{magest_study}
\alias{print.magest_study}
\alias{summary.magest_study}
\alias{plot.magest_study}
\title{Analyse a magnitude-estimation study}
\description{
Analyses a whole experiment as \command{magest-study} does: every observer (in every
condition) fitted by the power function and the threshold power function, optionally after
equalising the observers' moduli, the ratings pooled per condition and stimulus, the group
summary of the exponents, the conditions compared by observer, and the mixed model of all
the judgements.
}
\usage{
me_study(data, observer, stimulus, rating, condition = NULL, fit = "points",
         normalize = "none", nonpositive = "error", threshold_fit = "specified",
         random_effects = NULL, mixed = TRUE)
\method{print}{magest_study}(x, ...)
\method{summary}{magest_study}(object, ...)
\method{plot}{magest_study}(x, which = c("study", "exponents"), main = NULL, xlab = NULL,
     ylab = NULL, ...)
}
\arguments{
  \item{data}{a data frame in long form (one row per judgement), or the path of a table
    file.}
  \item{observer, stimulus, rating, condition}{the columns, by name (or by 1-based number as
    a string); \code{condition = NULL} for a study without conditions.}
  \item{fit}{\code{"points"} (every judgement) or \code{"means"} (each observer's geometric
    mean rating per stimulus).}
  \item{normalize}{\code{"none"} or \code{"modulus"}.}
  \item{nonpositive}{what a zero or negative stimulus or rating does: \code{"error"} (that
    observer is not analysed and its \code{Status} says why; the others go on) or
    \code{"drop"} (the row is skipped and counted).}
  \item{threshold_fit}{\code{"specified"} or \code{"global"}, as in \code{\link{me_fit}}.}
  \item{random_effects}{the mixed model's random effects per observer: \code{"slope"},
    \code{"maximal"}, or \code{NULL} to let the study choose (as \option{--random-effects};
    refused without the mixed model).}
  \item{mixed}{whether to fit the mixed model: \code{TRUE} (or \code{"reml"}) fits it,
    \code{FALSE} (or \code{"none"}) does not, as \option{--mixed}.}
  \item{x, object}{a \code{magest_study}.}
  \item{which}{\code{"study"}: the study's log-log picture; \code{"exponents"}: the picture of
    \file{exponents.png}, per condition each analysed observer's exponent \code{Beta} (grey
    points, an observer's points joined across conditions) and beside them the mixed model's
    exponent of the condition with its 95 \% interval; it needs the fitted mixed model.}
  \item{main, xlab, ylab}{titles of the plot (\code{NULL}: \code{"Stimulus"} and
    \code{"Rating"}, or \code{"Condition"} and \code{"Exponent"}).}
  \item{...}{further arguments (passed to \code{\link{plot}} by the plot method).}
}
\details{
Factors and character columns may hold any text (Japanese names included); a row with a
missing (\code{NA}) stimulus or rating is skipped and counted for its observer, one with a
missing observer or condition belongs to no observer. The analysis runs on several threads;
it can be interrupted (Ctrl+C) between observers.
}
\value{
An object of class \code{magest_study}, a list of the following.
\item{observers}{one row per observer (and condition), the columns of \file{observers.csv};}
\item{pooled}{the pooled points, the columns of \file{pooled.csv};}
\item{conditions}{per condition the group summary of \code{Beta} and \code{Beta1} and the
  pooled fit (\code{PooledFit.*});}
\item{comparisons}{the conditions compared by observer, the columns and values of
  \file{comparisons.csv} (no rows without a condition column);}
\item{mixed}{the mixed model as the JSON document's \code{mixedModel}: \code{Fitted}
  (\code{FALSE} when it was refused or failed, \code{Note} saying why), \code{Formula},
  \code{RandomEffects}, \code{NumData}, \code{Observers}, \code{REMLCriterion},
  \code{SDResidual}, \code{Singular}, \code{Converged}, \code{Note}, and the data frames
  \code{fixed_effects} (the JSON's \code{FixedEffects}), \code{random_effects}
  (\code{RandomEffectsSD}), \code{correlations}, \code{exponents} and \code{condition_test}
  (one row, none without conditions); \code{NULL} with \code{mixed = FALSE};}
\item{mixed_model}{the mixed model as one table, the columns and values of
  \file{mixed-model.csv} (\code{Section}, \code{Term}, \dots, \code{High95}); \code{NULL} with
  \code{mixed = FALSE};}
\item{summary}{the summary text (which \code{print} and \code{summary} write),}
\item{counts, graph}{the reading's counts and what the picture shows (\code{plot} draws the
  study's log-log picture).}
}
\seealso{\code{\link{me_fit}}, \code{\link{me_tidy}}}
\examples{
set.seed(1)
stimuli <- c(10, 20, 40, 80, 160)
d <- expand.grid(Stimulus = stimuli, Repeat = 1:2, Observer = c("A", "B", "C"),
                 Condition = c("quiet", "noise"))
d$Rating <- round(2 * d$Stimulus^ifelse(d$Condition == "quiet", 0.6, 0.7) *
                    exp(rnorm(nrow(d), 0, 0.1)), 2)
study <- me_study(d, observer = "Observer", stimulus = "Stimulus", rating = "Rating",
                  condition = "Condition")
study
study$observers[, c("Observer", "Condition", "EstBeta", "BetaLow95", "BetaHigh95")]
study$mixed$exponents
plot(study)
if (isTRUE(study$mixed$Fitted)) plot(study, which = "exponents")
}
