\name{me_read}
\alias{me_read}
\title{Read a data file or a table as magest reads it}
\description{
Reads a data file or a table written by another program with magest's table reader: the
encoding (UTF-8, or code page 932), the field delimiter (comma, semicolon or tab, detected
from the header line unless given), quoting, the decimal separator and missing cells
(empty, \code{NA}, \code{NaN} or \code{.}).
}
\usage{
me_read(path, encoding = "", delimiter = "", decimal_separator = "")
}
\arguments{
  \item{path}{the file.}
  \item{encoding}{\code{"utf-8"} or \code{"cp932"}; \code{""} detects it.}
  \item{delimiter}{\code{","}, \code{";"} or \code{"tab"}; \code{""} detects it.}
  \item{decimal_separator}{\code{"."} or \code{","}; \code{""} is the full stop.}
}
\value{
A data frame with the header's names: a column whose cells are all numbers or missing is
numeric (\code{NA} for a missing cell), any other is character.
}
\examples{
path <- tempfile(fileext = ".csv")
writeLines(c("Trial;Stimulus;Rating", "1;10;2,0", "2;20;2,6", "3;40;NA"), path)
me_read(path, decimal_separator = ",")
unlink(path)
}
